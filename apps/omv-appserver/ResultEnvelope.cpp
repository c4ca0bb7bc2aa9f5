/*
 * Builds both forms of the answer as a JSON object and writes it without extra white space.
 */
#include "ResultEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QByteArray successEnvelope(const CallOutcome &outcome)
{
    // QJsonObject keeps its keys sorted, so the text reads args, data, ok, whatever the order
    // here.
    const QJsonObject envelope{{u"ok"_s, true},
                               {u"data"_s, outcome.packet.toJson()},
                               {u"args"_s, outcome.args}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QByteArray errorEnvelope(const ServiceError &error)
{
    const QJsonObject envelope{
        {u"ok"_s, false},
        {u"error"_s, QJsonObject{{u"code"_s, error.code}, {u"message"_s, error.message}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}
