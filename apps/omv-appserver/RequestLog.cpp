/*
 * Formats the whole line in a buffer and writes it with one fwrite, cut to 159 bytes when it is
 * longer.
 */
#include "RequestLog.h"

#include <algorithm>
#include <cstdio>

void logRequest(std::string_view method, int status, double milliseconds)
{
    char line[160];
    const int length = std::snprintf(line, sizeof line, "%.*s %d %.2f ms\n", int(method.size()),
                                     method.data(), status, milliseconds);
    if (length > 0)
        std::fwrite(line, 1, size_t(std::min<int>(length, int(sizeof line) - 1)), stderr);
}
