#pragma once
// Answers larger than a TCP segment go gzip-compressed to a client that says it takes gzip: a new
// or long idle connection starts with a window of ten segments, so over a slow link a smaller
// answer arrives in fewer round trips (a list of delivery locations shrinks about fourfold).
#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

namespace answer_compression {

// Smaller bodies fit in one segment as they are.
constexpr qsizetype smallestCompressed = 1400;

// Whether the Accept-Encoding values take gzip: "gzip" (or "x-gzip", or "*" when gzip is not
// named) with a weight above zero, in any case (RFC 9110, 12.5.3).
bool acceptsGzip(const std::vector<std::string_view> &acceptEncoding);

// The body in the gzip format, or nothing when it is too small to gain.
std::optional<QByteArray> gzipped(const QByteArray &body);

} // namespace answer_compression
