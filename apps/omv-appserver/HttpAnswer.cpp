/*
 * Builds an answer by appending to the caller's string without clearing it, so a reused buffer
 * must be emptied by its owner.
 */
#include "HttpAnswer.h"

#include <charconv>

std::string_view httpReason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Error";
    }
}

namespace {
void appendNumber(std::string &out, unsigned long long value)
{
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room; it writes no
    // terminator, hence the length taken from end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}
} // namespace

void HttpAnswer::appendTo(std::string &out) const
{
    out += "HTTP/1.1 ";
    appendNumber(out, unsigned(status));
    out += ' ';
    out += httpReason(status);
    out += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
    // The size of the body is sent even when withoutBody leaves the body itself out.
    appendNumber(out, body.size());
    // When both flags are set, close wins.
    if (close)
        out += "\r\nConnection: close";
    else if (keepAliveHeader)
        out += "\r\nConnection: keep-alive";
    if (askForToken)
        out += "\r\nWWW-Authenticate: Bearer";
    out += "\r\n\r\n";
    if (!withoutBody)
        out += body;
}
