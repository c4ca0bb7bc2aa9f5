#pragma once
// A look at a request head while it is still arriving, so that what can never become a request
// is refused at once instead of at the read time-out: a TLS handshake or an SSH banner (no HTTP
// request line), control bytes, a line feed without its carriage return (the head's end would
// never be found), a request line longer than the limit.
#include <cstddef>
#include <string_view>

enum class HeadScreen { Fine, Malformed, RequestLineTooLong };

inline constexpr size_t maxRequestLineBytes = 8192;

// bytes: what has arrived of the head so far (it may hold the whole head and more).
HeadScreen screenHead(std::string_view bytes);
