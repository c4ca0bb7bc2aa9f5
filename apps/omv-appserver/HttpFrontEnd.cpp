/*
 * Serves remote calls and a health check over HTTP on top of httplib::Server, with its own loop
 * per connection. For each request the loop publishes an Exchange through current_ and lets the
 * library parse; the library then calls back into route(), which refuses early or lets the body be
 * read for call(). Database work is handed to the worker pool, and the connection thread waits for
 * its outcome. Errors made here and errors of the parser both end up as envelopes, the latter
 * through fillError() or writeUnparsedAnswer(). closeAfter and logged in the Exchange tell the
 * loop and the log what the callbacks did.
 */
#include "HttpFrontEnd.h"

#include "ConnectionStream.h"
#include "ConnectionThreads.h"
#include "DatabaseWorkerPool.h"
#include "RemoteDataModule.h"
#include "RequestLog.h"
#include "ResultEnvelope.h"
#include "WorkerDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

// The state of one request. It lives on the stack of the connection loop for one pass, and
// current_ points to it only while the library handles that request.
struct HttpFrontEnd::Exchange
{
    Clock::time_point start = Clock::now();
    ConnectionStream *stream = nullptr;
    std::string method = "-"; // for the log: a name of ours, never the client's text
    bool closeAfter = false;  // input was left unread: close once answered
    // Set by whichever of the logger and writeUnparsedAnswer() logs first, so that a request gets
    // one log line at most.
    bool logged = false;
};

thread_local HttpFrontEnd::Exchange *HttpFrontEnd::current_ = nullptr;

namespace {

constexpr std::string_view rdmPrefix = "/rdm/";
// The kernel lowers this to its own limit when that is smaller.
constexpr int listenBacklog = 1024;
const std::string jsonType = "application/json; charset=utf-8";

bool hasBody(const httplib::Request &request)
{
    // Content-Length reads as 0 when the header is absent, so a plain GET counts as having no
    // body.
    return request.has_header("Transfer-Encoding") ||
           request.get_header_value<uint64_t>("Content-Length") > 0;
}

// A name the client sent, made safe to quote in a message: bounded, without control characters.
QString shownName(std::string_view text)
{
    // The cut is made in bytes and may split a UTF-8 character, which then shows as a replacement
    // character. A name of 100 bytes is shown as its first 80 followed by dots.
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

// module and workers are kept as references, so both must outlive the server.
HttpFrontEnd::HttpFrontEnd(const ServerLimits &limits, const RemoteDataModule &module,
                           DatabaseWorkerPool &workers, std::optional<AccessToken> token)
    : limits_(limits), module_(module), workers_(workers), token_(std::move(token))
{
    // The library calls this when it starts to serve, so threads_ is null until then. Jobs are
    // queued only after it has returned, which is why the connection loop can use threads_ without
    // a check.
    new_task_queue = [this] {
        threads_ = new ConnectionThreads(limits_.connections);
        return threads_;
    };
    // SO_REUSEADDR so a restart finds its port again at once; never SO_REUSEPORT, which would
    // let a second server share the port unnoticed.
    set_socket_options([](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_keep_alive_timeout(limits_.keepAlive.count());
    set_keep_alive_max_count(1000000);
    set_payload_max_length(size_t(limits_.maxBodyBytes));
    // The cast drops the fraction of a second and the added second makes up for it: 1500 ms
    // becomes 1 + 1 = 2 s. The library's time-out is thus longer than ours, and the stream's
    // deadline for the whole request comes first.
    set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.readTimeout).count() + 1);
    set_pre_routing_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            return route(request, response);
        });
    Post(std::string(rdmPrefix) + ".*",
         [this](const httplib::Request &request, httplib::Response &response) {
             call(request, response);
         });
    set_error_handler(HandlerWithResponse(
        [this](const httplib::Request &request, httplib::Response &response) {
            return fillError(request, response);
        }));
    // Runs on the connection thread once the library has dealt with an answer, while current_
    // still points to that request's exchange.
    set_logger([](const httplib::Request &, const httplib::Response &response) {
        if (!current_ || current_->logged)
            return;
        current_->logged = true;
        logRequest(current_->method, response.status, millisecondsSince(current_->start));
    });
}

HttpFrontEnd::~HttpFrontEnd() = default;

int HttpFrontEnd::bind(const ListenAddress &address)
{
    const std::string host = address.host.toStdString();
    // Port 0 yields the port the system picked. For a given port the library reports only success
    // or failure, which is turned into that port or -1.
    const int port = address.port == 0 ? bind_to_any_port(host)
                                       : (bind_to_port(host, address.port) ? address.port : -1);
    // The library is already listening here; a second listen() on the same socket just changes the
    // length of its queue.
    if (port > 0)
        ::listen(svr_sock_, listenBacklog); // a deeper queue than the library's own
    return port;
}

void HttpFrontEnd::serve()
{
    listen_after_bind();
}

void HttpFrontEnd::stopGracefully()
{
    // The flag goes first: idle connection loops watch it, and without it the end of serve() would
    // have to wait until their keep-alive time ran out.
    stopping_ = true;
    stop();
}

// Runs on a connection thread and keeps it until the connection ends. Each pass waits for a
// request, lets the library parse and answer it, and then decides whether the connection can carry
// another.
bool HttpFrontEnd::process_and_close_socket(int socket)
{
    // Without this, the kernel may hold back a small answer until the client has acknowledged
    // earlier data.
    int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionStream stream(socket, limits_.readTimeout);
    bool unreadInput = false;
    for (size_t served = 0;; ++served) {
        const bool first = served == 0;
        // A new connection gets the read time-out to send its first request, a used one the
        // keep-alive time, and during a stop there is no waiting at all.
        const auto idle = stopping_ ? std::chrono::milliseconds(0)
                          : first   ? limits_.readTimeout
                                    : std::chrono::milliseconds(limits_.keepAlive);
        // Connections in line can end this one only after it has had a request served; otherwise a
        // busy server could drop a client before its first request.
        const auto giveUp = [&] { return stopping_.load() || (!first && threads_->queued()); };
        if (!stream.waitForRequest(idle, giveUp))
            break;

        Exchange exchange;
        exchange.stream = &stream;
        // Must be set before process_request(), since route() uses current_ without a check.
        current_ = &exchange;
        // One deadline covers the whole request, so a client sending a byte now and then cannot
        // stretch it.
        stream.beginRequest(exchange.start + limits_.readTimeout);
        // Read once, so that the library and the check below act on the same value. A stop that
        // comes during the request is noticed on the next pass.
        const bool closeNow = stopping_;
        bool connectionClosed = false;
        const bool written = process_request(stream, closeNow, connectionClosed, nullptr);
        // Bytes came in but none went out: the parser gave up without an answer. A client that
        // closed without sending anything gets none.
        if (!stream.sentAnything() && stream.receivedAnything())
            writeUnparsedAnswer(stream, exchange);
        // The exchange dies at the end of this pass, so the pointer must not outlive it.
        current_ = nullptr;
        stream.flush();
        if (!written || connectionClosed || closeNow || exchange.closeAfter ||
            stream.readDeadlinePassed()) {
            // Tells close() whether input may still be waiting on the socket; it stays false when
            // the connection ends for another reason.
            unreadInput = exchange.closeAfter;
            break;
        }
    }
    stream.close(unreadInput);
    return true;
}

// Decides from the head alone, before the body is read. Handled means the answer is complete;
// Unhandled lets the library read the body and go on to call(). The order matters: the token is
// checked before the path, so a client without it learns nothing about which paths exist.
httplib::Server::HandlerResponse HttpFrontEnd::route(const httplib::Request &request,
                                                     httplib::Response &response)
{
    Exchange &exchange = *current_;
    const auto refuse = [&](ServiceError error) {
        // The body has not been read at this point. On a connection kept open, its bytes would be
        // taken for the next request, so the connection has to end.
        if (hasBody(request))
            closeAfterAnswer(response);
        answer(response, error);
        return HandlerResponse::Handled;
    };

    if (token_ && !token_->accepts(request.get_header_value("Authorization"))) {
        response.set_header("WWW-Authenticate", "Bearer");
        return refuse(ServiceError{ErrorCode::Unauthorized,
                       u"Acesso não autorizado: a requisição não traz o token de acesso correto."_s,
                       401});
    }

    const std::string_view path = request.path;
    if (path == "/health") {
        exchange.method = "health";
        if (request.method != "GET" && request.method != "HEAD")
            return refuse(ServiceError{ErrorCode::WrongHttpMethod,
                           u"Use GET para consultar /health (veio %1)."_s.arg(shownName(request.method)),
                           405});
        health(response);
        return HandlerResponse::Handled;
    }

    if (!path.starts_with(rdmPrefix))
        return refuse(ServiceError{ErrorCode::UnknownPath,
                       u"Caminho desconhecido: %1. Use POST /rdm/<módulo>/<método> ou GET /health."_s
                           .arg(shownName(path)),
                       404});

    const std::string_view rest = path.substr(rdmPrefix.size());
    const size_t slash = rest.find('/');
    // Only finds the name for the log: for /rdm/M/F the module is M and the method F. An unknown
    // module or method is not refused here but in call(), and the log then keeps its dash.
    if (slash != std::string_view::npos &&
        QString::fromUtf8(rest.data(), qsizetype(slash)) == module_.name) {
        const RemoteMethod *method =
            module_.method(QString::fromUtf8(rest.data() + slash + 1, qsizetype(rest.size() - slash - 1)));
        if (method)
            exchange.method = method->name.toStdString();
    }
    if (request.method != "POST")
        return refuse(ServiceError{ErrorCode::WrongHttpMethod,
                       u"Use POST para chamar um método remoto (veio %1)."_s.arg(shownName(request.method)),
                       405});
    if (request.has_header("Transfer-Encoding"))
        return refuse(ServiceError{ErrorCode::InvalidBody,
                       u"O corpo da requisição precisa de Content-Length; envio em partes (chunked) "
                       u"não é aceito."_s,
                       411});
    // Refusing by the announced length spares reading the body at all; a body of exactly the limit
    // passes.
    if (request.get_header_value<uint64_t>("Content-Length") > quint64(limits_.maxBodyBytes))
        return refuse(ServiceError{ErrorCode::BodyTooLarge,
                       u"O corpo da requisição tem %1 bytes; o limite é %2."_s.arg(
                           QString::number(request.get_header_value<uint64_t>("Content-Length")),
                           QString::number(limits_.maxBodyBytes)),
                       413});
    return HandlerResponse::Unhandled; // the body is read, then call() runs
}

// Runs after the body has been read in full, so its errors can leave the connection open. The path
// is split again because route() passes nothing on but the log name.
void HttpFrontEnd::call(const httplib::Request &request, httplib::Response &response)
{
    const std::string_view rest = std::string_view(request.path).substr(rdmPrefix.size());
    const size_t slash = rest.find('/');
    // Without a slash, substr() takes all of rest, so the message can still show what was asked
    // for.
    const std::string_view moduleName = rest.substr(0, slash);
    if (slash == std::string_view::npos || QString::fromUtf8(moduleName.data(), qsizetype(moduleName.size())) != module_.name)
        return answer(response,
                      {ErrorCode::UnknownModule,
                       u"Módulo remoto desconhecido: %1. Este servidor atende %2."_s.arg(
                           shownName(moduleName), module_.name),
                       404});
    const std::string_view methodName = rest.substr(slash + 1);
    const RemoteMethod *method =
        module_.method(QString::fromUtf8(methodName.data(), qsizetype(methodName.size())));
    if (!method)
        return answer(response, {ErrorCode::UnknownMethod,
                                 u"O módulo %1 não tem o método %2."_s.arg(module_.name,
                                                                            shownName(methodName)),
                                 404});

    QJsonParseError parseError;
    // fromRawData() copies nothing: the array points into request.body, which stays in place
    // during the parse.
    const QJsonDocument body = QJsonDocument::fromJson(
        QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return answer(response, {ErrorCode::InvalidBody,
                                 u"O corpo da requisição não é um JSON válido (erro na posição %1)."_s
                                     .arg(parseError.offset),
                                 400});
    // A document that is not an object gives an empty object here and so an undefined value; a
    // body such as [1] therefore ends in the 400 below.
    const QJsonValue args = body.object().value(u"args"_s);
    if (!body.isObject() || !args.isArray())
        return answer(response, {ErrorCode::InvalidBody,
                                 u"O corpo da requisição deve ser um objeto JSON com a lista "
                                 u"\"args\", por exemplo {\"args\":[\"0001\"]}."_s,
                                 400});
    const QJsonArray arguments = args.toArray();
    // Checked before the hand-over, so wrong arguments never take up a worker.
    if (const auto wrong = checkArguments(*method, arguments))
        return answer(response, *wrong);

    // The job owns a copy of the arguments, because it may still be running after run() has given
    // up and this function has returned.
    const auto outcome = workers_.run(
        [method, arguments](WorkerDatabase &database) { return method->run(arguments, database); },
        Clock::now() + limits_.requestTimeout);
    // The call may still take effect: a worker that had already started it carries on, and only
    // its outcome is lost.
    if (!outcome)
        return answer(response, {ErrorCode::TimedOut,
                                 u"A chamada %1 excedeu o tempo limite de %2 ms."_s.arg(
                                     method->name, QString::number(limits_.requestTimeout.count())),
                                 504});
    if (outcome->error)
        return answer(response, *outcome->error);
    response.status = 200;
    const QByteArray json = successEnvelope(*outcome);
    response.set_content(json.constData(), size_t(json.size()), jsonType);
}

// Uses the same workers as the remote calls, so it reports 503 also when all of them stay busy
// past the time limit, even though the database itself may be up.
void HttpFrontEnd::health(httplib::Response &response)
{
    // At most five seconds, or less if the request time-out is shorter: 30000 ms gives 5000, 2000
    // ms stays 2000.
    const auto timeLimit = std::min<std::chrono::milliseconds>(limits_.requestTimeout,
                                                               std::chrono::seconds(5));
    const auto outcome = workers_.run(
        [](WorkerDatabase &database) {
            CallOutcome result;
            result.error = database.check();
            return result;
        },
        Clock::now() + timeLimit);
    if (!outcome)
        return answer(response, {ErrorCode::DatabaseUnavailable,
                                 u"O banco de dados não respondeu em %1 ms."_s.arg(timeLimit.count()),
                                 503});
    // Keeps the worker's message but replaces its code and status, so that a failed check is
    // reported as 503 whatever the cause.
    if (outcome->error)
        return answer(response, {ErrorCode::DatabaseUnavailable, outcome->error->message, 503});
    response.status = 200;
    response.set_content(R"({"ok":true})", jsonType);
}

// The input is left in an unknown state: the client is told, and the connection ends.
void HttpFrontEnd::closeAfterAnswer(httplib::Response &response)
{
    // The flag makes the connection loop stop, the header tells the client; one does not bring
    // about the other.
    if (current_)
        current_->closeAfter = true;
    response.set_header("Connection", "close");
}

// Fills in status and envelope. The body it leaves is also what keeps fillError() from replacing
// this answer.
void HttpFrontEnd::answer(httplib::Response &response, const ServiceError &error)
{
    response.status = error.httpStatus;
    const QByteArray json = errorEnvelope(error);
    response.set_content(json.constData(), size_t(json.size()), jsonType);
}

// The parser's own refusals (a malformed request line or header, a body it could not read) come
// here without a body: they get an envelope too.
httplib::Server::HandlerResponse HttpFrontEnd::fillError(const httplib::Request &,
                                                         httplib::Response &response)
{
    // The library calls this for answers made by answer() too; those already have their envelope
    // and must stay as they are.
    if (!response.body.empty())
        return HandlerResponse::Unhandled;
    closeAfterAnswer(response);
    // Asked before the status, because input that came too late reaches the parser as merely
    // broken input and would be reported as malformed.
    if (current_ && current_->stream->readDeadlinePassed()) {
        answer(response, {ErrorCode::TimedOut,
                          u"A requisição não chegou inteira em %1 ms."_s.arg(
                              limits_.readTimeout.count()),
                          408});
    } else if (response.status == 413) {
        answer(response, {ErrorCode::BodyTooLarge,
                          u"O corpo da requisição passa do limite de %1 bytes."_s.arg(
                              limits_.maxBodyBytes),
                          413});
    } else if (response.status == 414) {
        answer(response, {ErrorCode::InvalidBody, u"O endereço da requisição é longo demais."_s, 414});
    } else if (response.status == 404) {
        answer(response, {ErrorCode::UnknownPath, u"Caminho desconhecido."_s, 404});
    } else {
        // Keeps the status the parser chose, while the cases above set their own.
        answer(response, {ErrorCode::InvalidBody,
                          u"Requisição HTTP malformada ou incompleta."_s, response.status});
    }
    return HandlerResponse::Handled;
}

// A request the parser gave up on without answering (cut off or too slow in its first line).
void HttpFrontEnd::writeUnparsedAnswer(ConnectionStream &stream, Exchange &exchange)
{
    const bool slow = stream.readDeadlinePassed();
    const ServiceError error =
        slow ? ServiceError{ErrorCode::TimedOut,
                            u"A requisição não chegou inteira em %1 ms."_s.arg(
                                limits_.readTimeout.count()),
                            408}
             : ServiceError{ErrorCode::InvalidBody, u"Requisição HTTP malformada ou incompleta."_s,
                            400};
    const QByteArray body = errorEnvelope(error);
    // Written by hand, since process_request() has already returned and the library will send
    // nothing more for this request.
    const std::string head = "HTTP/1.1 " + std::to_string(error.httpStatus) +
                             (slow ? " Request Timeout" : " Bad Request") +
                             "\r\nContent-Type: " + jsonType +
                             "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n";
    stream.write(head.data(), head.size());
    stream.write(body.constData(), size_t(body.size()));
    exchange.closeAfter = true;
    // The library's logger normally runs with an answer of its own, so this one has to be logged
    // here.
    if (!exchange.logged) {
        exchange.logged = true;
        logRequest(exchange.method, error.httpStatus, millisecondsSince(exchange.start));
    }
}
