/*
 * Tests a typed code against the key field of a data source's dataset. ValidEx settles the key
 * field, rewrites the caller's code through storedForm, then accepts it by option or by a
 * LookupKey hit; what is left is refused with a message or a plain false.
 */
#include "ValidEx.h"

#include "EnvironmentServices.h"
#include "MensErro.h"

#include <vcl/EditMask.h>
#include <vcl/Exceptions.h>
#include <vcl/TDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TField.h>

using namespace Qt::StringLiterals;

namespace {

// The code without the picture's literals when it is shown with them in place.
QString storedForm(const QString &code, const EditMask &mask)
{
    // Only a code as long as the picture, with each literal in place, counts as laid out. If the
    // third of five places is a literal dot, 12.34 gives 1234, while 1234, four long, is only
    // trimmed.
    if (!mask.isMasked() || mask.saveLiterals() || code.size() != mask.length())
        return code.trimmed();
    for (int i = 0; i < mask.length(); ++i) {
        const EditMask::Position &position = mask.positions().at(i);
        if (!position.input && code.at(i) != position.literal)
            return code.trimmed();
    }
    return mask.text(code).trimmed();
}

} // namespace

bool ValidEx(TDataSource *source, int pictureType, QString &code, TValidExOptions options,
             const QString &message, bool raise, const QString &keyField)
{
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet)
        throw EInvalidOperation(u"ValidEx: a fonte de dados não tem conjunto de dados."_s);
    QString key = keyField;
    if (key.isEmpty()) {
        if (dataSet->FieldCount() == 0)
            throw EInvalidOperation(u"ValidEx: %1 não tem campos."_s.arg(dataSet->objectName()));
        key = dataSet->Fields(0)->FieldName();
    }

    const QString picture = DBPict(pictureType);
    // The caller's code is changed even when it is refused below.
    code = storedForm(code, EditMask(picture));
    if (code.isEmpty() && (options & voAllowEmpty))
        return true;
    // An empty code without voAllowEmpty skips the lookup and is refused.
    if (!code.isEmpty() && dataSet->LookupKey(key, code))
        return true;

    const QString text = message.isEmpty()
                             ? u"Código '%1' não cadastrado."_s.arg(FormatMaskText(picture, code))
                             : message;
    if (raise)
        MensErro(text, true);
    return false;
}
