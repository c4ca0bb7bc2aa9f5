/*
 * Converts between Unicode and Windows-1252 through one table sorted by code point. byteOf
 * searches it by halves for windows1252Byte and toWindows1252, while fromWindows1252 scans it by
 * byte; codes equal to Latin-1 bypass it. CompareStr compares converted bytes, so two different
 * characters without a form count as equal.
 */
#include "Windows1252.h"

#include <algorithm>
#include <iterator>

namespace {

// Windows-1252 is Latin-1 except in 0x80-0x9F, where it holds these 27 characters (five codes,
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D, are unassigned).
struct Extra
{
    char16_t unicode;
    unsigned char byte;
};
constexpr Extra extras[] = {
    {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F},
    {0x017D, 0x8E}, {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82},
    {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B}, {0x203A, 0x9B},
    {0x20AC, 0x80}, {0x2122, 0x99},
};
// The binary search in byteOf relies on this order; an entry out of place stops the build instead
// of making lookups miss.
static_assert(std::is_sorted(std::begin(extras), std::end(extras),
                             [](const Extra &a, const Extra &b) { return a.unicode < b.unicode; }));

constexpr char unmapped = '?';

// The byte of one code point, or -1 when it has none (a surrogate half never has one).
int byteOf(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return int(u);
    const auto it = std::lower_bound(std::begin(extras), std::end(extras), u,
                                     [](const Extra &e, char32_t v) { return e.unicode < v; });
    // The search stops at the first entry not below u, which may be another character: U+2015
    // stops at U+2018 and gives -1, while U+20AC matches and gives 0x80.
    return it != std::end(extras) && it->unicode == u ? it->byte : -1;
}

} // namespace

std::optional<unsigned char> windows1252Byte(char32_t c)
{
    const int byte = byteOf(c);
    if (byte < 0)
        return std::nullopt;
    return static_cast<unsigned char>(byte);
}

char32_t fromWindows1252(unsigned char byte)
{
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    for (const Extra &e : extras) {
        if (e.byte == byte)
            return e.unicode;
    }
    return 0;
}

QByteArray toWindows1252(const QString &text, bool *ok)
{
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        const int byte = byteOf(u);
        if (byte >= 0) {
            out.append(char(byte));
            continue;
        }
        all = false;
        out.append(unmapped);
        // The text is walked in UTF-16 units: "a", U+1F600, "b" has four and becomes "a?b". An
        // unpaired half gets a '?' of its own.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, one '?'
    }
    if (ok)
        *ok = all;
    return out;
}

int CompareStr(const QString &a, const QString &b)
{
    return toWindows1252(a).compare(toWindows1252(b), Qt::CaseSensitive); // unsigned bytes
}
