#include "RequestLog.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// One write(2) per line: lines of requests served at the same time never mix, and the workers
// do not queue on a stream lock.
void logRequest(std::string_view method, int status, double milliseconds)
{
    char line[160];
    const int length = std::snprintf(line, sizeof line, "%.*s %d %.2f ms\n", int(method.size()),
                                     method.data(), status, milliseconds);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, line, size_t(std::min<int>(length, int(sizeof line) - 1)));
    }
}
