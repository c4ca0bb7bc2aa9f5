#pragma once
// The listening socket: bound to the configured address, it hands every accepted connection
// to a callback until stopped (from any thread).
#include "ListenAddress.h"

#include <functional>

class Listener
{
public:
    Listener();
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // The port listened on (the given one, or the system's pick for 0), or -1 with errno set.
    int bind(const ListenAddress &address);
    // Accepts until stop(); each new socket goes to admit, which owns it from then on.
    void acceptUntilStopped(const std::function<void(int)> &admit);
    void stop();

private:
    int socket_ = -1;
    int wake_ = -1; // eventfd: written by stop()
};
