#include "HttpFrontEnd.h"

#include "ConnectionStream.h"
#include "HttpAnswer.h"
#include "HttpRequestHead.h"
#include "RemoteDataModule.h"
#include "RequestFraming.h"
#include "RequestLog.h"
#include "ResultEnvelope.h"
#include "WorkerDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;
using After = RequestGate::After;

// One request being served: its times, and the answer as it is made.
struct HttpFrontEnd::Exchange
{
    Clock::time_point start;        // when the request had arrived in full
    Clock::time_point callDeadline; // the call must be done by then
    WorkerDatabase *database = nullptr;
    std::string_view method = "-"; // for the log: a name of ours, never the client's text
    bool closeNow = false;         // the server is stopping: this is the connection's last answer

    int status = 200;
    QByteArray body;
    bool askForToken = false;
    bool closeAfter = false; // input was left unread: close once answered
};

namespace {

constexpr std::string_view rdmPrefix = "/rdm/";
constexpr std::string_view continueAnswer = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr size_t outputReserve = 64 * 1024;

// A name the client sent, made safe to quote in a message: bounded, without control characters.
QString shownName(std::string_view text)
{
    QString name = QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 80)));
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return u"'"_s + name + (text.size() > 80 ? u"...'"_s : u"'"_s);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

HttpFrontEnd::HttpFrontEnd(const ServerLimits &limits, const RemoteDataModule &module,
                           const TConnectionParams &database, int workers,
                           std::optional<AccessToken> token)
    : limits_(limits),
      module_(module),
      moduleName_(module.name.toStdString()),
      database_(database),
      token_(std::move(token)),
      gate_(limits)
{
    for (const RemoteMethod &method : module_.methods)
        methods_.emplace_back(method.name.toStdString(), &method);
    workers_.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this, i] { work(i); });
}

HttpFrontEnd::~HttpFrontEnd()
{
    gate_.stop();
    for (std::thread &worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

int HttpFrontEnd::bind(const ListenAddress &address)
{
    return listener_.bind(address);
}

void HttpFrontEnd::serve()
{
    listener_.acceptUntilStopped([this](int socket) { gate_.admit(socket); });
    // Stopped: what is under way is finished, then the workers end.
    gate_.stop();
    for (std::thread &worker : workers_)
        worker.join();
}

void HttpFrontEnd::stopGracefully()
{
    stopping_ = true;
    listener_.stop();
}

void HttpFrontEnd::work(int index)
{
    WorkerDatabase database(database_, index, limits_.requestTimeout);
    database.check(); // connect now, so the first calls find the connection open
    HttpRequestHead head;
    std::string output;
    output.reserve(outputReserve);
    const auto idle = [&database] { database.idle(); };
    while (auto connection = gate_.next(idle))
        serveConnection(connection, database, head, output);
}

// The requests of one connection that have arrived whole; then back to the gate.
void HttpFrontEnd::serveConnection(const std::shared_ptr<Connection> &connection,
                                   WorkerDatabase &database, HttpRequestHead &head,
                                   std::string &output)
{
    After after = After::Keep;
    ConnectionStream stream(*connection, limits_.readTimeout, output);
    for (;;) {
        Exchange exchange;
        exchange.start = connection->readyAt;
        exchange.callDeadline = connection->readyAt + limits_.requestTimeout;
        exchange.database = &database;
        exchange.closeNow = stopping_ || gate_.stopping();
        after = serveRequest(stream, head, exchange);
        if (!stream.flush()) {
            after = After::Close;
            break;
        }
        if (after != After::Keep)
            break;
        if (connection->endOfInput && !connection->requestStarted()) {
            after = After::Close; // the client sends no more
            break;
        }
        const Clock::time_point now = Clock::now();
        connection->readDeadline = {};
        connection->idleDeadline = now + limits_.keepAlive;
        if (!connection->requestStarted() ||
            requestFraming(connection->unread(), quint64(limits_.maxBodyBytes)) != Framing::Ready)
            break; // the gate waits for the rest
        connection->readDeadline = now + limits_.readTimeout;
        connection->readyAt = now;
    }
    gate_.finished(connection, after);
}

// Reads one request, answers it into the stream's output and says what becomes of the
// connection.
RequestGate::After HttpFrontEnd::serveRequest(ConnectionStream &stream, HttpRequestHead &head,
                                              Exchange &exchange)
{
    Connection &connection = stream.connection();
    using Status = HttpRequestHead::Status;
    Status status = head.parse(connection.unread());
    while (status == Status::Incomplete && stream.receiveMore())
        status = head.parse(connection.unread());

    bool keepAlive = false;
    bool keepAliveHeader = false;
    switch (status) {
    case Status::Incomplete:
        refuseUnread(exchange, stream.readDeadlinePassed());
        break;
    case Status::Malformed:
        refuseUnread(exchange, false);
        break;
    case Status::UriTooLong:
        exchange.closeAfter = true;
        answer(exchange, {ErrorCode::InvalidBody, u"O endereço da requisição é longo demais."_s, 414});
        break;
    case Status::Complete:
        respond(stream, head, exchange);
        if (!exchange.closeAfter) // the request was read to its end: the next one follows
            connection.inputPos += head.headBytes + size_t(head.contentLength);
        keepAlive = head.keepAlive() && !exchange.closeNow;
        keepAliveHeader = keepAlive && head.http10;
        break;
    }
    const bool close = exchange.closeAfter || !keepAlive;

    HttpAnswer reply;
    reply.status = exchange.status;
    reply.body = std::string_view(exchange.body.constData(), size_t(exchange.body.size()));
    reply.close = close;
    reply.keepAliveHeader = keepAliveHeader && !close;
    reply.askForToken = exchange.askForToken;
    reply.withoutBody = status == Status::Complete && head.method == "HEAD";
    reply.appendTo(stream.output());
    logRequest(exchange.method, exchange.status, millisecondsSince(exchange.start));

    if (exchange.closeAfter)
        return After::Drain;
    return close ? After::Close : After::Keep;
}

void HttpFrontEnd::respond(ConnectionStream &stream, HttpRequestHead &head, Exchange &exchange)
{
    const auto refuse = [&](const ServiceError &error) {
        if (head.announcesBody())
            exchange.closeAfter = true; // the body is left unread
        answer(exchange, error);
    };

    if (token_ && !token_->accepts(head.hasAuthorization ? head.authorization : std::string_view())) {
        exchange.askForToken = true;
        return refuse(ServiceError{ErrorCode::Unauthorized,
                       u"Acesso não autorizado: a requisição não traz o token de acesso correto."_s,
                       401});
    }

    const std::string_view path = head.path;
    if (path == "/health") {
        exchange.method = "health";
        if (head.method != "GET" && head.method != "HEAD")
            return refuse(ServiceError{ErrorCode::WrongHttpMethod,
                           u"Use GET para consultar /health (veio %1)."_s.arg(shownName(head.method)),
                           405});
        if (head.announcesBody())
            exchange.closeAfter = true;
        return health(exchange);
    }

    if (!path.starts_with(rdmPrefix))
        return refuse(ServiceError{ErrorCode::UnknownPath,
                       u"Caminho desconhecido: %1. Use POST /rdm/<módulo>/<método> ou GET /health."_s
                           .arg(shownName(path)),
                       404});

    const std::string_view rest = path.substr(rdmPrefix.size());
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos && rest.substr(0, slash) == moduleName_) {
        for (const auto &[name, method] : methods_) {
            if (rest.substr(slash + 1) == name)
                exchange.method = name;
        }
    }
    if (head.method != "POST")
        return refuse(ServiceError{ErrorCode::WrongHttpMethod,
                       u"Use POST para chamar um método remoto (veio %1)."_s.arg(shownName(head.method)),
                       405});
    if (head.hasTransferEncoding)
        return refuse(ServiceError{ErrorCode::InvalidBody,
                       u"O corpo da requisição precisa de Content-Length; envio em partes (chunked) "
                       u"não é aceito."_s,
                       411});
    if (head.contentLength > quint64(limits_.maxBodyBytes))
        return refuse(ServiceError{ErrorCode::BodyTooLarge,
                       u"O corpo da requisição tem %1 bytes; o limite é %2."_s.arg(
                           QString::number(head.contentLength), QString::number(limits_.maxBodyBytes)),
                       413});
    if (!receiveBody(stream, head, exchange))
        return;
    const std::string_view body =
        stream.connection().unread().substr(head.headBytes, size_t(head.contentLength));
    call(head, body, exchange);
}

// The whole body in the connection's input: what the gate received, or what arrives while the
// worker waits (after "100 Continue" when the client asked for it). False with the answer made
// when it does not come in time. The head is read anew after a wait, as its views point into
// the input that grew.
bool HttpFrontEnd::receiveBody(ConnectionStream &stream, HttpRequestHead &head, Exchange &exchange)
{
    Connection &connection = stream.connection();
    const size_t whole = head.headBytes + size_t(head.contentLength);
    if (connection.unread().size() >= whole)
        return true;
    if (head.expectContinue)
        stream.output().append(continueAnswer);
    while (connection.unread().size() < whole) {
        if (!stream.receiveMore()) {
            refuseUnread(exchange, stream.readDeadlinePassed());
            return false;
        }
    }
    head.parse(connection.unread());
    return true;
}

void HttpFrontEnd::call(const HttpRequestHead &head, std::string_view body, Exchange &exchange)
{
    const std::string_view rest = head.path.substr(rdmPrefix.size());
    const size_t slash = rest.find('/');
    const std::string_view moduleName = rest.substr(0, slash);
    if (slash == std::string_view::npos || moduleName != moduleName_)
        return answer(exchange,
                      {ErrorCode::UnknownModule,
                       u"Módulo remoto desconhecido: %1. Este servidor atende %2."_s.arg(
                           shownName(moduleName), module_.name),
                       404});
    const std::string_view methodName = rest.substr(slash + 1);
    const RemoteMethod *method = methodNamed(methodName);
    if (!method)
        return answer(exchange, {ErrorCode::UnknownMethod,
                                 u"O módulo %1 não tem o método %2."_s.arg(module_.name,
                                                                            shownName(methodName)),
                                 404});

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), qsizetype(body.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return answer(exchange, {ErrorCode::InvalidBody,
                                 u"O corpo da requisição não é um JSON válido (erro na posição %1)."_s
                                     .arg(parseError.offset),
                                 400});
    const QJsonValue args = document.object().value(u"args"_s);
    if (!document.isObject() || !args.isArray())
        return answer(exchange, {ErrorCode::InvalidBody,
                                 u"O corpo da requisição deve ser um objeto JSON com a lista "
                                 u"\"args\", por exemplo {\"args\":[\"0001\"]}."_s,
                                 400});
    const QJsonArray arguments = args.toArray();
    if (const auto wrong = checkArguments(*method, arguments))
        return answer(exchange, *wrong);

    if (Clock::now() >= exchange.callDeadline)
        return answer(exchange, {ErrorCode::TimedOut,
                                 u"A chamada %1 esperou mais de %2 ms por um trabalhador livre."_s.arg(
                                     method->name, QString::number(limits_.requestTimeout.count())),
                                 504});
    const CallOutcome outcome = method->run(arguments, *exchange.database);
    if (outcome.error)
        return answer(exchange, *outcome.error);
    exchange.status = 200;
    exchange.body = successEnvelope(outcome);
}

const RemoteMethod *HttpFrontEnd::methodNamed(std::string_view name) const
{
    for (const auto &[methodName, method] : methods_) {
        if (methodName == name)
            return method;
    }
    return nullptr;
}

void HttpFrontEnd::health(Exchange &exchange)
{
    if (const auto error = exchange.database->check())
        return answer(exchange, {ErrorCode::DatabaseUnavailable, error->message, 503});
    exchange.status = 200;
    exchange.body = QByteArrayLiteral(R"({"ok":true})");
}

void HttpFrontEnd::answer(Exchange &exchange, const ServiceError &error)
{
    exchange.status = error.httpStatus;
    exchange.body = errorEnvelope(error);
}

// A request that cannot be read (malformed, cut off, or not in within the read time-out): the
// client is told, and the connection ends, as the rest of its input is unknown.
void HttpFrontEnd::refuseUnread(Exchange &exchange, bool timedOut)
{
    exchange.closeAfter = true;
    if (timedOut)
        answer(exchange, {ErrorCode::TimedOut,
                          u"A requisição não chegou inteira em %1 ms."_s.arg(limits_.readTimeout.count()),
                          408});
    else
        answer(exchange, {ErrorCode::InvalidBody, u"Requisição HTTP malformada ou incompleta."_s, 400});
}
