#include "PesquisaLista.h"

#include "PickerDialog.h"
#include <components/SelectionListString.h>
#include <components/TADOIBQuery.h>

#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>
#include <vcl/TDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TField.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete for MainForm()

#include <QApplication>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Closes on the way out a query that was closed when the picker came: an open query would hold
// its cursor on the shared connection for nothing.
struct ClosesWhatItOpened
{
    TDataSet &dataSet;
    bool close;
    ~ClosesWhatItOpened()
    {
        if (close)
            dataSet.Close();
    }
};

// The process's one chooser: set only by SetPesquisaListaChooser, read only by PesquisaLista.
PesquisaListaChooser &installedChooser()
{
    static PesquisaListaChooser chooser;
    return chooser;
}

} // namespace

PesquisaListaChooser SetPesquisaListaChooser(PesquisaListaChooser chooser)
{
    return std::exchange(installedChooser(), std::move(chooser));
}

bool PesquisaLista(TDataSource *dataSource, const QString &keyField, const QString &texts,
                   bool marcarPeloCampo, QString &selection)
{
    TDataSet *dataSet = dataSource ? dataSource->DataSet() : nullptr;
    if (!dataSet)
        throw EInvalidOperation(u"A lista de seleção não tem um conjunto de dados."_s);
    const qsizetype bar = texts.indexOf(u'|');
    const QString title = bar < 0 ? texts : texts.left(bar);
    const QString emptyText = bar < 0 ? QString() : texts.mid(bar + 1);

    const ClosesWhatItOpened closer{*dataSet,
                                    !dataSet->Active() && qobject_cast<TADOIBQuery *>(dataSet)};
    dataSet->Open();
    TField *key = dataSet->FieldByName(keyField);
    if (dataSet->IsEmpty()) {
        Application()->ShowMessage(TMsgKind::Information,
                                   emptyText.isEmpty() ? u"Não há registros."_s : emptyText);
        return false;
    }

    QWidget *parent = QApplication::activeWindow();
    PickerDialog dialog(*dataSet, *key, title, PickerDialog::Mode::Multiple, parent);
    dialog.setSelection(selectionKeys(selection));
    if (marcarPeloCampo)
        dialog.markRowsWhere(u"IDMARCADO"_s, u"S"_s);
    const PesquisaListaChooser &chooser = installedChooser();
    const bool confirmed = chooser ? chooser(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return false;
    selection = dialog.selectionText();
    return true;
}
