/*
 * One dialog class serves two modes: the constructor builds only the widgets of its mode, and the
 * pointers of the other mode stay null. The getters test those pointers, so they can be called in
 * either mode and then give false or an empty name. The OK button and a double click on the list
 * both end in accept(), which closes the dialog only when setName() has something usable to give.
 */
#include "OptionSetsDialog.h"

#include "SavedOptions.h"

#include <vcl/TApplication.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete for MainForm()

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OptionSetsDialog::OptionSetsDialog(Mode mode, const QStringList &names, const QString &defaultName,
                                   QWidget *parent)
    : QDialog(parent), mode_(mode)
{
    setObjectName(mode == Mode::Save ? u"dlgSalvarOpcoes"_s : u"dlgCarregarOpcoes"_s);
    setWindowTitle(mode == Mode::Save ? u"Salvar opções"_s : u"Carregar opções"_s);
    auto *layout = new QVBoxLayout(this);
    if (mode == Mode::Save) {
        name_ = new QComboBox(this);
        name_->setObjectName(u"cbbNome"_s);
        name_->setEditable(true);
        name_->addItems(names);
        name_->setCurrentText(defaultName.isEmpty() ? u"Padrão"_s : defaultName);
        makeDefault_ = new QCheckBox(u"Usar como &padrão ao carregar"_s, this);
        makeDefault_->setObjectName(u"chkPadrao"_s);
        makeDefault_->setChecked(defaultName.isEmpty() ||
                                 name_->currentText().compare(defaultName, Qt::CaseInsensitive) == 0);
        relativeDates_ = new QCheckBox(
            u"Guardar as datas &relativas ao dia (hoje, ontem, início ou fim do mês, início do ano)"_s,
            this);
        relativeDates_->setObjectName(u"chkDatasRelativas"_s);
        auto *form = new QFormLayout;
        form->addRow(u"&Nome:"_s, name_);
        layout->addLayout(form);
        layout->addWidget(makeDefault_);
        layout->addWidget(relativeDates_);
    } else {
        auto *label = new QLabel(u"&Conjunto de opções:"_s, this);
        layout->addWidget(label);
        list_ = new QListWidget(this);
        list_->setObjectName(u"lstConjuntos"_s);
        // The buddy is what makes the accelerator work, so it is set once the list exists.
        label->setBuddy(list_); // Alt+C goes to the list; without a buddy the '&' shows as is
        for (const QString &name : names) {
            const bool isDefault = name.compare(defaultName, Qt::CaseInsensitive) == 0;
            auto *item = new QListWidgetItem(isDefault ? name + u" (padrão)"_s : name);
            // The shown text may carry the " (padrão)" suffix, so the bare name is kept in the
            // item's data, where setName() reads it.
            item->setData(Qt::UserRole, name);
            // The default goes to row 0 whenever it turns up and the others keep their order:
            // names A, B, C with default "b" are listed as B (padrão), A, C. The row selected
            // after the loop is therefore the default, if there is one.
            if (isDefault)
                list_->insertItem(0, item);
            else
                list_->addItem(item);
        }
        list_->setCurrentRow(0);
        layout->addWidget(list_);
        connect(list_, &QListWidget::itemDoubleClicked, this, &OptionSetsDialog::accept);
    }
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(u"&OK"_s, QDialogButtonBox::AcceptRole);
    ok_->setObjectName(u"btnOk"_s);
    ok_->setDefault(true);
    QPushButton *cancel = buttons->addButton(u"C&ancelar"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"btnCancelar"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionSetsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionSetsDialog::reject);
    layout->addWidget(buttons);
}

// A typed name is trimmed, so " Mensal " and "Mensal" mean the same set. An empty list has no
// current item and gives an empty name.
QString OptionSetsDialog::setName() const
{
    if (name_)
        return name_->currentText().trimmed();
    const QListWidgetItem *item = list_ ? list_->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

bool OptionSetsDialog::makeDefault() const
{
    return makeDefault_ && makeDefault_->isChecked();
}

bool OptionSetsDialog::relativeDates() const
{
    return relativeDates_ && relativeDates_->isChecked();
}

void OptionSetsDialog::accept()
{
    // A refused name leaves the dialog open with the text as typed, so the user can correct it.
    if (mode_ == Mode::Save && !SavedOptionsFile::isValidSetName(setName())) {
        Application()->ShowMessage(TMsgKind::Warning,
                                   u"Informe um nome para o conjunto de opções (sem ']')."_s);
        return;
    }
    // When loading, this is the case of no selected set: OK then does nothing and the dialog stays
    // open.
    if (setName().isEmpty())
        return;
    QDialog::accept();
}
