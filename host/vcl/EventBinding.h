#pragma once
// The one way an event reaches a handler: every exception that leaves the handler is caught here
// and handed to the application's default handler, so none ever crosses the Qt event loop.
#include "vcl_export.h"

#include <exception>
#include <utility>

OMV_VCL_EXPORT void handleEventException(std::exception_ptr error) noexcept;

// Runs body(); an exception from it goes to TApplication::HandleException. Returns false then.
template<class Body>
bool guardedCall(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        handleEventException(std::current_exception());
        return false;
    }
}

// Fires a VCL event (a std::function that may be empty) through the guard.
template<class Event, class... Args>
bool fireEvent(const Event &event, Args &&...args) noexcept
{
    if (!event)
        return true;
    return guardedCall([&] { event(std::forward<Args>(args)...); });
}
