#include "ResultEnvelope.h"

#include <vcl/DataPacketJson.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

// Written directly: the packet may hold tens of thousands of rows.
QByteArray successEnvelope(const CallOutcome &outcome)
{
    QByteArray json;
    json.reserve(256 + outcome.packet.rows.size() * 96);
    json += "{\"ok\":true,\"data\":";
    appendDataPacketJson(json, outcome.packet);
    json += ",\"args\":";
    // The arguments are text (checked before the call): written as the packet's strings are.
    const bool allText = std::all_of(outcome.args.begin(), outcome.args.end(),
                                     [](const QJsonValue &value) { return value.isString(); });
    if (allText) {
        json += '[';
        for (qsizetype i = 0; i < outcome.args.size(); ++i) {
            if (i > 0)
                json += ',';
            appendJsonString(json, outcome.args.at(i).toString());
        }
        json += ']';
    } else {
        json += QJsonDocument(outcome.args).toJson(QJsonDocument::Compact);
    }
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
