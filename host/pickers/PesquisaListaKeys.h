#pragma once
// The list picker without a user, for the host's batch mode: while an instance lives, every
// PesquisaLista marks exactly the given keys, through the dialog's own lookup of codes (the
// lookup a paste runs, in the database for a query), and confirms; the keys it held before are
// unmarked. When a key is not found, or the lookup fails, it cancels instead, so the selection
// string stays as it was, and notFound() and failure() say why. Only one instance at a time;
// the destructor brings the user's dialog back.
#include "pickers_export.h"

#include <QString>
#include <QStringList>

class PickerDialog;

class OMV_PICKERS_EXPORT PesquisaListaKeys
{
public:
    explicit PesquisaListaKeys(QStringList keys);
    ~PesquisaListaKeys();
    Q_DISABLE_COPY_MOVE(PesquisaListaKeys)

    // How many pickers it answered (0: none opened, e.g. the list had no row).
    int answered() const { return answered_; }
    // The keys the last picker did not have, in the order given.
    QStringList notFound() const { return notFound_; }
    // The error of the last picker's lookup, or empty.
    QString failure() const { return failure_; }

private:
    bool choose(PickerDialog &dialog);

    QStringList keys_;
    int answered_ = 0;
    QStringList notFound_;
    QString failure_;
};
