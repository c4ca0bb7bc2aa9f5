/*
 * Parses a request head from the bytes received so far, always starting from the first one. Until
 * the blank line has come, parse() returns Incomplete and can be called again with more bytes; a
 * broken rule or limit ends it at once. Method, path and authorization are views, not copies, so
 * the received buffer must stay unchanged while they are in use. Once complete, headBytes tells
 * where the body begins.
 */
#include "HttpRequestHead.h"

#include "RequestFraming.h"

#include <algorithm>

namespace {

using Status = HttpRequestHead::Status;

// The characters of a token (a method or a header name).
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

char lower(char c)
{
    // ASCII letters only, whatever the locale.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A header value may hold visible characters, spaces, tabs and bytes of UTF-8; no control byte.
bool isFieldValue(std::string_view value)
{
    return std::none_of(value.begin(), value.end(), [](char c) {
        // char may be signed; without the cast, UTF-8 bytes would be negative and count as control
        // bytes.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    // Returns -1 for what is no hex digit; B and b both give 11.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The next line of text (without its CRLF or LF), or false when no line end is within text.
bool takeLine(std::string_view &text, std::string_view &line)
{
    // On failure text is left as it was; on success it starts just after the line feed.
    const size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    text.remove_prefix(end + 1);
    return true;
}

// Whether a comma-separated header value lists the token (case-insensitive).
bool listsToken(std::string_view value, std::string_view token)
{
    // Goes from comma to comma: in "keep-alive, Close" the second item, trimmed, matches close.
    while (!value.empty()) {
        const size_t comma = value.find(',');
        if (equalsNoCase(trimmed(value.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

HttpRequestHead::Status HttpRequestHead::parse(std::string_view received)
{
    // Saved across the reset so that the string's memory can be used again by the next request.
    std::string decoded = std::move(decodedPath_);
    *this = HttpRequestHead();
    decodedPath_ = std::move(decoded);

    std::string_view rest = received;
    std::string_view line;
    if (!takeLine(rest, line)) {
        if (received.size() > maxRequestLineBytes)
            return Status::UriTooLong;
        return received.size() > maxRequestHeaderBytes ? Status::Malformed : Status::Incomplete;
    }
    if (line.size() > maxRequestLineBytes)
        return Status::UriTooLong;

    // METHOD SP target SP HTTP/1.x
    const size_t firstSpace = line.find(' ');
    const size_t secondSpace = line.find(' ', firstSpace == std::string_view::npos ? 0 : firstSpace + 1);
    // Only the first two spaces split the line. "GET /a b HTTP/1.1" gives the version "b HTTP/1.1"
    // and is refused below.
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
        return Status::Malformed;
    method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    // The target must begin with a slash, so a full URL or a lone asterisk is refused.
    if (!isToken(method) || target.empty() || target.front() != '/' || !isFieldValue(target) ||
        target.find(' ') != std::string_view::npos)
        return Status::Malformed;
    if (version == "HTTP/1.0")
        http10 = true;
    else if (version != "HTTP/1.1")
        return Status::Malformed;

    // The query is cut off before decoding, so an encoded question mark stays part of the path.
    path = target.substr(0, target.find('?'));
    if (path.find('%') != std::string_view::npos) {
        decodedPath_.clear();
        for (size_t i = 0; i < path.size(); ++i) {
            // An escape needs two hex digits: %41 gives 4 * 16 + 1 = 65, the letter A. An
            // incomplete or wrong one, such as %4 at the end or %zz, is kept as it stands.
            const bool escape = path[i] == '%' && i + 2 < path.size();
            const int high = escape ? hexValue(path[i + 1]) : -1;
            const int low = escape ? hexValue(path[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                decodedPath_.push_back(char(high * 16 + low));
                i += 2;
            } else {
                decodedPath_.push_back(path[i]);
            }
        }
        // Set only after the loop, which still reads the undecoded path. From here on path points
        // into this object's own string, not into received.
        path = decodedPath_;
    }

    size_t headerCount = 0;
    for (;;) {
        if (!takeLine(rest, line))
            return received.size() > maxRequestHeaderBytes ? Status::Malformed : Status::Incomplete;
        // Measures the head read so far, so the limit also holds when head and body arrive
        // together, and body bytes do not count.
        if (size_t(rest.data() - received.data()) > maxRequestHeaderBytes)
            return Status::Malformed;
        if (line.empty())
            break;
        if (++headerCount > maxHeaderCount)
            return Status::Malformed;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return Status::Malformed;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Nothing trims the name, so a space before the colon is refused, and so is a continuation
        // line that begins with a space.
        if (!isToken(name) || !isFieldValue(value))
            return Status::Malformed;

        if (equalsNoCase(name, "content-length")) {
            // Nineteen digits always fit in 64 bits, so the sum below cannot overflow.
            if (value.empty() || value.size() > 19 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Status::Malformed;
            std::uint64_t length = 0;
            for (const char c : value)
                length = length * 10 + std::uint64_t(c - '0');
            // Two lengths that differ leave the body's end unknown.
            if (hasContentLength && length != contentLength)
                return Status::Malformed;
            hasContentLength = true;
            contentLength = length;
        } else if (equalsNoCase(name, "transfer-encoding")) {
            // Only its presence is noted; the value is not looked at, and a Content-Length beside
            // it is kept too.
            hasTransferEncoding = true;
        } else if (equalsNoCase(name, "authorization")) {
            if (hasAuthorization)
                return Status::Malformed; // which of the two would count?
            hasAuthorization = true;
            authorization = value;
        } else if (equalsNoCase(name, "connection")) {
            // Adds up over repeated headers, so a later one cannot take back an earlier close;
            // both flags may end up set.
            connectionClose = connectionClose || listsToken(value, "close");
            connectionKeepAlive = connectionKeepAlive || listsToken(value, "keep-alive");
        } else if (equalsNoCase(name, "expect")) {
            expectContinue = equalsNoCase(value, "100-continue");
        }
    }
    // Counts the blank line too, so the body starts at this offset in received.
    headBytes = size_t(rest.data() - received.data());
    return Status::Complete;
}
