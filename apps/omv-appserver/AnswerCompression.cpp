/*
 * Decides from the Accept-Encoding values whether a gzip answer is welcome, and packs a body with
 * zlib in one pass. The two public functions share no state and do not call each other, so asking
 * first is up to the caller. Parsing works on views into the header text, without copying it.
 */
#include "AnswerCompression.h"

#include <zlib.h>

#include <boost/beast/core/string.hpp>

#include <charconv>

namespace answer_compression {

namespace {

// Text that is all blanks gives an empty view; without that check, npos would reach substr, which
// throws.
std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The weight of one coding's entry ("gzip;q=0.5"): 1 when none is given, 0 when it is unreadable.
double weightOf(std::string_view parameters)
{
    // The first q parameter decides and others are skipped: "level=1;q=0.5" gives 0.5.
    for (size_t at = 0; at < parameters.size();) {
        const size_t end = std::min(parameters.find(';', at), parameters.size());
        const std::string_view parameter = trimmed(parameters.substr(at, end - at));
        at = end + 1;
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=')
            continue;
        const std::string_view value = trimmed(parameter.substr(2));
        double weight = 0;
        const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), weight);
        // The whole value must be a number, so "0.5x" weighs 0 and counts as a refusal.
        return error == std::errc() && rest == value.data() + value.size() ? weight : 0;
    }
    return 1;
}

} // namespace

bool acceptsGzip(const std::vector<std::string_view> &acceptEncoding)
{
    // Kept apart because a named gzip overrides "*" wherever it stands: "gzip;q=0, *" is refused,
    // "*;q=0.5" alone is taken.
    std::optional<double> named, any;
    for (const std::string_view field : acceptEncoding) {
        for (size_t at = 0; at <= field.size();) {
            const size_t end = std::min(field.find(',', at), field.size());
            const std::string_view entry = field.substr(at, end - at);
            at = end + 1;
            const size_t semicolon = std::min(entry.find(';'), entry.size());
            const std::string_view trimmedCoding = trimmed(entry.substr(0, semicolon));
            const boost::beast::string_view coding(trimmedCoding.data(), trimmedCoding.size());
            // The start is capped at the entry's size: without a semicolon it would lie one past
            // the end, and substr would throw.
            const double weight = weightOf(entry.substr(std::min(semicolon + 1, entry.size())));
            if (boost::beast::iequals(coding, "gzip") || boost::beast::iequals(coding, "x-gzip"))
                named = std::max(named.value_or(0), weight);
            else if (coding == "*")
                any = weight;
        }
    }
    return named ? *named > 0 : any.value_or(0) > 0;
}

std::optional<QByteArray> gzipped(const QByteArray &body)
{
    if (body.size() < smallestCompressed)
        return std::nullopt;
    z_stream stream{};
    // 16 + 15: a gzip header and trailer around a deflate stream with the largest window. Level 1:
    // the answers are JSON, which compresses well even so, and the worker's time stays small.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the worst-case size, so a single Z_FINISH call has room to end the
    // stream.
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype size = qsizetype(stream.total_out);
    deflateEnd(&stream);
    // A result no smaller than the body is dropped too. The stream has already been released,
    // whichever way this goes.
    if (result != Z_STREAM_END || size >= body.size())
        return std::nullopt;
    packed.truncate(size);
    return packed;
}

} // namespace answer_compression
