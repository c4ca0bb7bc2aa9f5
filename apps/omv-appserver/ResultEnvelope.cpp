#include "ResultEnvelope.h"

#include <vcl/DataPacketJson.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// Written directly: the packet may hold tens of thousands of rows.
QByteArray successEnvelope(const CallOutcome &outcome)
{
    QByteArray json;
    json.reserve(256 + outcome.packet.rows.size() * 96);
    json += "{\"ok\":true,\"data\":";
    appendDataPacketJson(json, outcome.packet);
    json += ",\"args\":";
    json += QJsonDocument(outcome.args).toJson(QJsonDocument::Compact);
    json += '}';
    return json;
}

QByteArray errorEnvelope(const ServiceError &error)
{
    const QJsonObject envelope{
        {u"ok"_s, false},
        {u"error"_s, QJsonObject{{u"code"_s, error.code}, {u"message"_s, error.message}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}
