#pragma once
// One client connection, on the I/O threads: it reads requests with the HTTP parser, checks
// them, hands whole calls to a worker and writes the answers. It never runs SQL and never waits:
// while a request is still arriving, or the connection is idle, it holds no worker.
//
// Deadlines: a request must arrive whole within the read time-out from its first byte (408); an
// idle connection is closed after the keep-alive time (the read time-out for a new one); a call
// that no worker takes within the request time-out is answered 504 here. A body announced with
// "Expect: 100-continue" is asked for and read here before a worker is involved.
//
// A kept-alive HTTP/1.1 answer is sent by the worker itself, and the I/O side is not told: it
// keeps a read pending while the call runs, and learns that the answer is out when the next
// request arrives (or its timer ends, or the registry asks). Only other answers, and a worker
// finishing while the I/O side already waits for it, come back to the I/O thread by a post.
#include "ConnectionRegistry.h"
#include "ServerContext.h"
#include "ServiceError.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class HttpSession : public IdleClosable, public std::enable_shared_from_this<HttpSession>
{
public:
    using Socket = boost::asio::ip::tcp::socket;
    using Clock = std::chrono::steady_clock;

    // socket: accepted on its own loop; address: the client's, as the registry counts it;
    // shard: the registry's shard of that loop.
    HttpSession(Socket socket, ServerContext &context, std::string address, int shard);
    ~HttpSession() override;

    void start();
    void closeIfIdle() override;
    bool callAnswered() const override;

    // A connection the registry did not take: 503 with Retry-After, then closed.
    static void refuse(Socket socket);

private:
    enum class Phase { Idle, Reading, Working, Writing, Draining, Closed };
    // Between the I/O thread and the worker running the call (handoff_).
    enum Handoff : int {
        Running,    // at the worker
        Answered,   // sent whole by the worker; the I/O side is told nothing
        HandedBack, // the worker posts the answer to the I/O thread
        Waiting,    // the I/O side waits to hear: the worker posts when it is done
    };
    class Call;

    struct Answer
    {
        int status = 200;
        QByteArray body;
        std::string_view method = "-";
        bool closeAfter = false;  // the connection ends once it is written
        bool bodyUnread = false;  // input was left unread: drain before closing
        bool askForToken = false;
        bool retryAfter = false;
        bool logged = false;      // its log line is written already
        bool gzip = false;        // the body is gzip-compressed
    };

    void waitForRequest(Clock::time_point idleSince = Clock::now());
    void read();
    void onRead(boost::system::error_code error, size_t bytes);
    void process();
    // False when the head was refused (the answer is on its way).
    bool checkHead();
    void continueBody();
    void dispatch();
    // On the worker thread, with the call's result.
    void deliverFromWorker(WorkResult &&result);
    // Whether the worker has sent the answer; when not, it is asked to post once it has.
    bool answered();
    // The answer the worker sent is out: on to the next request.
    void finishAnswered();
    void giveUpCall();
    void releaseCallBody();
    void delivered(Answer answer, std::string bytes, size_t sent, bool logged);
    void reply(Answer answer);
    void replyError(const ServiceError &error, bool closeAfter, bool bodyUnread = false);
    void onWritten(boost::system::error_code error, bool closeAfter, bool bodyUnread);
    void drain();
    void close();
    void arm(Clock::time_point deadline);
    void disarm();
    void wait();
    void onDeadline();

    Socket socket_;
    const boost::asio::any_io_executor executor_;
    const int descriptor_; // the socket's, for the worker's write
    ServerContext &context_;
    std::string address_;
    int shard_;
    boost::asio::steady_timer timer_;
    unsigned timerGeneration_ = 0;
    Clock::time_point deadline_ = Clock::time_point::max();
    bool waiting_ = false;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    boost::beast::http::response<boost::beast::http::string_body> response_;
    Phase phase_ = Phase::Idle;
    bool fresh_ = true;             // no request served yet
    bool headChecked_ = false;      // the head of the request being read has been checked
    bool timedOut_ = false;         // the read was cut by the deadline
    bool continueSent_ = false;
    bool keepAlive_ = true;
    bool stopGrace_ = false;        // the server stops: idle, it is read a last moment, then closed
    bool http11_ = true;
    bool headRequest_ = false;
    std::string_view method_ = "-"; // for the log: a name of ours, never the client's text
    const RemoteMethod *call_ = nullptr; // the method a POST names; null for /health
    Clock::time_point requestStart_;
    std::optional<Clock::time_point> nextStart_; // the next request's first byte, read under a call
    Clock::time_point dispatchedAt_;
    Clock::time_point answeredAt_; // written by the worker before handoff_ says Answered
    std::atomic<int> handoff_{Answered};
    bool direct_ = false;      // the worker sends this call's answer itself
    bool readPending_ = false; // a read is under way (its buffer is prepared: no other may be)
    // How a read under a call ended (the client sends no more): the next read ends the same way,
    // as the socket, once it has said so, does not wake an edge-triggered wait again.
    std::optional<boost::system::error_code> readEnded_;
    bool markedAfterCall_ = false; // idleMark_ was set at the hand-over, idle once answered
    std::shared_ptr<Call> job_; // handed again for each request; replaced once given up
    std::string unsent_; // what the socket did not take of an answer a worker sent
    std::optional<ConnectionRegistry::IdleMark> idleMark_;
};
