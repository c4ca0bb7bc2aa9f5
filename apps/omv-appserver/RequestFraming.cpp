/*
 * Decides from the raw bytes whether a request can be handed on or more input is needed. It finds
 * the end of the headers, scans them line by line for the few that affect the body, and compares
 * the announced length with what has arrived. It keeps no state, so a caller with more bytes
 * passes the whole buffer again. Ready does not mean valid: requests to be refused also end up
 * there.
 */
#include "RequestFraming.h"

#include <algorithm>
#include <string>

namespace {

// ASCII only, as header names are: no call into the locale for every byte.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// prefix is in lower case.
bool startsWithNoCase(std::string_view line, std::string_view prefix)
{
    return line.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), line.begin(),
                      [](char a, char b) { return a == lower(b); });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

Framing requestFraming(std::string_view received, std::uint64_t maxBodyBytes)
{
    constexpr std::size_t maxHeaderBytes = maxRequestHeaderBytes;
    size_t headEnd = received.find("\r\n\r\n");
    size_t separator = 4;
    const size_t bareEnd = received.find("\n\n");
    // A blank line made of bare line feeds ends the headers too; whichever ending comes first
    // counts, and separator remembers its size.
    if (bareEnd != std::string_view::npos && (headEnd == std::string_view::npos || bareEnd < headEnd)) {
        headEnd = bareEnd;
        separator = 2;
    }
    // Without an end of headers, exactly 16384 bytes still wait for more, while one byte beyond
    // makes the request ready.
    if (headEnd == std::string_view::npos)
        return received.size() > maxHeaderBytes ? Framing::Ready : Framing::Incomplete;
    if (headEnd > maxHeaderBytes)
        return Framing::Ready;

    std::uint64_t length = 0;
    std::string_view head = received.substr(0, headEnd);
    while (!head.empty()) {
        const size_t lineEnd = head.find('\n');
        const std::string_view line = head.substr(0, lineEnd);
        head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 1);
        if (startsWithNoCase(line, "transfer-encoding:"))
            return Framing::Ready;
        if (startsWithNoCase(line, "expect:"))
            return Framing::Ready;
        if (startsWithNoCase(line, "content-length:")) {
            const std::string_view value = trimmed(line.substr(15));
            // Nineteen digits always fit in 64 bits, so stoull below cannot overflow or throw.
            if (value.empty() || value.size() > 19 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Framing::Ready; // the parser refuses it
            length = std::stoull(std::string(value));
            if (length > maxBodyBytes)
                return Framing::Ready;
        }
    }
    // With headEnd 100, separator 4 and length 20, the request is whole from 124 bytes on. The
    // subtraction cannot wrap, because the separator was found inside received. Without a
    // Content-Length, length stays 0 and the headers suffice.
    return received.size() - headEnd - separator >= length ? Framing::Ready : Framing::Incomplete;
}
