#include "HttpSession.h"

#include "AnswerCompression.h"

#include "CallRunner.h"
#include "HeadScreen.h"
#include "RequestLog.h"
#include "RequestRules.h"
#include "ResultEnvelope.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <sstream>

#include <sys/socket.h>
#include <sys/uio.h>

using namespace Qt::StringLiterals;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

constexpr size_t headLimit = 16 * 1024;
constexpr size_t readChunk = 16 * 1024;
constexpr size_t maxHeaderFields = 100;
// An answered connection that still sends is read and dropped for this long (or this much)
// before it is closed, so the answer is not lost to a reset.
constexpr std::chrono::seconds drainTime{1};
constexpr size_t drainBytes = 1024 * 1024;
// How long a connection idle when the server stops is still read, for a request already sent.
constexpr std::chrono::milliseconds stopGrace{250};
constexpr std::string_view rdmPrefix = "/rdm/";
constexpr std::string_view continueAnswer = "HTTP/1.1 100 Continue\r\n\r\n";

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

std::string_view view(boost::beast::string_view text)
{
    return {text.data(), text.size()};
}

std::vector<std::string_view> fieldValues(const http::request<http::string_body> &request,
                                          http::field field)
{
    std::vector<std::string_view> values;
    const auto range = request.equal_range(field);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(view(it->value()));
    return values;
}

// The head of a kept-alive answer with a JSON body, as the I/O side's writer makes it, written
// into head (room for any status and length); its size.
constexpr size_t answerHeadRoom = 256;
size_t writeAnswerHead(char (&head)[answerHeadRoom], int status, size_t bodyBytes, bool gzip)
{
    const auto append = [&](char *at, std::string_view text) {
        return std::copy_n(text.data(), std::min(text.size(), size_t(head + answerHeadRoom - at)), at);
    };
    char *at = append(head, "HTTP/1.1 ");
    at = std::to_chars(at, head + answerHeadRoom, status).ptr;
    at = append(at, " ");
    at = append(at, view(http::obsolete_reason(http::status(status))).substr(0, 64));
    at = append(at, "\r\nContent-Type: application/json; charset=utf-8\r\n");
    if (gzip)
        at = append(at, "Content-Encoding: gzip\r\n");
    at = append(at, "Content-Length: ");
    at = std::to_chars(at, head + answerHeadRoom, bodyBytes).ptr;
    at = append(at, "\r\n\r\n");
    return size_t(at - head);
}

// Sends what the socket takes now without waiting; how much that was.
size_t sendWithoutWaiting(int socket, std::string_view head, std::string_view body)
{
    size_t sent = 0;
    const size_t total = head.size() + body.size();
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        if (sent < head.size())
            parts[count++] = {const_cast<char *>(head.data() + sent), head.size() - sent};
        const size_t bodySent = sent > head.size() ? sent - head.size() : 0;
        parts[count++] = {const_cast<char *>(body.data() + bodySent), body.size() - bodySent};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break; // the rest, if any, goes the usual way
        sent += size_t(n);
    }
    return sent;
}

const ServiceError malformed{ErrorCode::InvalidBody, u"Requisição HTTP malformada ou incompleta."_s, 400};

} // namespace

// The connection's call, as a worker runs it. What the worker reads of it is written before the
// job is handed over (the queue's lock orders the two).
class HttpSession::Call final : public WorkerPool::Job
{
public:
    using Guard = asio::executor_work_guard<asio::any_io_executor>;

    WorkResult work(WorkerDatabase &database) override
    {
        WorkResult result =
            method ? runRemoteCall(*method, name, body, database) : runHealthCheck(database);
        if (gzip) {
            if (auto packed = answer_compression::gzipped(result.body)) {
                result.body = std::move(*packed);
                result.gzip = true;
            }
        }
        return result;
    }
    void deliver(WorkResult &&result) override
    {
        // Taken out first: once the answer is out, the I/O side may hand this job again.
        const std::shared_ptr<HttpSession> self = std::exchange(owner, nullptr);
        const std::optional<Guard> keepRunning = std::exchange(guard, std::nullopt);
        self->deliverFromWorker(std::move(result));
    }

    const RemoteMethod *method = nullptr; // null for /health
    std::string_view name;
    std::string body;
    bool gzip = false; // the client takes a gzip-compressed answer
    std::shared_ptr<HttpSession> owner; // while a worker has it
    // Keeps the I/O threads running until the answer is back, even while stopping.
    std::optional<Guard> guard;
};

HttpSession::HttpSession(Socket socket, ServerContext &context, std::string address, int shard)
    : socket_(std::move(socket)),
      executor_(socket_.get_executor()),
      descriptor_(socket_.native_handle()),
      context_(context),
      address_(std::move(address)),
      shard_(shard),
      timer_(executor_),
      buffer_(headLimit + readChunk)
{
}

HttpSession::~HttpSession()
{
    context_.registry.markBusy(&idleMark_, shard_);
    context_.registry.release(address_);
}

bool HttpSession::callAnswered() const
{
    return handoff_.load(std::memory_order_acquire) == Answered;
}

void HttpSession::start()
{
    asio::dispatch(executor_, [self = shared_from_this()] { self->waitForRequest(); });
}

void HttpSession::closeIfIdle()
{
    asio::post(executor_, [self = shared_from_this()] {
        if (self->phase_ == Phase::Working && self->direct_) {
            if (!self->answered())
                return; // still at the worker: once it has answered, the connection goes on
            self->finishAnswered();
        }
        if (self->phase_ != Phase::Idle)
            return;
        if (!self->context_.stopping)
            return self->close(); // making room for a new connection
        // Stopping: a client that was just told the connection stays may be sending its next
        // request now. What arrives within the grace is answered (with Connection: close);
        // then the connection ends without a reset.
        self->stopGrace_ = true;
        self->arm(Clock::now() + stopGrace);
    });
}

// One timer per connection, moved rarely: a later deadline only updates deadline_, and the wait
// under way, when it ends, waits on to it. Only an earlier one restarts the wait.
void HttpSession::arm(Clock::time_point deadline)
{
    deadline_ = deadline;
    if (waiting_ && timer_.expiry() <= deadline)
        return;
    wait();
}

void HttpSession::disarm()
{
    deadline_ = Clock::time_point::max();
}

void HttpSession::wait()
{
    waiting_ = true;
    timer_.expires_at(deadline_);
    const unsigned generation = ++timerGeneration_;
    timer_.async_wait([self = shared_from_this(), generation](error_code error) {
        if (error || generation != self->timerGeneration_)
            return; // replaced by an earlier deadline, or the connection closed
        self->waiting_ = false;
        if (self->deadline_ == Clock::time_point::max() || self->phase_ == Phase::Closed)
            return;
        if (Clock::now() < self->deadline_)
            return self->wait();
        self->onDeadline();
    });
}

void HttpSession::waitForRequest(Clock::time_point idleSince)
{
    parser_.emplace();
    parser_->header_limit(std::uint32_t(headLimit));
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max()); // checked against maxBodyBytes once the head is read
    headChecked_ = false;
    continueSent_ = false;
    timedOut_ = false;
    headRequest_ = false;
    call_ = nullptr;
    method_ = "-";
    const Clock::time_point now = Clock::now();
    if (buffer_.size() > 0) { // the next request was sent with the last one, or under it
        context_.registry.markBusy(&idleMark_, shard_);
        phase_ = Phase::Reading;
        requestStart_ = nextStart_.value_or(now);
        nextStart_.reset();
        arm(requestStart_ + context_.limits.readTimeout);
        return process();
    }
    // Marked at the hand-over, for an answer the worker was to send: when it was posted back
    // instead, the mark would never say idle.
    if (idleMark_ && markedAfterCall_ && !callAnswered())
        context_.registry.markBusy(&idleMark_, shard_);
    if (!idleMark_)
        markedAfterCall_ = false;
    if (context_.stopping ||
        (!idleMark_ && !context_.registry.markIdle(weak_from_this(), &idleMark_, shard_))) {
        // Told to keep the connection before the stop: the same grace as in closeIfIdle.
        phase_ = Phase::Idle;
        stopGrace_ = true;
        arm(now + stopGrace);
        return read();
    }
    phase_ = Phase::Idle;
    arm(idleSince + (fresh_ ? std::chrono::duration_cast<std::chrono::milliseconds>(context_.limits.readTimeout)
                            : std::chrono::duration_cast<std::chrono::milliseconds>(context_.limits.keepAlive)));
    read();
}

// At most one read at a time: the buffer it was given must not move under it.
void HttpSession::read()
{
    if (readPending_)
        return;
    readPending_ = true;
    if (readEnded_) {
        return asio::post(executor_, [self = shared_from_this(), error = *readEnded_] {
            self->onRead(error, 0);
        });
    }
    const size_t room = std::min(readChunk, buffer_.max_size() - buffer_.size());
    socket_.async_read_some(buffer_.prepare(room),
                            [self = shared_from_this()](error_code error, size_t bytes) {
                                self->onRead(error, bytes);
                            });
}

void HttpSession::onRead(error_code error, size_t bytes)
{
    readPending_ = false;
    if (phase_ == Phase::Closed || phase_ == Phase::Draining)
        return;
    if (phase_ == Phase::Working || phase_ == Phase::Writing) {
        // The read kept under an answer: what came belongs to the next request, taken up once
        // the answer is out. An error (the client sends no more) is kept for the next read.
        if (error)
            readEnded_ = error;
        else if (bytes > 0) {
            buffer_.commit(bytes);
            if (!nextStart_)
                nextStart_ = Clock::now();
            context_.registry.markBusy(&idleMark_, shard_);
        }
        if (phase_ == Phase::Working && direct_ && answered())
            finishAnswered();
        return;
    }
    if (error) {
        if (timedOut_ && phase_ == Phase::Reading)
            return replyError({ErrorCode::TimedOut,
                               u"A requisição não chegou inteira em %1 ms."_s.arg(
                                   context_.limits.readTimeout.count()),
                               408},
                              true, true);
        // The client went away or said it sends no more: what it left unfinished is answered,
        // as it may still read.
        if (error == asio::error::eof && phase_ == Phase::Reading)
            return replyError(malformed, true);
        return close();
    }
    buffer_.commit(bytes);
    if (phase_ == Phase::Idle) {
        context_.registry.markBusy(&idleMark_, shard_);
        phase_ = Phase::Reading;
        requestStart_ = Clock::now();
        arm(requestStart_ + context_.limits.readTimeout);
    }
    process();
}

void HttpSession::process()
{
    for (;;) {
        if (parser_->is_header_done() && !headChecked_) {
            headChecked_ = true;
            if (!checkHead())
                return;
        }
        if (parser_->is_done())
            return dispatch();
        if (buffer_.size() == 0) {
            if (parser_->is_header_done() && !continueSent_ && boost::beast::iequals(parser_->get()[http::field::expect], "100-continue"))
                return continueBody();
            return read();
        }
        if (!parser_->is_header_done()) {
            const auto data = buffer_.data();
            switch (screenHead({static_cast<const char *>(data.data()), data.size()})) {
            case HeadScreen::Fine:
                break;
            case HeadScreen::Malformed:
                return replyError(malformed, true, true);
            case HeadScreen::RequestLineTooLong:
                return replyError({ErrorCode::InvalidBody, u"O endereço da requisição é longo demais."_s, 414},
                                  true, true);
            }
            // The parser gets the head whole, so that the buffer holds all of it for the look
            // above (given a part, the parser would take the request line and keep it).
            const std::string_view received(static_cast<const char *>(data.data()), data.size());
            if (received.find("\r\n\r\n") == std::string_view::npos) {
                if (received.size() >= headLimit)
                    return replyError({ErrorCode::InvalidBody,
                                       u"O cabeçalho da requisição passa de %1 bytes."_s.arg(headLimit), 431},
                                      true, true);
                return read();
            }
        }
        boost::beast::error_code error;
        const size_t used = parser_->put(buffer_.data(), error);
        buffer_.consume(used);
        if (error == http::error::need_more) {
            if (!parser_->is_header_done() && buffer_.size() >= headLimit)
                return replyError({ErrorCode::InvalidBody,
                                   u"O cabeçalho da requisição passa de %1 bytes."_s.arg(headLimit), 431},
                                  true, true);
            if (used == 0)
                return read();
            continue;
        }
        if (error == http::error::header_limit)
            return replyError({ErrorCode::InvalidBody,
                               u"O cabeçalho da requisição passa de %1 bytes."_s.arg(headLimit), 431},
                              true, true);
        if (error) {
            return replyError(malformed, true, true);
        }
    }
}

bool HttpSession::checkHead()
{
    const auto &request = parser_->get();
    const bool announcesBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;
    const auto refuse = [&](const ServiceError &error) {
        replyError(error, announcesBody, announcesBody); // an unread body ends the connection
        return false;
    };
    if (request.version() != 10 && request.version() != 11) {
        replyError(malformed, true, true);
        return false;
    }
    http11_ = request.version() == 11;
    keepAlive_ = request.keep_alive();
    const std::string_view target = view(request.target());
    if (!target.starts_with('/') ||
        size_t(std::distance(request.begin(), request.end())) > maxHeaderFields) {
        replyError(malformed, true, true);
        return false;
    }
    if (auto wrong = checkHost(fieldValues(request, http::field::host), http11_, context_.accepted)) {
        replyError(*wrong, true, true); // which site the client meant is unknown: no more from it
        return false;
    }
    if (context_.token) {
        const auto authorization = fieldValues(request, http::field::authorization);
        if (authorization.size() != 1 || !context_.token->accepts(authorization.front())) {
            Answer answer{401,
                          errorEnvelope({ErrorCode::Unauthorized,
                                         u"Acesso não autorizado: a requisição não traz o token de "
                                         u"acesso correto."_s,
                                         401}),
                          method_, announcesBody, announcesBody, true, false};
            reply(std::move(answer));
            return false;
        }
    }
    if (auto wrong = checkOrigin(fieldValues(request, http::field::origin), context_.accepted))
        return refuse(*wrong);

    // Routed on the path as sent: no decoding, so one name has one spelling.
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string_view verb = view(request.method_string());
    if (path == "/health") {
        method_ = "health";
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return refuse({ErrorCode::WrongHttpMethod,
                           u"Use GET para consultar /health (veio %1)."_s.arg(shownName(verb)), 405});
        headRequest_ = request.method() == http::verb::head;
        if (announcesBody) { // not read: answered, then the connection ends
            keepAlive_ = false;
            dispatch();
            return false;
        }
        return true;
    }

    const auto unknownPath = [&] {
        return refuse({ErrorCode::UnknownPath,
                       u"Caminho desconhecido: %1. Use POST /rdm/<módulo>/<método> ou GET /health."_s.arg(
                           shownName(path)),
                       404});
    };
    if (!path.starts_with(rdmPrefix))
        return unknownPath();
    const std::string_view rest = path.substr(rdmPrefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size() ||
        rest.find('/', slash + 1) != std::string_view::npos)
        return unknownPath();
    const std::string_view moduleName = rest.substr(0, slash);
    const std::string_view methodName = rest.substr(slash + 1);
    const auto *method = moduleName == context_.moduleName ? context_.methodNamed(methodName) : nullptr;
    if (method)
        method_ = method->first;

    if (request.method() != http::verb::post)
        return refuse({ErrorCode::WrongHttpMethod,
                       u"Use POST para chamar um método remoto (veio %1)."_s.arg(shownName(verb)), 405});
    if (parser_->chunked())
        return refuse({ErrorCode::InvalidBody,
                       u"O corpo da requisição precisa de Content-Length; envio em partes (chunked) "
                       u"não é aceito."_s,
                       411});
    const std::uint64_t length = parser_->content_length().value_or(0);
    if (length > std::uint64_t(context_.limits.maxBodyBytes))
        return refuse({ErrorCode::BodyTooLarge,
                       u"O corpo da requisição tem %1 bytes; o limite é %2."_s.arg(
                           QString::number(length), QString::number(context_.limits.maxBodyBytes)),
                       413});
    if (auto wrong = checkContentType(fieldValues(request, http::field::content_type)))
        return refuse(*wrong);
    if (moduleName != context_.moduleName)
        return refuse({ErrorCode::UnknownModule,
                       u"Módulo remoto desconhecido: %1. Este servidor atende %2."_s.arg(
                           shownName(moduleName), context_.module.name),
                       404});
    if (!method)
        return refuse({ErrorCode::UnknownMethod,
                       u"O módulo %1 não tem o método %2."_s.arg(context_.module.name,
                                                                  shownName(methodName)),
                       404});
    call_ = method->second;
    return true;
}

// The client waits for leave to send its body: it is given, and the body is read here.
void HttpSession::continueBody()
{
    continueSent_ = true;
    asio::async_write(socket_, asio::buffer(continueAnswer.data(), continueAnswer.size()),
                      [self = shared_from_this()](error_code error, size_t) {
                          if (self->phase_ == Phase::Closed)
                              return;
                          if (error)
                              return self->onRead(error, 0);
                          self->read();
                      });
}

void HttpSession::dispatch()
{
    phase_ = Phase::Working;
    if (!job_)
        job_ = std::make_shared<Call>();
    job_->rearm();
    job_->method = call_;
    job_->name = method_;
    job_->gzip = !headRequest_ && answer_compression::acceptsGzip(
                                      fieldValues(parser_->get(), http::field::accept_encoding));
    if (call_)
        job_->body = std::move(parser_->get().body());
    job_->owner = shared_from_this();
    job_->guard.emplace(executor_);
    // A kept-alive HTTP/1.1 answer is sent by the worker itself, without blocking, as it is made:
    // while a call is at a worker nothing else writes to the socket, and it is closed only on
    // this connection's thread once the worker is done with it. Not when the next request is
    // in the buffer already (sent with this one): no read would come to say the answer is out,
    // so the worker hands it back and the next request is taken up once it is written.
    direct_ = http11_ && keepAlive_ && !headRequest_ && !context_.stopping && buffer_.size() == 0;
    handoff_.store(Running, std::memory_order_relaxed);
    nextStart_.reset();
    dispatchedAt_ = Clock::now();
    context_.workers.submit(job_);
    if (!direct_)
        return arm(dispatchedAt_ + context_.limits.requestTimeout);
    // Nothing comes back from the worker: the next request's read is started now, and the
    // connection counts as idle for the registry as soon as the answer is out. The timer ends
    // at the keep-alive time if that is sooner, to find an answered connection idle.
    if (!idleMark_)
        markedAfterCall_ = context_.registry.markIdle(weak_from_this(), &idleMark_, shard_, true);
    arm(dispatchedAt_ + std::min<std::chrono::milliseconds>(context_.limits.requestTimeout,
                                                            context_.limits.keepAlive));
    read();
}

void HttpSession::deliverFromWorker(WorkResult &&result)
{
    std::string unsent;
    size_t sent = 0;
    bool logged = false;
    if (direct_ && !context_.stopping) {
        // Logged before it is sent: a client that reads its answer finds the line written.
        logRequest(result.method, result.status,
                   std::chrono::duration<double, std::milli>(Clock::now() - requestStart_).count());
        logged = true;
        char head[answerHeadRoom];
        const std::string_view headText(
            head, writeAnswerHead(head, result.status, size_t(result.body.size()), result.gzip));
        const std::string_view body(result.body.constData(), size_t(result.body.size()));
        sent = sendWithoutWaiting(descriptor_, headText, body);
        if (sent == headText.size() + body.size()) {
            answeredAt_ = Clock::now();
            if (handoff_.exchange(Answered, std::memory_order_acq_rel) == Waiting)
                asio::post(executor_, [self = shared_from_this()] {
                    if (self->phase_ == Phase::Working && self->answered())
                        self->finishAnswered();
                });
            return;
        }
        if (sent > 0) { // the rest is written by the I/O side
            unsent.assign(headText);
            unsent.append(body);
            unsent.erase(0, sent);
        }
    }
    handoff_.store(HandedBack, std::memory_order_release);
    asio::post(executor_, [self = shared_from_this(), result = std::move(result),
                           unsent = std::move(unsent), sent, logged]() mutable {
        Answer answer{result.status, std::move(result.body), result.method};
        answer.gzip = result.gzip;
        self->delivered(std::move(answer),
                        std::move(unsent), sent, logged);
    });
}

bool HttpSession::answered()
{
    int state = Running;
    if (handoff_.compare_exchange_strong(state, Waiting, std::memory_order_acq_rel))
        return false;
    return state == Answered; // HandedBack or Waiting: the worker's post is on its way
}

void HttpSession::finishAnswered()
{
    releaseCallBody();
    fresh_ = false;
    waitForRequest(answeredAt_);
}

// The worker is done with the request's body: an idle connection keeps none (it may be large).
void HttpSession::releaseCallBody()
{
    if (job_)
        std::string().swap(job_->body);
}

// The call was given up before any worker took it: no worker will touch the job again, and it
// is never handed again (it may still wait in the queue).
void HttpSession::giveUpCall()
{
    job_->owner.reset();
    job_->guard.reset();
    job_.reset();
}

void HttpSession::delivered(Answer answer, std::string unsent, size_t sent, bool logged)
{
    if (phase_ != Phase::Working)
        return;
    releaseCallBody();
    if (sent == 0) {
        if (!keepAlive_)
            answer.closeAfter = true;
        answer.logged = logged;
        return reply(std::move(answer));
    }
    phase_ = Phase::Writing;
    arm(Clock::now() + context_.limits.readTimeout + context_.limits.keepAlive);
    unsent_ = std::move(unsent);
    asio::async_write(socket_, asio::buffer(unsent_), [self = shared_from_this()](error_code error, size_t) {
        self->unsent_.clear();
        self->onWritten(error, false, false);
    });
}

void HttpSession::onDeadline()
{
    switch (phase_) {
    case Phase::Idle:
        if (stopGrace_)
            return drain();
        return close();
    case Phase::Writing:
    case Phase::Draining:
        return close();
    case Phase::Reading:
        timedOut_ = true;
        socket_.cancel(); // the read under way ends, and answers 408
        return;
    case Phase::Working: {
        if (direct_ && answered())
            return finishAnswered(); // idle since the answer: its keep-alive runs from then
        const Clock::time_point limit = dispatchedAt_ + context_.limits.requestTimeout;
        if (Clock::now() < limit)
            return arm(limit);
        if (job_ && job_->abandon()) {
            giveUpCall();
            const QString name = call_ ? call_->name : u"/health"_s;
            return replyError({ErrorCode::TimedOut,
                               u"A chamada %1 esperou mais de %2 ms por um trabalhador livre."_s.arg(
                                   name, QString::number(context_.limits.requestTimeout.count())),
                               504},
                              false);
        }
        return; // a worker runs it; its statement is bounded by the same time
    }
    case Phase::Closed:
        return;
    }
}

void HttpSession::replyError(const ServiceError &error, bool closeAfter, bool bodyUnread)
{
    reply(Answer{error.httpStatus, errorEnvelope(error), method_, closeAfter, bodyUnread, false, false});
}

void HttpSession::reply(Answer answer)
{
    if (context_.stopping || !keepAlive_)
        answer.closeAfter = true;
    phase_ = Phase::Writing;
    response_ = {};
    response_.version(11); // our version, whatever the client's
    response_.result(unsigned(answer.status));
    response_.set(http::field::content_type, "application/json; charset=utf-8");
    if (answer.gzip)
        response_.set(http::field::content_encoding, "gzip");
    if (answer.askForToken)
        response_.set(http::field::www_authenticate, "Bearer");
    if (answer.retryAfter)
        response_.set(http::field::retry_after, "1");
    // HTTP/1.1 keeps a connection unless told; an HTTP/1.0 client is told it stays.
    if (answer.closeAfter)
        response_.set(http::field::connection, "close");
    else if (!http11_)
        response_.set(http::field::connection, "keep-alive");
    response_.body().assign(answer.body.constData(), size_t(answer.body.size()));
    response_.prepare_payload();
    if (headRequest_)
        response_.body().clear(); // Content-Length stays that of the body a GET would get
    if (!answer.logged)
        logRequest(answer.method, answer.status,
                   std::chrono::duration<double, std::milli>(Clock::now() - requestStart_).count());
    arm(Clock::now() + context_.limits.readTimeout + context_.limits.keepAlive);
    http::async_write(socket_, response_,
                      [self = shared_from_this(), closeAfter = answer.closeAfter,
                       unread = answer.bodyUnread](error_code error, size_t) {
                          self->onWritten(error, closeAfter, unread);
                      });
}

void HttpSession::onWritten(error_code error, bool closeAfter, bool)
{
    if (phase_ == Phase::Closed)
        return;
    if (error)
        return close();
    response_ = {};
    if (closeAfter)
        return drain();
    fresh_ = false;
    waitForRequest();
}

// Closing after an answer: no more is written; what the client still sends is dropped for a
// moment, so that its unread input does not turn the close into a reset that loses the answer.
void HttpSession::drain()
{
    phase_ = Phase::Draining;
    error_code ignored;
    if (readPending_)
        socket_.cancel(ignored); // the read kept under the answer: this one reads from now on
    socket_.shutdown(Socket::shutdown_send, ignored);
    buffer_.clear();
    arm(Clock::now() + drainTime);
    struct Reader
    {
        std::shared_ptr<HttpSession> self;
        size_t dropped = 0;
        void operator()(error_code error = {}, size_t bytes = 0)
        {
            dropped += bytes;
            self->buffer_.clear();
            if (error || dropped > drainBytes || self->phase_ != Phase::Draining)
                return self->close();
            auto &socket = self->socket_;
            auto buffers = self->buffer_.prepare(readChunk);
            socket.async_read_some(buffers, std::move(*this));
        }
    };
    Reader{shared_from_this()}();
}

void HttpSession::close()
{
    if (phase_ == Phase::Closed)
        return;
    phase_ = Phase::Closed;
    context_.registry.markBusy(&idleMark_, shard_);
    ++timerGeneration_;
    disarm();
    timer_.cancel();
    error_code ignored;
    socket_.shutdown(Socket::shutdown_both, ignored);
    socket_.close(ignored);
    if (job_ && job_->abandon())
        giveUpCall();
    parser_.reset();
}

void HttpSession::refuse(Socket socket)
{
    struct Refusal
    {
        Socket socket;
        asio::steady_timer timer;
        std::string answer;
        char sink[4096];
    };
    const QByteArray body = errorEnvelope(
        {ErrorCode::Busy,
         u"O servidor está com todas as conexões ocupadas; tente de novo em instantes."_s, 503});
    http::response<http::string_body> response{http::status::service_unavailable, 11};
    response.set(http::field::content_type, "application/json; charset=utf-8");
    response.set(http::field::retry_after, "1");
    response.keep_alive(false);
    response.body().assign(body.constData(), size_t(body.size()));
    response.prepare_payload();
    std::ostringstream bytes;
    bytes << response;
    auto executor = socket.get_executor();
    auto refusal = std::make_shared<Refusal>(
        Refusal{std::move(socket), asio::steady_timer(executor), bytes.str(), {}});
    logRequest("-", 503, 0.0);
    refusal->timer.expires_after(drainTime);
    refusal->timer.async_wait([refusal](error_code) {
        error_code ignored;
        refusal->socket.close(ignored);
    });
    asio::async_write(refusal->socket, asio::buffer(refusal->answer),
                      [refusal](error_code error, size_t) {
                          if (error) {
                              refusal->timer.cancel();
                              return;
                          }
                          error_code ignored;
                          refusal->socket.shutdown(Socket::shutdown_send, ignored);
                          // Drop what the client sends until it closes or the timer ends it.
                          auto drop = std::make_shared<std::function<void(error_code, size_t)>>();
                          *drop = [refusal, drop](error_code readError, size_t) {
                              if (readError) {
                                  refusal->timer.cancel();
                                  *drop = nullptr;
                                  return;
                              }
                              refusal->socket.async_read_some(asio::buffer(refusal->sink), *drop);
                          };
                          refusal->socket.async_read_some(asio::buffer(refusal->sink), *drop);
                      });
}
