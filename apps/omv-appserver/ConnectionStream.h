#pragma once
// One client connection as the HTTP parser reads and writes it. Reading is buffered and bounded
// by the deadline of the request being read, so a request that trickles in, or stops half-way,
// holds its connection thread no longer than the read time-out, however slowly it sends. Writes
// are gathered and sent together (one packet for a small answer) when the answer is complete or
// before the next read.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

class ConnectionStream : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    ConnectionStream(int socket, std::chrono::milliseconds writeTimeout);

    // Waits until the next request starts to arrive; false when the connection closed, the idle
    // time ran out, or giveUp() said to stop waiting (checked a few times a second).
    bool waitForRequest(std::chrono::milliseconds idle, const std::function<bool()> &giveUp);
    // From here on, reads fail once the deadline has passed.
    void beginRequest(Clock::time_point readDeadline);
    bool readDeadlinePassed() const { return deadlinePassed_; }
    bool receivedAnything() const { return requestBytes_ > 0; }
    bool sentAnything() const { return answerBytes_ > 0; }

    bool flush();
    // Ends the connection so that an answer already sent is not lost to a reset when the client
    // is still sending: stop writing, read what is left for a moment, then close.
    void close(bool unreadInput);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return socket_; }

private:
    bool waitReadable(Clock::time_point until) const;
    bool sendAll(const char *data, size_t size);

    int socket_;
    std::chrono::milliseconds writeTimeout_;
    Clock::time_point readDeadline_ = Clock::time_point::max();
    bool deadlinePassed_ = false;
    bool failed_ = false;      // writing failed: the connection is gone
    bool inputClosed_ = false; // reading failed or timed out: no further request is read
    mutable std::string remoteIp_;
    mutable int remotePort_ = -1;
    mutable std::string localIp_;
    mutable int localPort_ = -1;
    size_t requestBytes_ = 0;
    size_t answerBytes_ = 0;
    std::string input_;
    size_t inputPos_ = 0;
    std::string output_;
};
