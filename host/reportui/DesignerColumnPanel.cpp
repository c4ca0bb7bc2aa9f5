/*
 * Edits the properties of the column selected in the band view, writing each change to the
 * designer document. `showColumn` loads a column into the widgets with `refreshing_` set, so that
 * the signals this raises are not taken for edits. In the other direction the widgets' signals go
 * through `edit` or `setFormat`, or straight to the document for the width and the totals. A
 * change of format may also take the column out of the sums, grouped into one undo step.
 */
#include "DesignerColumnPanel.h"

#include "ReportBandView.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace {

// The formats a column offers, as the definition writes them ("number" takes its decimals).
const struct
{
    // `name` is kept as the combo box item's data, where `showColumn` looks it up and `setFormat`
    // gets it from; `caption` is only what the user sees.
    QString name, caption;
} formats[] = {
    {u"text"_s, u"Texto"_s},  {u"integer"_s, u"Inteiro"_s}, {u"number"_s, u"Número"_s},
    {u"code"_s, u"Código"_s}, {u"date"_s, u"Data"_s},       {u"datetime"_s, u"Data e hora"_s},
};

} // namespace

DesignerColumnPanel::DesignerColumnPanel(ReportDesignerDocument &document,
                                         const ReportBandView &bandView, QWidget *parent)
    : QGroupBox(u"Coluna"_s, parent), document_(document), bandView_(bandView)
{
    setObjectName(u"grbColuna"_s);
    // Widgets are made in the order they stand, which is their Tab order.
    auto *form = new QFormLayout(this);
    caption_ = new QLineEdit(this);
    caption_->setObjectName(u"edtCaption"_s);
    field_ = new QLineEdit(this);
    field_->setObjectName(u"edtCampo"_s);
    width_ = new QDoubleSpinBox(this);
    width_->setObjectName(u"spnLargura"_s);
    width_->setRange(1, 500);
    width_->setDecimals(1);
    width_->setSuffix(u" mm"_s);
    align_ = new QComboBox(this);
    align_->setObjectName(u"cbbAlinhamento"_s);
    // The data of each item is the word written to the definition, so the captions can change
    // without touching saved reports.
    align_->addItem(u"À esquerda"_s, u"left"_s);
    align_->addItem(u"Ao centro"_s, u"center"_s);
    align_->addItem(u"À direita"_s, u"right"_s);
    format_ = new QComboBox(this);
    format_->setObjectName(u"cbbFormato"_s);
    for (const auto &format : formats)
        format_->addItem(format.caption, format.name);
    decimals_ = new QSpinBox(this);
    decimals_->setObjectName(u"spnDecimais"_s);
    decimals_->setRange(0, 6);
    bold_ = new QCheckBox(u"&Negrito"_s, this);
    bold_->setObjectName(u"chkNegrito"_s);
    summed_ = new QCheckBox(u"Somar no sumário"_s, this);
    summed_->setObjectName(u"chkTotal"_s);
    form->addRow(u"&Cabeçalho"_s, caption_);
    form->addRow(u"Ca&mpo"_s, field_);
    form->addRow(u"&Largura"_s, width_);
    form->addRow(u"&Alinhamento"_s, align_);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(format_, 1);
    formatRow->addWidget(new QLabel(u"casas"_s, this));
    formatRow->addWidget(decimals_);
    // The row's field is a layout, for which the form sets no buddy, so the label is made by hand
    // for Alt+F to reach the format box.
    auto *formatLabel = new QLabel(u"&Formato"_s, this);
    formatLabel->setBuddy(format_);
    form->addRow(formatLabel, formatRow);
    form->addRow(QString(), bold_);
    form->addRow(QString(), summed_);

    // `editingFinished` rather than `textChanged`, so a whole entry becomes one change of the
    // document instead of one per key.
    connect(caption_, &QLineEdit::editingFinished, this,
            [this] { edit(u"caption"_s, caption_->text()); });
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        // A blank field is ignored and the document keeps its old one. Other text is trimmed and
        // put in capitals: " total " is stored as "TOTAL".
        if (!field_->text().trimmed().isEmpty())
            edit(u"field"_s, field_->text().trimmed().toUpper());
    });
    connect(width_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (!refreshing_)
            document_.setColumnWidth(bandView_.selectedColumn(), width_->value());
    });
    // `activated` comes only from the user's choice, not from the `setCurrentIndex` calls in
    // `showColumn`.
    connect(align_, &QComboBox::activated, this,
            [this] { edit(u"align"_s, align_->currentData().toString()); });
    connect(format_, &QComboBox::activated, this,
            [this] { setFormat(format_->currentData().toString(), decimals_->value()); });
    // `valueChanged` also fires when `showColumn` sets the value, hence the check of
    // `refreshing_`. The decimals count only while the format is "number".
    connect(decimals_, &QSpinBox::valueChanged, this, [this](int decimals) {
        if (!refreshing_ && format_->currentData().toString() == u"number"_s)
            setFormat(u"number"_s, decimals);
    });
    // Normal is the default weight: clearing the box takes the member out again.
    connect(bold_, &QCheckBox::clicked, this, [this](bool on) {
        edit(u"fontWeight"_s, on ? QJsonValue(u"bold"_s) : QJsonValue(QJsonValue::Undefined));
    });
    connect(summed_, &QCheckBox::clicked, this, [this](bool on) {
        const QString field = document_.column(bandView_.selectedColumn())[u"field"_s].toString();
        QStringList totals = document_.totals();
        // Removing first avoids a duplicate and puts a newly ticked field last. Totals go by field
        // name, so columns with the same field share one entry.
        totals.removeAll(field);
        if (on)
            totals.append(field);
        document_.setTotals(totals);
    });
}

void DesignerColumnPanel::edit(const QString &key, const QJsonValue &value)
{
    if (!refreshing_)
        document_.setColumnProperty(bandView_.selectedColumn(), key, value);
}

void DesignerColumnPanel::showColumn(int index)
{
    const QJsonObject column = document_.column(index);
    // Set for the rest of the method and put back on leaving it; without it, filling the widgets
    // could write values back to the document.
    const QScopedValueRollback<bool> guard(refreshing_, true);
    for (QWidget *w : {static_cast<QWidget *>(caption_), static_cast<QWidget *>(field_),
                       static_cast<QWidget *>(width_), static_cast<QWidget *>(align_),
                       static_cast<QWidget *>(format_), static_cast<QWidget *>(decimals_),
                       static_cast<QWidget *>(bold_), static_cast<QWidget *>(summed_)})
        w->setEnabled(index >= 0);
    // A column without a caption shows its field name instead.
    caption_->setText(column[u"caption"_s].toString(column[u"field"_s].toString()));
    field_->setText(column[u"field"_s].toString());
    width_->setValue(column[u"width"_s].toDouble(30));
    const QString format = column[u"format"_s].toString(u"text"_s);
    // "number:3" gives the kind "number" and 3 decimals; plain "number" gives 2, the default that
    // `setFormat` leaves unwritten.
    const QString kind = format.section(u':', 0, 0);
    // `findData` returns -1 for a name not in the list; the first entry is shown then, and the
    // document is left as it is.
    format_->setCurrentIndex(qMax(0, format_->findData(kind)));
    decimals_->setValue(format.contains(u':') ? format.section(u':', 1).toInt() : 2);
    // Has to come after the loop above, which enables every widget alike for a valid index.
    decimals_->setEnabled(index >= 0 && kind == u"number"_s);
    // Without an alignment of its own, the column shows the default for its format, reduced to
    // right or left.
    const QString align = column[u"align"_s].toString(
        defaultReportAlign(format) == ReportAlign::Right ? u"right"_s : u"left"_s);
    align_->setCurrentIndex(qMax(0, align_->findData(align)));
    bold_->setChecked(column[u"fontWeight"_s].toString() == u"bold"_s);
    summed_->setChecked(document_.totals().contains(column[u"field"_s].toString()));
    // The same two kinds that `setFormat` lets stay in the sums; the two tests must agree.
    summed_->setEnabled(index >= 0 && (kind == u"integer"_s || kind == u"number"_s));
}

void DesignerColumnPanel::setFormat(const QString &kind, int decimals)
{
    const int column = bandView_.selectedColumn();
    if (refreshing_ || column < 0)
        return;
    // Two decimals are the default and go unwritten: 2 gives "number", 0 gives "number:0" and 3
    // gives "number:3". `showColumn` relies on the same default when reading.
    const QString format =
        kind == u"number"_s && decimals != 2 ? u"number:%1"_s.arg(decimals) : kind;
    const QJsonValue value = format == u"text"_s ? QJsonValue() : QJsonValue(format);
    // A column that is no longer a number is no longer summed, in the totals nor in a group's
    // subtotals (the engine refuses a sum of a column without a number format); the sums leave
    // with the format, as one step.
    const QString field = document_.column(column)[u"field"_s].toString();
    const bool number = kind == u"integer"_s || kind == u"number"_s;
    QStringList totals = document_.totals();
    // For a number format the test stops before `removeAll`, so `totals` stays untouched.
    // Otherwise this is true only if the field was really in the list.
    const bool inTotals = !number && totals.removeAll(field) > 0;
    QList<QPair<int, QStringList>> subtotalled; // the groups that sum it, without it
    const QJsonArray groups = document_.groups();
    for (qsizetype g = 0; g < groups.size() && !number; ++g) {
        QStringList subtotals;
        for (const QJsonValue &summed : groups.at(g)[u"subtotals"_s].toArray())
            subtotals.append(summed.toString());
        if (subtotals.removeAll(field) > 0)
            subtotalled.append({int(g), subtotals});
    }
    // With no sum to take out, the format is a single change and needs no macro.
    if (!inTotals && subtotalled.isEmpty()) {
        document_.setColumnProperty(column, u"format"_s, value);
        return;
    }
    QUndoStack *stack = document_.undoStack();
    // Everything up to `endMacro` is undone and redone together, so no return may come between the
    // two. The sums go before the format, so at no point is a column summed that is not a number;
    // undo runs in reverse and restores the format first.
    stack->beginMacro(u"Coluna %1: format"_s.arg(column + 1));
    if (inTotals)
        document_.setTotals(totals);
    // A group left with no subtotals loses the member altogether instead of keeping an empty
    // array.
    for (const auto &[group, subtotals] : std::as_const(subtotalled))
        document_.setGroupProperty(group, u"subtotals"_s,
                                   subtotals.isEmpty()
                                       ? QJsonValue(QJsonValue::Undefined)
                                       : QJsonValue(QJsonArray::fromStringList(subtotals)));
    document_.setColumnProperty(column, u"format"_s, value);
    stack->endMacro();
}
