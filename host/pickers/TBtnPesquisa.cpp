#include "TBtnPesquisa.h"

#include <components/EmptyString.h>
#include "PickerDialog.h"

#include <vcl/EventBinding.h>
#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>
#include <vcl/TDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TEdit.h>
#include <vcl/TField.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete for MainForm()

#include <QKeyEvent>

using namespace Qt::StringLiterals;

TBtnPesquisa::TBtnPesquisa(QWidget *parent) : TSpeedButton(parent) {}

TBtnPesquisa::~TBtnPesquisa() = default;

// Out of line: the guarded pointers need the complete classes.
TEdit *TBtnPesquisa::Campo() const
{
    return campo_;
}

void TBtnPesquisa::SetCampo(TEdit *campo)
{
    if (campo_)
        campo_->removeEventFilter(this);
    campo_ = campo;
    if (campo_)
        campo_->installEventFilter(this);
}

// F4 or Alt+Down in the field opens its lookup, as a click on the button would (the button takes
// no focus, so the keyboard reaches it only from the field).
bool TBtnPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the field is being destroyed its events arrive here with the guarded
    // pointer not yet cleared, and reading it then would treat a half-destroyed widget as a TEdit.
    if (event->type() == QEvent::KeyPress && watched == campo_) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool opens = (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
                           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
        if (opens && isEnabled() && isVisibleTo(window())) {
            click();
            return true;
        }
    }
    return TSpeedButton::eventFilter(watched, event);
}

TDataSource *TBtnPesquisa::DataSource() const
{
    return dataSource_;
}

void TBtnPesquisa::SetDataSource(TDataSource *dataSource)
{
    dataSource_ = dataSource;
}

TDataSet *TBtnPesquisa::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TBtnPesquisa::SetChooser(Chooser chooser)
{
    chooser_ = std::move(chooser);
}

void TBtnPesquisa::Click()
{
    bool cancel = false;
    if (!fireEvent(OnBeforePesq, static_cast<TObject *>(this), cancel) || cancel)
        return;
    bool chosen = false;
    if (!guardedCall([&] { chosen = choose(); }) || !chosen)
        return;
    fireEvent(OnAfterPesq, static_cast<TObject *>(this));
}

bool TBtnPesquisa::choose()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        throw EInvalidOperation(
            u"O botão de pesquisa '%1' não tem um conjunto de dados."_s.arg(Name()));
    dataSet->Open();
    if (dataSet->IsEmpty()) {
        Application()->ShowMessage(TMsgKind::Information,
                                   msgVazio_.isEmpty() ? u"Não há registros."_s : msgVazio_);
        return false;
    }
    dataSet->First();
    if (!chooser_)
        return lookupDialog();
    if (pesqChave_ && campo_ && !EmptyString(campo_->Text())) {
        const QString keyField = keyFieldName();
        if (!keyField.isEmpty() && !dataSet->Locate(keyField, campo_->Text()))
            dataSet->First();
    }
    const bool picked = chooser_(*this);
    // A chooser that closed or emptied the dataset chose nothing the after-search could read.
    return picked && dataSet->Active() && !dataSet->IsEmpty();
}

QString TBtnPesquisa::keyFieldName() const
{
    const TDataSet *dataSet = DataSet();
    if (!campoChave_.isEmpty())
        return campoChave_;
    return dataSet && dataSet->FieldCount() > 0 ? dataSet->Fields(0)->FieldName() : QString();
}

bool TBtnPesquisa::lookupDialog()
{
    TDataSet &dataSet = *DataSet();
    TField *key = dataSet.FieldByName(keyFieldName());
    PickerDialog dialog(dataSet, *key, titulo_, PickerDialog::Mode::Single, window());
    if (pesqChave_ && campo_ && !EmptyString(campo_->Text()))
        dialog.setInitialSearch(campo_->Text(), key->FieldName());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QVariantList row = dialog.chosenRow();
    QStringList names;
    QVariantList values;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField *field = dataSet.Fields(i);
        const int column = dataSet.resultColumnOf(field);
        if (column < 0 || column >= row.size())
            continue;
        names.append(field->FieldName());
        values.append(row.at(column));
    }
    if (names.isEmpty())
        return false;
    return dataSet.Locate(names.join(u';'), names.size() == 1 ? values.first() : QVariant(values));
}
