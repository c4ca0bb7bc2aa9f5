#pragma once
// ValidEx: checks a typed code against the dataset behind a data source, the way the screens'
// validators call it: ValidEx(dtsProduto__, ptProduto, code, {}, QString(), true).
//
// The code is first brought to its stored form, and written back into `code`: when it is laid out
// with the literals of the picture DBPict(pictureType) and the picture stores codes without them,
// they are taken out; surrounding blanks go. The check is keyed, never a scan of the browse result:
// the dataset's LookupKey on the key field (keyField, or the dataset's first field: lookup
// datasets list their key first), which for a query is one parameterised statement.
// An acceptable code returns true. Otherwise the message (or, when it is empty, "Código '<code as
// the picture shows it>' não cadastrado.") goes to MensErro with raise, which shows it and
// aborts; without raise ValidEx returns false silently. Database errors propagate.
#include "components_export.h"

#include <QString>

class TDataSource;

enum TValidExOption {
    voAllowEmpty = 1, // an empty code is acceptable without a lookup
};
using TValidExOptions = int; // bitwise or of TValidExOption values; the screens pass 0 (none)

OMV_COMPONENTS_EXPORT bool ValidEx(TDataSource *source, int pictureType, QString &code,
                                   TValidExOptions options, const QString &message, bool raise,
                                   const QString &keyField = QString());
