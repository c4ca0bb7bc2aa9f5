/*
 * Feeds each bound value to one hash as a line of text and puts the shortened digest in the stamp.
 */
#include "ReportFingerprint.h"

#include <QCryptographicHash>
#include <QDateTime>

using namespace Qt::StringLiterals;

QString reportParameterFingerprint(const ReportParametersResult &parameters)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const BoundQuery &query : parameters.queries) {
        for (const auto &[name, value] : query.values) {
            // The type takes part: the text "1" and the number 1 are different values.
            const QString text = value.isNull()                  ? u"<null>"_s
                                 : value.typeId() == QMetaType::QDateTime
                                     ? value.toDateTime().toString(Qt::ISODateWithMs)
                                     : value.toString();
            // The three-argument arg() replaces in one pass, so a "%1" inside a value stays as it
            // is.
            hash.addData(
                u"%1:%2=%3\n"_s.arg(name, QString::fromLatin1(value.typeName()), text).toUtf8());
        }
        // Closes each query, so that a value moved to the next query changes the hash.
        hash.addData("--\n");
    }
    // Four of the digest's 20 bytes: different values can, rarely, share a fingerprint.
    return QString::fromLatin1(hash.result().toHex().left(8));
}

QString reportOutputStamp(int definitionVersion, const ReportParametersResult &parameters)
{
    return u"Definição versão %1 · parâmetros %2"_s.arg(definitionVersion)
        .arg(reportParameterFingerprint(parameters));
}
