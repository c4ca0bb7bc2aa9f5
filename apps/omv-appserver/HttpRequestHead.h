#pragma once
// The request line and headers of one HTTP/1.x request, read from the bytes received so far
// without copying them: the views point into those bytes (the path into its own buffer when it
// had to be percent-decoded). Only what the server acts on is kept; other headers are checked
// for form and skipped. Every length is bounded; anything the reader cannot take is malformed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct HttpRequestHead
{
    enum class Status {
        Complete,   // line and headers are whole; headBytes says where the body starts
        Incomplete, // no blank line yet, and still within the size limit
        Malformed,  // not a request this server can read (400)
        UriTooLong, // the request line is over maxRequestLineBytes (414)
    };

    std::string_view method;
    std::string_view path; // the target without its query, percent-decoded
    bool http10 = false;
    bool hasContentLength = false;
    std::uint64_t contentLength = 0;
    bool hasTransferEncoding = false;
    bool hasAuthorization = false;
    std::string_view authorization;
    bool connectionClose = false;     // "Connection: close"
    bool connectionKeepAlive = false; // "Connection: keep-alive" (for HTTP/1.0)
    bool expectContinue = false;      // "Expect: 100-continue"
    std::size_t headBytes = 0;        // the request line, the headers and the blank line

    // Whether the client wants the connection kept open after the answer.
    bool keepAlive() const { return !connectionClose && (!http10 || connectionKeepAlive); }
    // Whether a body follows the head (so that a refusal leaves input unread).
    bool announcesBody() const { return hasTransferEncoding || contentLength > 0; }

    // Reads the head at the start of received. The views stay valid while received and this
    // object are unchanged.
    Status parse(std::string_view received);

    static constexpr std::size_t maxRequestLineBytes = 8 * 1024;
    static constexpr std::size_t maxHeaderCount = 100;

private:
    std::string decodedPath_;
};
