#pragma once
// A connection as a worker reads and writes it while it serves a request. The request's bytes
// are those the gate has received; should more be needed (a body after "100 Continue"), they
// are waited for on the socket no later than the request's read deadline. The answer is
// gathered in a buffer the worker reuses and sent in one go (one packet for a small answer).
#include "Connection.h"

#include <chrono>
#include <string>

class ConnectionStream
{
public:
    using Clock = Connection::Clock;

    ConnectionStream(Connection &connection, std::chrono::milliseconds writeTimeout,
                     std::string &output);

    Connection &connection() { return connection_; }
    // Waits for more of the request and appends it to the connection's input. False when none
    // came: the read deadline passed (readDeadlinePassed()) or the input ended.
    bool receiveMore();
    bool readDeadlinePassed() const { return deadlinePassed_; }

    // Where the answer is written; flush() sends it.
    std::string &output() { return output_; }
    // False once writing failed: the connection is gone.
    bool flush();

private:
    Connection &connection_;
    std::chrono::milliseconds writeTimeout_;
    std::string &output_;
    bool deadlinePassed_ = false;
    bool failed_ = false;
};
