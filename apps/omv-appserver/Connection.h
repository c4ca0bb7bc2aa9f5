#pragma once
// One client connection, handed between the request gate (while a request arrives) and a worker
// (while it is served): its socket and the bytes received that the parser has not read yet.
#include <chrono>
#include <string>
#include <string_view>

struct Connection
{
    using Clock = std::chrono::steady_clock;

    explicit Connection(int socketDescriptor) : socket(socketDescriptor) {}

    int socket = -1;
    std::string input;   // received; unread from inputPos on
    size_t inputPos = 0;
    bool endOfInput = false;              // the client will send no more
    bool draining = false;                // answered and closing: what still comes is dropped
    Clock::time_point readDeadline;       // the request being received must be in by then
    Clock::time_point idleDeadline;       // no request started by then: the connection is closed
    Clock::time_point readyAt;            // when the request had arrived in full

    std::string_view unread() const { return std::string_view(input).substr(inputPos); }
    bool requestStarted() const { return inputPos < input.size(); }
    // Drops what the parser has read.
    void compact()
    {
        input.erase(0, inputPos);
        inputPos = 0;
    }
};
