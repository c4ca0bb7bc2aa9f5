#pragma once
// Whether the bytes received so far hold a whole HTTP request (line, headers and the body that
// Content-Length announces), so that a worker can take it without waiting on the client. A
// request that will never become whole in a useful way counts as ready too, so that a worker
// answers it at once: headers over the size limit, a body over the limit, a chunked body, an
// "Expect: 100-continue" (the client waits for the server before sending the body).
#include <cstdint>
#include <string_view>

enum class Framing { Incomplete, Ready };

// The request line and headers together may not be longer than this.
inline constexpr std::size_t maxRequestHeaderBytes = 16 * 1024;

Framing requestFraming(std::string_view received, std::uint64_t maxBodyBytes);
