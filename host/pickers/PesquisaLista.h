#pragma once
// PesquisaLista: the multi-selection dialog over a data source. texts is the title, a "|", and
// the text shown when the dataset has no row. The dialog opens the dataset itself (a query it
// opened is closed again when it ends) and shows its visible fields as columns. The rows whose
// key field is in selection (a selection list string, see SelectionListString.h) come marked;
// OK writes the marked keys into selection, in the order marked; Cancel, Esc or closing the
// window leave it as it was. Keys of selection that the dataset does not have are dropped on OK
// only, and the dialog says how many.
//
// marcarPeloCampo: true also marks the rows whose IDMARCADO field is "S" (the data's own "marked"
// flag, as a data packet may bring it); false leaves marks to selection alone. The field
// IDMARCADO is never shown as a column.
//
// Returns true when the user confirmed. Raises EInvalidOperation without a dataset and
// EDatabaseError when the key field is missing or the dataset cannot be opened.
//
// Without a user (the batch mode of the host) a chooser takes the user's place: it gets the
// dialog, built and given the incoming selection but not shown, marks and confirms in it, and
// returns whether it confirmed (PesquisaListaKeys.h is the one the host uses).
#include "pickers_export.h"

#include <QString>
#include <functional>

class PickerDialog;
class TDataSource;

using PesquisaListaChooser = std::function<bool(PickerDialog &dialog)>;

// Installs the chooser that every later PesquisaLista of the process uses instead of the user
// (on the user-interface thread); an empty one brings the user's dialog back. Returns the one it
// replaces.
OMV_PICKERS_EXPORT PesquisaListaChooser SetPesquisaListaChooser(PesquisaListaChooser chooser);

OMV_PICKERS_EXPORT bool PesquisaLista(TDataSource *dataSource, const QString &keyField,
                                         const QString &texts, bool marcarPeloCampo,
                                         QString &selection);
