#pragma once
// A connection as the HTTP parser reads and writes it while a worker serves a request. Reads
// take the bytes the gate has received first; should the parser want more, they wait on the
// socket no later than the request's read deadline. Writes are gathered and sent together (one
// packet for a small answer) when the answer is complete or before the next read.
#include "Connection.h"

#include <httplib.h>

#include <chrono>
#include <string>

class ConnectionStream : public httplib::Stream
{
public:
    using Clock = Connection::Clock;

    ConnectionStream(Connection &connection, std::chrono::milliseconds writeTimeout);

    // From here on a new request is read.
    void beginRequest();
    bool readDeadlinePassed() const { return deadlinePassed_; }
    bool inputEnded() const { return inputClosed_; }
    bool receivedAnything() const { return requestBytes_ > 0; }
    bool sentAnything() const { return answerBytes_ > 0; }

    bool flush();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return connection_.socket; }

private:
    bool waitReadable(Clock::time_point until) const;
    bool sendAll(const char *data, size_t size);

    Connection &connection_;
    std::chrono::milliseconds writeTimeout_;
    bool deadlinePassed_ = false;
    bool failed_ = false;      // writing failed: the connection is gone
    bool inputClosed_ = false; // reading failed, ended or timed out: no further request is read
    size_t requestBytes_ = 0;
    size_t answerBytes_ = 0;
    std::string output_;
};
