/*
 * Shows the charts of a report document in form fields and writes what the user enters back to it.
 * The document holds the data and the widgets mirror it: refresh() rebuilds the chart list,
 * showChart() fills the chosen chart's fields and series list, and showSeries() fills the fields
 * of the chosen series. Edits go the other way through edit() and editSeries(), which drop a value
 * the document already holds. While the fields are being filled refreshing_ is true, so a value
 * shown cannot come back as an edit. The owner has to call refresh() after a change of the
 * document, or the lists keep stale rows.
 */
#include "ReportChartEditor.h"

#include <reports/ReportChartNames.h>
#include <reports/ReportDesignerDocument.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {
// The caption is what the user reads; the member travels as item data and is what the handlers
// write to the definition. Code that looks up an entry must go by the data, not by the text or the
// index.
QComboBox *choices(const QList<ReportChartChoice> &list, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const ReportChartChoice &c : list)
        box->addItem(c.caption, c.member);
    return box;
}

// findData() gives -1 for a value the list does not have, and qMax turns that into 0, so an
// unknown member shows the first entry instead of an empty box.
void choose(QComboBox *box, const QString &value)
{
    box->setCurrentIndex(qMax(0, box->findData(value)));
}

// A row of the series list: its field and aggregate, and its caption where it has its own.
QString seriesRow(const QJsonObject &series)
{
    const QString field = series[u"field"_s].toString();
    // An absent aggregate means sum, the same reading showSeries() uses; the aggregate box drops
    // the key when sum is chosen.
    const QString aggregate = series[u"aggregate"_s].toString(u"sum"_s);
    QString text =
        u"%1 (%2)"_s.arg(field, reportChartCaption(reportChartAggregates(), aggregate));
    // The caption is added only when it says more than the field: with field VALOR, a caption
    // "Vendas" is appended after a dash, while a caption "VALOR" is left out.
    const QString caption = series[u"caption"_s].toString();
    if (!caption.isEmpty() && caption != field)
        text += u" — %1"_s.arg(caption);
    return text;
}

// Field names are compared and stored in upper case without outer blanks: " valor " becomes
// "VALOR", and a text of blanks alone becomes empty, which the callers test for.
QString fieldName(const QLineEdit *edit)
{
    return edit->text().trimmed().toUpper();
}
} // namespace

// Makes the widgets, lays them out, connects them and only then fills them. The combo boxes are
// connected by activated, which Qt emits for a choice of the user and not for setCurrentIndex(),
// and the text and number fields by editingFinished, so a whole entry becomes one change rather
// than one for each key.
ReportChartEditor::ReportChartEditor(ReportDesignerDocument &document, QWidget *parent)
    : QGroupBox(u"Gráficos"_s, parent), document_(document)
{
    setObjectName(u"grbGraficos"_s);
    // Widgets are made in the order they stand, which is their Tab order.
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
    type_ = choices(reportChartTypes(), u"cbbGraficoTipo"_s, this);
    title_ = new QLineEdit(this);
    title_->setObjectName(u"edtGraficoTitulo"_s);
    category_ = new QLineEdit(this);
    category_->setObjectName(u"edtGraficoCategoria"_s);
    seriesList_ = new QListWidget(this);
    seriesList_->setObjectName(u"lstGraficoSeries"_s);
    seriesList_->setMaximumHeight(60);
    auto *seriesButtons = new QHBoxLayout;
    addSeries_ = new QPushButton(u"No&va série"_s, this);
    addSeries_->setObjectName(u"btnNovaSerie"_s);
    removeSeries_ = new QPushButton(u"E&xcluir série"_s, this);
    removeSeries_->setObjectName(u"btnExcluirSerie"_s);
    seriesUp_ = new QPushButton(u"Su&bir"_s, this);
    seriesUp_->setObjectName(u"btnSubirSerie"_s);
    seriesDown_ = new QPushButton(u"&Descer"_s, this);
    seriesDown_->setObjectName(u"btnDescerSerie"_s);
    for (QPushButton *b : {addSeries_, removeSeries_, seriesUp_, seriesDown_})
        seriesButtons->addWidget(b);
    seriesField_ = new QLineEdit(this);
    seriesField_->setObjectName(u"edtGraficoSerie"_s);
    seriesCaption_ = new QLineEdit(this);
    seriesCaption_->setObjectName(u"edtGraficoLegenda"_s);
    aggregate_ = choices(reportChartAggregates(), u"cbbGraficoAgregacao"_s, this);
    position_ = choices(reportChartPositions(), u"cbbGraficoPosicao"_s, this);
    group_ = new QLineEdit(this);
    group_->setObjectName(u"edtGraficoGrupo"_s);
    width_ = new QDoubleSpinBox(this);
    width_->setObjectName(u"spnGraficoLargura"_s);
    // A stored size outside the range is displayed at the nearest end; displaying it alone writes
    // nothing, since only editingFinished is connected.
    width_->setRange(40, 400);
    width_->setSuffix(u" mm"_s);
    height_ = new QDoubleSpinBox(this);
    height_->setObjectName(u"spnGraficoAltura"_s);
    height_->setRange(30, 280);
    height_->setSuffix(u" mm"_s);
    limit_ = new QSpinBox(this);
    limit_->setObjectName(u"spnGraficoLimite"_s);
    limit_->setRange(0, 1000);
    // The special text stands in for the minimum, 0, which means no limit and is stored as an
    // absent key.
    limit_->setSpecialValueText(u"todas"_s);
    form->addRow(list_);
    form->addRow(buttons);
    form->addRow(u"T&ipo"_s, type_);
    form->addRow(u"Tít&ulo"_s, title_);
    form->addRow(u"Cate&goria"_s, category_);
    form->addRow(u"&Séries"_s, seriesList_);
    form->addRow(seriesButtons);
    form->addRow(u"Camp&o da série"_s, seriesField_);
    form->addRow(u"L&egenda"_s, seriesCaption_);
    form->addRow(u"Ag&regação"_s, aggregate_);
    form->addRow(u"&Posição"_s, position_);
    form->addRow(u"Grupo"_s, group_);
    auto *size = new QHBoxLayout;
    size->addWidget(width_);
    size->addWidget(height_);
    // The label is made by hand because addRow() gives a text label a buddy only when the row
    // holds a single widget, and this row holds a layout.
    auto *sizeLabel = new QLabel(u"Largura × altura"_s, this);
    sizeLabel->setBuddy(width_);
    form->addRow(sizeLabel, size);
    form->addRow(u"Maiores categorias"_s, limit_);

    connect(list_, &QListWidget::currentRowChanged, this, &ReportChartEditor::showChart);
    connect(add, &QPushButton::clicked, this, [this] {
        // The first column becomes the category. The series takes the first column with a numeric
        // format and falls back to the category's field if there is none: columns NOME (no format)
        // and VALOR (integer) give category NOME and series VALOR. Without columns both stay
        // empty.
        const QString field = document_.columnCount() > 0
                                  ? document_.column(0)[u"field"_s].toString()
                                  : QString();
        QString value = field;
        for (int c = 0; c < document_.columnCount(); ++c) {
            const QString format = document_.column(c)[u"format"_s].toString();
            if (format.startsWith(u"number"_s) || format == u"integer"_s) {
                value = document_.column(c)[u"field"_s].toString();
                break;
            }
        }
        // Counted before the insertion, so it is both the index of the new chart and the base of
        // its title: with two charts, at is 2 and the title is "Gráfico 3".
        const int at = int(document_.charts().size());
        document_.insertChart(at, QJsonObject{{u"type"_s, u"bar"_s},
                                              {u"title"_s, u"Gráfico %1"_s.arg(at + 1)},
                                              {u"category"_s, field},
                                              {u"series"_s, QJsonArray{QJsonObject{{u"field"_s, value}}}}});
        // The row exists only if refresh() has run in answer to the insertion; the selection
        // therefore comes last.
        list_->setCurrentRow(at);
    });
    connect(remove, &QPushButton::clicked, this, [this] { document_.removeChart(currentChart()); });
    connect(type_, &QComboBox::activated, this,
            [this] { edit(u"type"_s, type_->currentData().toString()); });
    connect(title_, &QLineEdit::editingFinished, this,
            [this] { edit(u"title"_s, title_->text().trimmed()); });
    // An empty category is not written; the document keeps the one it had.
    connect(category_, &QLineEdit::editingFinished, this, [this] {
        if (!fieldName(category_).isEmpty())
            edit(u"category"_s, fieldName(category_));
    });
    connect(seriesList_, &QListWidget::currentRowChanged, this, &ReportChartEditor::showSeries);
    // A new series follows the chosen one, over the same field: the user then names its own.
    connect(addSeries_, &QPushButton::clicked, this, [this] {
        const QJsonArray series = document_.chartSeries(currentChart());
        // With no series chosen currentSeries() is -1, so the new one goes to index 0; with row 1
        // chosen it goes to index 2, just below it.
        const int at = currentSeries() + 1;
        const QString field = series.at(qMax(0, currentSeries()))[u"field"_s].toString();
        document_.insertChartSeries(currentChart(), at, QJsonObject{{u"field"_s, field}});
        // The document may decline the insertion, so the selection and the focus move only when
        // the series really grew in number.
        if (document_.chartSeries(currentChart()).size() > series.size()) {
            seriesList_->setCurrentRow(at);
            seriesField_->setFocus();
            seriesField_->selectAll();
        }
    });
    connect(removeSeries_, &QPushButton::clicked, this,
            [this] { document_.removeChartSeries(currentChart(), currentSeries()); });
    // Shared by both buttons, with by as -1 or 1. A move past either end is ignored, and the
    // selection follows the moved series so that repeated clicks carry the same one along.
    const auto move = [this](int by) {
        const int from = currentSeries();
        const int to = from + by;
        if (to < 0 || to >= document_.chartSeries(currentChart()).size())
            return;
        document_.moveChartSeries(currentChart(), from, to);
        seriesList_->setCurrentRow(to);
    };
    connect(seriesUp_, &QPushButton::clicked, this, [=] { move(-1); });
    connect(seriesDown_, &QPushButton::clicked, this, [=] { move(1); });
    connect(seriesField_, &QLineEdit::editingFinished, this, [this] {
        if (!fieldName(seriesField_).isEmpty())
            editSeries(u"field"_s, fieldName(seriesField_));
    });
    // An emptied caption removes the key, and seriesRow() then shows the field and aggregate
    // alone.
    connect(seriesCaption_, &QLineEdit::editingFinished, this, [this] {
        editSeries(u"caption"_s, seriesCaption_->text().isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                                                  : QJsonValue(seriesCaption_->text()));
    });
    // The default is stored as an absent key: choosing sum passes Undefined, which equals what
    // value() returns for a missing key, so choosing it again on a series without the key changes
    // nothing.
    connect(aggregate_, &QComboBox::activated, this, [this] {
        const QString a = aggregate_->currentData().toString();
        editSeries(u"aggregate"_s, a == u"sum"_s ? QJsonValue(QJsonValue::Undefined) : QJsonValue(a));
    });
    // As with the aggregate, the default position, summary, is kept as an absent key.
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
    // 0 removes the key; 10 is stored as 10.
    connect(limit_, &QSpinBox::editingFinished, this, [this] {
        edit(u"limit"_s, limit_->value() > 0 ? QJsonValue(limit_->value()) : QJsonValue(QJsonValue::Undefined));
    });
    // Comes last because it touches nearly every widget made above.
    refresh();
}

// The row in the list is the index in the document's charts, so the two must have the same order
// and length; -1 means no chart is chosen.
int ReportChartEditor::currentChart() const
{
    return list_->currentRow();
}

// An index into the chosen chart's series, or -1 when none is chosen.
int ReportChartEditor::currentSeries() const
{
    return seriesList_->currentRow();
}

// Keeps the chosen row by index, not by identity: if the chart at row 1 of three goes away, row 1
// now shows the one that followed it.
void ReportChartEditor::refresh()
{
    // The rollback restores the earlier value instead of false, so the nested guards in
    // showChart() and showSeries() do not lift this one when they end.
    const QScopedValueRollback<bool> guard(refreshing_, true);
    const int current = list_->currentRow();
    {
        // Rebuilt quietly: passing through "no chart" would disable, and so take the focus from,
        // the control being edited.
        const QSignalBlocker quiet(list_);
        list_->clear();
        const QJsonArray charts = document_.charts();
        for (int c = 0; c < charts.size(); ++c)
            list_->addItem(charts.at(c)[u"title"_s].toString(u"Gráfico %1"_s.arg(c + 1)));
        // Clamps the old row to the new list. With row 2 and two charts left it gives min(max(2,
        // 0), 1) = 1; a first chart after an empty list gives 0; without charts the result is -1,
        // no selection.
        list_->setCurrentRow(
            qMin(qMax(current, charts.isEmpty() ? -1 : 0), int(charts.size()) - 1));
    }
    showChart(list_->currentRow());
}

// Called by the list's signal and, since that signal is blocked there, directly by refresh(). An
// index outside the charts clears and disables the fields.
void ReportChartEditor::showChart(int index)
{
    const QScopedValueRollback<bool> guard(refreshing_, true);
    const bool any = index >= 0 && index < document_.charts().size();
    // The group field and the series controls are left out here, as each has a further condition
    // of its own below.
    for (QWidget *w : {static_cast<QWidget *>(type_), static_cast<QWidget *>(title_),
                       static_cast<QWidget *>(category_), static_cast<QWidget *>(seriesList_),
                       static_cast<QWidget *>(position_), static_cast<QWidget *>(width_),
                       static_cast<QWidget *>(height_), static_cast<QWidget *>(limit_)})
        w->setEnabled(any);
    // With no chart the empty object lets every field take its fallback, among them bar, summary,
    // 180 by 90 mm and no limit.
    const QJsonObject chart = any ? document_.charts().at(index).toObject() : QJsonObject();
    const QJsonArray series = chart[u"series"_s].toArray();
    const bool pie = chart[u"type"_s].toString() == u"pie"_s;
    choose(type_, chart[u"type"_s].toString(u"bar"_s));
    // A pie draws one series: with more, it is not a choice until the others are gone.
    if (auto *model = qobject_cast<QStandardItemModel *>(type_->model())) {
        // Needs a "pie" entry in the type list: findData() would otherwise give -1, for which the
        // model has no item.
        QStandardItem *pieItem = model->item(type_->findData(u"pie"_s));
        pieItem->setEnabled(series.size() <= 1);
        pieItem->setToolTip(series.size() <= 1 ? QString()
                                               : u"Um gráfico de pizza tem uma série só: "
                                                 u"exclua as outras antes."_s);
    }
    title_->setText(chart[u"title"_s].toString());
    category_->setText(chart[u"category"_s].toString());
    choose(position_, chart[u"position"_s].toString(u"summary"_s));
    group_->setText(chart[u"group"_s].toString());
    // A group means something only to a chart placed in a group's footer; elsewhere its text is
    // shown but cannot be edited.
    group_->setEnabled(any && chart[u"position"_s].toString() == u"groupFooter"_s);
    width_->setValue(chart[u"width"_s].toDouble(180));
    height_->setValue(chart[u"height"_s].toDouble(90));
    limit_->setValue(chart[u"limit"_s].toInt(0));

    {
        const QSignalBlocker quiet(seriesList_);
        // The row is kept by index here too, even when another chart is chosen: from series 2 of
        // one chart to a chart with two series, the selection lands on 1.
        const int chosen = seriesList_->currentRow();
        seriesList_->clear();
        for (const QJsonValue &s : series)
            seriesList_->addItem(seriesRow(s.toObject()));
        seriesList_->setCurrentRow(
            qMin(qMax(chosen, series.isEmpty() ? -1 : 0), int(series.size()) - 1));
    }
    // Together with the disabled pie entry above this keeps a pie at one series from both sides:
    // no second one can be added, and a chart with several cannot become a pie.
    addSeries_->setEnabled(any && !pie);
    addSeries_->setToolTip(pie ? u"Um gráfico de pizza tem uma série só."_s : QString());
    // The last series cannot be removed, so a chart is not left with nothing to draw.
    removeSeries_->setEnabled(any && series.size() > 1);
    // The list's signal was blocked during the rebuild, so the fields of the series are filled by
    // this call.
    showSeries(seriesList_->currentRow());
}

// Reads the series through currentChart(), so the chart list must already stand on the chart being
// shown; both callers of showChart() see to that.
void ReportChartEditor::showSeries(int index)
{
    const QScopedValueRollback<bool> guard(refreshing_, true);
    const QJsonArray all = document_.chartSeries(currentChart());
    const bool any = currentChart() >= 0 && index >= 0 && index < all.size();
    for (QWidget *w : {static_cast<QWidget *>(seriesField_), static_cast<QWidget *>(seriesCaption_),
                       static_cast<QWidget *>(aggregate_)})
        w->setEnabled(any);
    // The first series cannot go up and the last cannot go down: of three, index 0 enables only
    // down, index 2 only up.
    seriesUp_->setEnabled(any && index > 0);
    seriesDown_->setEnabled(any && index + 1 < all.size());
    const QJsonObject series = any ? all.at(index).toObject() : QJsonObject();
    seriesField_->setText(series[u"field"_s].toString());
    seriesCaption_->setText(series[u"caption"_s].toString());
    choose(aggregate_, series[u"aggregate"_s].toString(u"sum"_s));
}

// The single way from a chart's fields to the document. An Undefined value asks for the key to be
// removed.
void ReportChartEditor::edit(const QString &key, const QJsonValue &value)
{
    if (refreshing_ || currentChart() < 0)
        return;
    // editingFinished also comes when a field merely loses the focus, so an equal value is dropped
    // here; otherwise tabbing through the form could add undo steps that change nothing.
    const QJsonValue before = document_.charts().at(currentChart()).toObject().value(key);
    if (before == value)
        return;
    document_.setChartProperty(currentChart(), key, value);
}

// The counterpart of edit() for the chosen series, with the same guard and comparison; it needs
// both a chart and a series chosen.
void ReportChartEditor::editSeries(const QString &key, const QJsonValue &value)
{
    if (refreshing_ || currentChart() < 0 || currentSeries() < 0)
        return;
    const QJsonObject series = document_.chartSeries(currentChart()).at(currentSeries()).toObject();
    if (series.value(key) == value)
        return;
    document_.setChartSeriesProperty(currentChart(), currentSeries(), key, value);
}
