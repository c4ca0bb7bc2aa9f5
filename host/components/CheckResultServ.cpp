/*
 * Turns the answer of a remote call into a data packet or an exception. The answer is first
 * reduced to a JSON object, then its "ok" flag decides between the error branch and reading
 * "data". EServerError carries a code only when the server reported the error itself, which lets
 * callers such as callInPieces react to one particular code.
 */
#include "CheckResultServ.h"

#include "MensErro.h"

#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

EServerError::~EServerError() = default; // anchors the type in this library

namespace {

[[noreturn]] void notAnEnvelope(const QString &what)
{
    throw EServerError(
        u"A resposta do servidor de aplicação não é um resultado válido: %1."_s.arg(what));
}

// Accepts a JSON object or a variant map; anything else ends in notAnEnvelope, which never
// returns.
QJsonObject envelopeOf(const QVariant &result)
{
    if (result.metaType() == QMetaType::fromType<QJsonObject>())
        return result.toJsonObject();
    if (result.metaType() == QMetaType::fromType<QVariantMap>())
        return QJsonObject::fromVariantMap(result.toMap());
    if (!result.isValid() || result.isNull())
        notAnEnvelope(u"a resposta veio vazia"_s);
    // Line breaks and runs of blanks are collapsed and the text is cut to 60 characters, to keep
    // the message short.
    const QString text = result.toString().simplified();
    notAnEnvelope(text.isEmpty() ? u"a resposta veio vazia"_s
                                 : u"esperava um objeto JSON e veio \"%1\""_s.arg(text.left(60)));
}

} // namespace

DataPacket CheckResultServ(const QVariant &result, bool raiseError, int minRows)
{
    const QJsonObject envelope = envelopeOf(result);
    const QJsonValue ok = envelope.value(u"ok"_s);
    // Strict on purpose of type: 1 or "true" is not a boolean and is refused, as is a missing
    // flag.
    if (!ok.isBool())
        notAnEnvelope(u"falta o indicador \"ok\""_s);

    if (!ok.toBool()) {
        const QJsonObject error = envelope.value(u"error"_s).toObject();
        // Going through a variant keeps a numeric code: 42 becomes "42", where a plain string
        // conversion would give an empty text.
        const QString code = error.value(u"code"_s).toVariant().toString();
        QString message = error.value(u"message"_s).toString().trimmed();
        if (message.isEmpty())
            message = code.isEmpty()
                          ? u"O servidor de aplicação informou um erro sem descrevê-lo."_s
                          : u"O servidor de aplicação informou o erro %1 sem descrevê-lo."_s.arg(
                                code);
        // MensErro shows the message and raises the silent abort, so the throw below serves the
        // raiseError case.
        if (!raiseError)
            MensErro(message, true);
        throw EServerError(message, code);
    }

    const QJsonValue data = envelope.value(u"data"_s);
    if (!data.isObject())
        notAnEnvelope(u"falta o pacote de dados \"data\""_s);
    DataPacketResult packet = DataPacket::fromJson(data.toObject());
    if (!packet.ok())
        throw EServerError(u"O servidor de aplicação devolveu dados que não podem ser lidos. %1"_s.arg(
            packet.error));
    if (packet.packet.rows.size() < minRows)
        throw EServerError(u"O servidor de aplicação devolveu %1 linha(s); eram esperadas ao "
                           "menos %2."_s.arg(packet.packet.rows.size())
                               .arg(minRows));
    // The packet is a member of a local object, which a plain return would copy; the move avoids
    // copying all the rows.
    return std::move(packet.packet);
}
