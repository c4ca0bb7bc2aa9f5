#include "RequestLog.h"

#include <algorithm>
#include <charconv>
#include <unistd.h>

// One write(2) per line: lines of requests served at the same time never mix, and the workers
// do not queue on a stream lock.
// Formatted by hand (to_chars): printf's floating-point path was a visible share of a small
// call's time.
void logRequest(std::string_view method, int status, double milliseconds)
{
    char line[160];
    char *const end = line + sizeof line;
    const size_t nameLength = std::min<size_t>(method.size(), 100);
    char *at = std::copy_n(method.data(), nameLength, line);
    *at++ = ' ';
    at = std::to_chars(at, end, status).ptr;
    *at++ = ' ';
    const auto formatted = std::to_chars(at, end - 4, std::clamp(milliseconds, 0.0, 1e12),
                                         std::chars_format::fixed, 2);
    at = formatted.ec == std::errc() ? formatted.ptr : at;
    at = std::copy_n(" ms\n", 4, at);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size_t(at - line));
}
