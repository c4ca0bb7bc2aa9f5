/*
 * Turns a request body into a WorkResult by way of a method run on the worker's database
 * connection. The steps go from cheap to costly: parse the JSON, check its shape, check the
 * arguments, and only then run the method, so a malformed request costs no query. Every failure
 * leaves as an error envelope with its HTTP status.
 */
#include "CallRunner.h"

#include "RemoteDataModule.h"
#include "ResultEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

WorkResult failure(const ServiceError &error, std::string_view method)
{
    return WorkResult{error.httpStatus, errorEnvelope(error), method};
}

} // namespace

WorkResult runRemoteCall(const RemoteMethod &method, std::string_view methodName,
                         const std::string &body, WorkerDatabase &database)
{
    QJsonParseError parseError;
    // fromRawData does not copy, so body must stay unchanged while it is parsed.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), qsizetype(body.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure({ErrorCode::InvalidBody,
                        u"O corpo da requisição não é um JSON válido (erro na posição %1)."_s.arg(
                            parseError.offset),
                        400},
                       methodName);
    // For a document that is not an object, object() is empty and args is undefined, so this is
    // harmless before the isObject() test.
    const QJsonValue args = document.object().value(u"args"_s);
    if (!document.isObject() || !args.isArray())
        return failure({ErrorCode::InvalidBody,
                        u"O corpo da requisição deve ser um objeto JSON com a lista \"args\", por "
                        u"exemplo {\"args\":[\"0001\"]}."_s,
                        400},
                       methodName);
    const QJsonArray arguments = args.toArray();
    if (const auto wrong = checkArguments(method, arguments))
        return failure(*wrong, methodName);

    CallOutcome outcome = method.run(arguments, database);
    // An error without a lost session is not retried. On the second run, another lost session or
    // DatabaseUnavailable gives 503; a different error keeps its own status below, and a success
    // goes on to the 200.
    if (outcome.error && database.takeLostSession()) {
        outcome = method.run(arguments, database);
        if (outcome.error && (database.takeLostSession() ||
                              outcome.error->code == ErrorCode::DatabaseUnavailable))
            return failure({ErrorCode::DatabaseUnavailable, outcome.error->message, 503}, methodName);
    }
    if (outcome.error)
        return failure(*outcome.error, methodName);
    return WorkResult{200, successEnvelope(outcome), methodName};
}

WorkResult runHealthCheck(WorkerDatabase &database)
{
    // Whatever code the check's error carries, the answer is 503 with its message.
    if (const auto error = database.check())
        return failure({ErrorCode::DatabaseUnavailable, error->message, 503}, "health");
    return WorkResult{200, QByteArrayLiteral(R"({"ok":true})"), "health"};
}
