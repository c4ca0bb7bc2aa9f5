/*
 * Edits the charts of a report designer document: a list of them on top, and below it the
 * properties of the selected one. The document holds the data and the widgets only mirror it:
 * refresh rebuilds the list, showChart fills the fields from the selected row, and a finished edit
 * goes back through edit or editSeries as one property change. Both filling methods set
 * refreshing_, which makes the two writing methods return at once, so that showing a chart never
 * counts as editing it.
 */
#include "ReportChartEditor.h"

#include <reports/ReportDesignerDocument.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {
// A combo box entry: the caption is what the user sees, the value is what the document stores.
struct Choice
{
    QString caption;
    QString value;
};
// The first entry of each list doubles as the default: choose falls back to it, and showChart
// assumes the same value for a key the chart lacks.
const QList<Choice> types{{u"Barras"_s, u"bar"_s},
                          {u"Barras horizontais"_s, u"horizontalBar"_s},
                          {u"Linha"_s, u"line"_s},
                          {u"Pizza"_s, u"pie"_s}};
const QList<Choice> aggregates{{u"Soma"_s, u"sum"_s},
                               {u"Contagem"_s, u"count"_s},
                               {u"Média"_s, u"avg"_s},
                               {u"Mínimo"_s, u"min"_s},
                               {u"Máximo"_s, u"max"_s}};
const QList<Choice> positions{{u"No sumário"_s, u"summary"_s},
                              {u"No rodapé do grupo"_s, u"groupFooter"_s},
                              {u"Em página própria"_s, u"page"_s}};

// The stored value travels as the item's data, so the handlers read currentData and never depend
// on the Portuguese caption.
QComboBox *choices(const QList<Choice> &list, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const Choice &c : list)
        box->addItem(c.caption, c.value);
    return box;
}

// findData gives -1 for a value not in the list, which becomes row 0: an unknown chart type shows
// as "Barras", while the document keeps its own value until the user picks another.
void choose(QComboBox *box, const QString &value)
{
    box->setCurrentIndex(qMax(0, box->findData(value)));
}

// Field names go to the document trimmed and in upper case: " valor " becomes "VALOR".
QString fieldName(const QLineEdit *edit)
{
    return edit->text().trimmed().toUpper();
}
} // namespace

ReportChartEditor::ReportChartEditor(ReportDesignerDocument &document, QWidget *parent)
    : QGroupBox(u"Gráficos"_s, parent), document_(document)
{
    setObjectName(u"grbGraficos"_s);
    auto *form = new QFormLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(u"lstGraficos"_s);
    list_->setMaximumHeight(60);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(u"Novo gráfico"_s, this);
    add->setObjectName(u"btnNovoGrafico"_s);
    auto *remove = new QPushButton(u"Excluir gráfico"_s, this);
    remove->setObjectName(u"btnExcluirGrafico"_s);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    type_ = choices(types, u"cbbGraficoTipo"_s, this);
    title_ = new QLineEdit(this);
    title_->setObjectName(u"edtGraficoTitulo"_s);
    category_ = new QLineEdit(this);
    category_->setObjectName(u"edtGraficoCategoria"_s);
    seriesField_ = new QLineEdit(this);
    seriesField_->setObjectName(u"edtGraficoSerie"_s);
    seriesCaption_ = new QLineEdit(this);
    seriesCaption_->setObjectName(u"edtGraficoLegenda"_s);
    aggregate_ = choices(aggregates, u"cbbGraficoAgregacao"_s, this);
    position_ = choices(positions, u"cbbGraficoPosicao"_s, this);
    group_ = new QLineEdit(this);
    group_->setObjectName(u"edtGraficoGrupo"_s);
    width_ = new QDoubleSpinBox(this);
    width_->setObjectName(u"spnGraficoLargura"_s);
    width_->setRange(40, 400);
    width_->setSuffix(u" mm"_s);
    height_ = new QDoubleSpinBox(this);
    height_->setObjectName(u"spnGraficoAltura"_s);
    height_->setRange(30, 280);
    height_->setSuffix(u" mm"_s);
    limit_ = new QSpinBox(this);
    limit_->setObjectName(u"spnGraficoLimite"_s);
    // 0 is the lowest value, so the spin box shows "todas" in its place; the document then holds
    // no limit at all.
    limit_->setRange(0, 1000);
    limit_->setSpecialValueText(u"todas"_s);
    form->addRow(list_);
    form->addRow(buttons);
    form->addRow(u"Tipo"_s, type_);
    form->addRow(u"Título"_s, title_);
    form->addRow(u"Categoria"_s, category_);
    form->addRow(u"Série (campo)"_s, seriesField_);
    form->addRow(u"Legenda"_s, seriesCaption_);
    form->addRow(u"Agregação"_s, aggregate_);
    form->addRow(u"Posição"_s, position_);
    form->addRow(u"Grupo"_s, group_);
    auto *size = new QHBoxLayout;
    size->addWidget(width_);
    size->addWidget(height_);
    form->addRow(u"Largura × altura"_s, size);
    form->addRow(u"Maiores categorias"_s, limit_);

    connect(list_, &QListWidget::currentRowChanged, this, &ReportChartEditor::showChart);
    connect(add, &QPushButton::clicked, this, [this] {
        // The first column becomes the category. Without columns the name is empty, and the chart
        // is still added.
        const QString field = document_.columnCount() > 0
                                  ? document_.column(0)[u"field"_s].toString()
                                  : QString();
        // The series takes the first column with a numeric format, or the first column when there
        // is none. With NOME (no format), QTD (integer) and TOTAL (number), the chart is QTD by
        // NOME.
        QString value = field;
        for (int c = 0; c < document_.columnCount(); ++c) {
            const QString format = document_.column(c)[u"format"_s].toString();
            if (format.startsWith(u"number"_s) || format == u"integer"_s) {
                value = document_.column(c)[u"field"_s].toString();
                break;
            }
        }
        // Appends at the end: with two charts, the new one gets index 2 and the title "Gráfico 3".
        const int at = int(document_.charts().size());
        document_.insertChart(at, QJsonObject{{u"type"_s, u"bar"_s},
                                              {u"title"_s, u"Gráfico %1"_s.arg(at + 1)},
                                              {u"category"_s, field},
                                              {u"series"_s, QJsonArray{QJsonObject{{u"field"_s, value}}}}});
        // Selecting the row needs the new chart to be in the list already, so a refresh must have
        // followed the insertion by this point.
        list_->setCurrentRow(at);
    });
    connect(remove, &QPushButton::clicked, this, [this] { document_.removeChart(currentChart()); });
    // The combo boxes use activated, which comes only from the user's choice and not from
    // setCurrentIndex in choose.
    connect(type_, &QComboBox::activated, this,
            [this] { edit(u"type"_s, type_->currentData().toString()); });
    connect(title_, &QLineEdit::editingFinished, this,
            [this] { edit(u"title"_s, title_->text().trimmed()); });
    // An empty category is not written: the document keeps the previous one, which returns to the
    // field the next time the chart is shown. The series field below works the same way.
    connect(category_, &QLineEdit::editingFinished, this, [this] {
        if (!fieldName(category_).isEmpty())
            edit(u"category"_s, fieldName(category_));
    });
    connect(seriesField_, &QLineEdit::editingFinished, this, [this] {
        if (!fieldName(seriesField_).isEmpty())
            editSeries(u"field"_s, fieldName(seriesField_));
    });
    connect(seriesCaption_, &QLineEdit::editingFinished, this, [this] {
        editSeries(u"caption"_s, seriesCaption_->text().isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                                                  : QJsonValue(seriesCaption_->text()));
    });
    // A default is stored as an absent key: "sum" here, and "summary" for the position, are passed
    // as Undefined.
    connect(aggregate_, &QComboBox::activated, this, [this] {
        const QString a = aggregate_->currentData().toString();
        editSeries(u"aggregate"_s, a == u"sum"_s ? QJsonValue(QJsonValue::Undefined) : QJsonValue(a));
    });
    connect(position_, &QComboBox::activated, this, [this] {
        const QString p = position_->currentData().toString();
        edit(u"position"_s, p == u"summary"_s ? QJsonValue(QJsonValue::Undefined) : QJsonValue(p));
    });
    connect(group_, &QLineEdit::editingFinished, this, [this] {
        edit(u"group"_s, fieldName(group_).isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                                      : QJsonValue(fieldName(group_)));
    });
    connect(width_, &QDoubleSpinBox::editingFinished, this, [this] { edit(u"width"_s, width_->value()); });
    connect(height_, &QDoubleSpinBox::editingFinished, this,
            [this] { edit(u"height"_s, height_->value()); });
    connect(limit_, &QSpinBox::editingFinished, this, [this] {
        edit(u"limit"_s, limit_->value() > 0 ? QJsonValue(limit_->value()) : QJsonValue(QJsonValue::Undefined));
    });
    refresh();
}

int ReportChartEditor::currentChart() const
{
    return list_->currentRow();
}

// Rebuilds the list from the document while keeping the selected row where possible.
void ReportChartEditor::refresh()
{
    // The rollback restores the former value, not false, so when showChart ends inside a refresh
    // the flag is still true.
    const QScopedValueRollback<bool> guard(refreshing_, true);
    const int current = list_->currentRow();
    list_->clear();
    const QJsonArray charts = document_.charts();
    for (int c = 0; c < charts.size(); ++c)
        list_->addItem(charts.at(c)[u"title"_s].toString(u"Gráfico %1"_s.arg(c + 1)));
    // Keeps the row within the new list. With row 2 selected and two charts left, it moves to row
    // 1; with nothing selected and charts present, it takes row 0; with no charts, it is -1.
    list_->setCurrentRow(qMin(qMax(current, charts.isEmpty() ? -1 : 0), int(charts.size()) - 1));
    // Called directly too, because no row change is signalled when an empty list stays at -1, and
    // the fields must still be cleared.
    showChart(list_->currentRow());
}

void ReportChartEditor::showChart(int index)
{
    const QScopedValueRollback<bool> guard(refreshing_, true);
    // The index is -1 when nothing is selected. The fields are then disabled and show the defaults
    // of an empty chart.
    const bool any = index >= 0 && index < document_.charts().size();
    for (QWidget *w : {static_cast<QWidget *>(type_), static_cast<QWidget *>(title_),
                       static_cast<QWidget *>(category_), static_cast<QWidget *>(seriesField_),
                       static_cast<QWidget *>(seriesCaption_), static_cast<QWidget *>(aggregate_),
                       static_cast<QWidget *>(position_), static_cast<QWidget *>(group_),
                       static_cast<QWidget *>(width_), static_cast<QWidget *>(height_),
                       static_cast<QWidget *>(limit_)})
        w->setEnabled(any);
    const QJsonObject chart = any ? document_.charts().at(index).toObject() : QJsonObject();
    // Only the first series is shown. A chart without series gives an empty object here, since
    // reading past the end of a QJsonArray yields Undefined.
    const QJsonObject series = chart[u"series"_s].toArray().at(0).toObject();
    choose(type_, chart[u"type"_s].toString(u"bar"_s));
    title_->setText(chart[u"title"_s].toString());
    category_->setText(chart[u"category"_s].toString());
    seriesField_->setText(series[u"field"_s].toString());
    seriesCaption_->setText(series[u"caption"_s].toString());
    choose(aggregate_, series[u"aggregate"_s].toString(u"sum"_s));
    choose(position_, chart[u"position"_s].toString(u"summary"_s));
    group_->setText(chart[u"group"_s].toString());
    // Must follow the loop above, which enabled the field for any chart: a group only applies to a
    // chart in a group footer.
    group_->setEnabled(any && chart[u"position"_s].toString() == u"groupFooter"_s);
    // A chart without a size shows as 180 × 90 mm. The spin boxes clamp what they show to their
    // ranges.
    width_->setValue(chart[u"width"_s].toDouble(180));
    height_->setValue(chart[u"height"_s].toDouble(90));
    limit_->setValue(chart[u"limit"_s].toInt(0));
}

void ReportChartEditor::edit(const QString &key, const QJsonValue &value)
{
    // Disabling a field that has the focus can emit editingFinished in the middle of a refresh;
    // the flag stops that from reaching the document.
    if (refreshing_ || currentChart() < 0)
        return;
    // editingFinished also comes when the focus leaves an untouched field, so an equal value is
    // dropped. An absent key reads as Undefined, so removing what is not there changes nothing
    // either.
    const QJsonValue before = document_.charts().at(currentChart()).toObject().value(key);
    if (before == value)
        return;
    document_.setChartProperty(currentChart(), key, value);
}

// Changes one key of the first series and writes the whole array back as a single chart property;
// any further series are kept as they were.
void ReportChartEditor::editSeries(const QString &key, const QJsonValue &value)
{
    if (refreshing_ || currentChart() < 0)
        return;
    QJsonArray series = document_.charts().at(currentChart())[u"series"_s].toArray();
    QJsonObject first = series.isEmpty() ? QJsonObject() : series.first().toObject();
    if (first.value(key) == value)
        return;
    if (value.isUndefined())
        first.remove(key);
    else
        first[key] = value;
    // An array without elements has no index 0 to assign, so the first series is appended.
    if (series.isEmpty())
        series.append(first);
    else
        series[0] = first;
    document_.setChartProperty(currentChart(), u"series"_s, series);
}
