/*
 * Edits the report's groups through a list and a form, with the document as the one holder of the
 * data. A change in a field goes through edit to the group whose row is current in the list. Back
 * the other way, refresh rebuilds the list from the document and showGroup fills the form from the
 * chosen group. The current row thus ties both directions together, and refreshing_ keeps edit
 * from writing while the form is being filled.
 */
#include "DesignerGroupPanel.h"

#include "ReportBandView.h"

#include <reports/ReportDesignerDocument.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// Splits at commas, trims and capitalises: "valor, ,qtd" gives VALOR and QTD. SkipEmptyParts drops
// the parts with nothing in them, the test in the loop those made of blanks.
QStringList fieldList(const QString &text)
{
    QStringList fields;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            fields.append(part.trimmed().toUpper());
    }
    return fields;
}

// An Undefined value assigned to a key of a QJsonObject removes the key, whereas an empty string
// would be stored as a value.
QJsonValue orLeftOut(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(text);
}

} // namespace

DesignerGroupPanel::DesignerGroupPanel(ReportDesignerDocument &document,
                                       const ReportBandView &bandView, QWidget *parent)
    : QGroupBox(u"Grupos"_s, parent), document_(document), bandView_(bandView)
{
    // Widgets are made in the order they stand, which is their Tab order.
    auto *form = new QFormLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(u"lstGrupos"_s);
    list_->setMaximumHeight(70);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(u"Novo grupo"_s, this);
    add->setObjectName(u"btnNovoGrupo"_s);
    auto *remove = new QPushButton(u"Excluir grupo"_s, this);
    remove->setObjectName(u"btnExcluirGrupo"_s);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    field_ = new QLineEdit(this);
    field_->setObjectName(u"edtGrupoCampo"_s);
    header_ = new QLineEdit(this);
    header_->setObjectName(u"edtGrupoCabecalho"_s);
    footer_ = new QLineEdit(this);
    footer_->setObjectName(u"edtGrupoRodape"_s);
    subtotals_ = new QLineEdit(this);
    subtotals_->setObjectName(u"edtSubtotais"_s);
    subtotals_->setPlaceholderText(u"campos separados por vírgula"_s);
    form->addRow(list_);
    form->addRow(buttons);
    form->addRow(u"Campo"_s, field_);
    form->addRow(u"Cabeçalho"_s, header_);
    form->addRow(u"Rodapé"_s, footer_);
    form->addRow(u"Subtotais"_s, subtotals_);

    connect(list_, &QListWidget::currentRowChanged, this, &DesignerGroupPanel::showGroup);
    // With no column chosen selectedColumn is below 0 and the first column serves. A field CLIENTE
    // gives the header "{CLIENTE}".
    connect(add, &QPushButton::clicked, this, [this] {
        const QString field =
            document_.column(qMax(0, bandView_.selectedColumn()))[u"field"_s].toString();
        // Appended after the existing groups, which makes it the innermost: the band view draws
        // its header last and its footer first.
        document_.insertGroup(
            int(document_.groups().size()),
            QJsonObject{{u"field"_s, field}, {u"header"_s, u"{%1}"_s.arg(field)}});
        // Counts on refresh having put the new group in the list by now; until then the list has
        // no such row to choose.
        list_->setCurrentRow(int(document_.groups().size()) - 1);
    });
    connect(remove, &QPushButton::clicked, this,
            [this] { document_.removeGroup(list_->currentRow()); });
    // A blank field is not written, so the group keeps the one it had in the document.
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        if (!field_->text().trimmed().isEmpty())
            edit(u"field"_s, field_->text().trimmed().toUpper());
    });
    // An empty header, footer or list of subtotals is the member left out, as the loader reads
    // it: passing through an empty field adds nothing to the definition.
    connect(header_, &QLineEdit::editingFinished, this,
            [this] { edit(u"header"_s, orLeftOut(header_->text())); });
    connect(footer_, &QLineEdit::editingFinished, this,
            [this] { edit(u"footer"_s, orLeftOut(footer_->text())); });
    connect(subtotals_, &QLineEdit::editingFinished, this, [this] {
        const QStringList fields = fieldList(subtotals_->text());
        edit(u"subtotals"_s, fields.isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                              : QJsonValue(QJsonArray::fromStringList(fields)));
    });
}

// Run after a change of the document. The order matters: the chosen row is read before the list is
// emptied, and the form is filled once the row is back.
void DesignerGroupPanel::refresh()
{
    const QScopedValueRollback<bool> guard(refreshing_, true);
    const int current = list_->currentRow();
    const QJsonArray groups = document_.groups();
    {
        // Rebuilt quietly and back on the group that was chosen: the next edit of the fields
        // below goes to the group they show, not to none.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const QJsonValue &group : groups)
            list_->addItem(group[u"field"_s].toString());
        // Keeps the row within the groups there are: row 2 with two groups left becomes 1, no row
        // with three groups becomes 0, and with no groups the result is -1.
        list_->setCurrentRow(
            qMin(qMax(current, groups.isEmpty() ? -1 : 0), int(groups.size()) - 1));
    }
    // The blocker also held back currentRowChanged, which otherwise calls this.
    showGroup(list_->currentRow());
}

// The form follows through currentRowChanged. Choosing the row that is already current emits
// nothing, and the form then shows that group already.
void DesignerGroupPanel::selectGroup(int index)
{
    list_->setCurrentRow(index);
}

void DesignerGroupPanel::edit(const QString &key, const QJsonValue &value)
{
    if (!refreshing_)
        document_.setGroupProperty(list_->currentRow(), key, value);
}

// An index outside the array, such as -1 for no group, reads as an empty object and blanks the
// four fields.
void DesignerGroupPanel::showGroup(int index)
{
    const QJsonObject group = document_.groups().at(index).toObject();
    // Within refresh the flag is already true, and the rollback puts back that true, so the guard
    // lasts until refresh itself ends.
    const QScopedValueRollback<bool> guard(refreshing_, true);
    field_->setText(group[u"field"_s].toString());
    header_->setText(group[u"header"_s].toString());
    footer_->setText(group[u"footer"_s].toString());
    QStringList subtotals;
    for (const QJsonValue &field : group[u"subtotals"_s].toArray())
        subtotals.append(field.toString());
    subtotals_->setText(subtotals.join(u", "_s));
}
