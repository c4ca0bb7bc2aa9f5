/*
 * Judges the bytes of a request head received so far: first the method, then the request line if
 * it has ended, then each byte for control characters and broken line ends. It keeps no state, so
 * it must be given the head from its first byte each time. Fine means that nothing is wrong yet,
 * not that the head is complete.
 */
#include "HeadScreen.h"

namespace {

// RFC 9110 token characters, of which a method is made.
bool isTokenChar(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return true;
    if (c >= 'A' && c <= 'Z')
        return true;
    if (c >= '0' && c <= '9')
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-':
    case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

constexpr size_t maxMethodBytes = 32;

} // namespace

HeadScreen screenHead(std::string_view bytes)
{
    const size_t headEnd = bytes.find("\r\n\r\n");
    // Keeps the CRLF of the last line and drops the blank line and what follows, since a body may
    // hold any bytes.
    if (headEnd != std::string_view::npos)
        bytes = bytes.substr(0, headEnd + 2);

    // The method, then one space.
    size_t at = 0;
    while (at < bytes.size() && isTokenChar(static_cast<unsigned char>(bytes[at])))
        ++at;
    // The method may still be arriving, or nothing has come yet.
    if (at == bytes.size())
        return at > maxMethodBytes ? HeadScreen::Malformed : HeadScreen::Fine;
    if (at == 0 || at > maxMethodBytes || bytes[at] != ' ')
        return HeadScreen::Malformed;

    size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos && bytes.size() > maxRequestLineBytes)
        return HeadScreen::RequestLineTooLong;
    if (lineEnd != std::string_view::npos) {
        // lineEnd counts the carriage return, hence the extra one: a line of 8192 bytes has its
        // line feed at index 8193.
        if (lineEnd > maxRequestLineBytes + 1)
            return HeadScreen::RequestLineTooLong;
        // "... HTTP/d.d\r": the version closes the request line.
        const std::string_view line = bytes.substr(0, lineEnd);
        constexpr std::string_view version = " HTTP/d.d\r";
        // Room for the method, its space and the ten bytes of version: with GET, at least 3 + 10 +
        // 1 = 14.
        if (line.size() < at + version.size() + 1)
            return HeadScreen::Malformed;
        const std::string_view tail = line.substr(line.size() - version.size());
        for (size_t i = 0; i < version.size(); ++i) {
            const char c = tail[i];
            const bool fits = version[i] == 'd' ? (c >= '0' && c <= '9') : c == version[i];
            if (!fits)
                return HeadScreen::Malformed;
        }
    }

    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            if (i == 0 || bytes[i - 1] != '\r')
                return HeadScreen::Malformed;
        } else if (c == '\r') {
            // A carriage return that is the last byte received may still get its line feed.
            if (i + 1 < bytes.size() && bytes[i + 1] != '\n')
                return HeadScreen::Malformed;
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            return HeadScreen::Malformed;
        }
    }
    return HeadScreen::Fine;
}
