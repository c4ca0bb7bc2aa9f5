/*
 * Rebuilds a TrueType file around a chosen set of glyphs. The font is split into tables and their
 * sizes checked, the set is widened with the parts of composite glyphs, and then the outlines,
 * offsets and metrics are written anew before the directory and checksums. The kept glyphs sit in
 * an ordered set, so each pass over them yields the same numbering. The byte helpers do not check
 * bounds; sizes are tested before they read. A font that fails a check gives an empty result.
 */
#include "TrueTypeSubset.h"

#include <QMap>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The tables kept, in the order of the directory (sorted by tag, as the format asks).
constexpr const char *keptTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea",
                                      "hmtx", "loca", "maxp", "prep"};

// Big-endian, as the format stores numbers: 01 F4 gives 500. The quint8 casts keep bytes above
// 0x7F from being sign-extended.
quint32 u16(const QByteArray &data, qsizetype at)
{
    return (quint32(quint8(data[at])) << 8) | quint8(data[at + 1]);
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return (u16(data, at) << 16) | u16(data, at + 2);
}

// Overwrites two bytes that must already exist, unlike append32, which grows the array.
void put16(QByteArray &data, qsizetype at, quint32 value)
{
    data[at] = char((value >> 8) & 0xFF);
    data[at + 1] = char(value & 0xFF);
}

void put32(QByteArray &data, qsizetype at, quint32 value)
{
    put16(data, at, value >> 16);
    put16(data, at + 2, value & 0xFFFF);
}

void append32(QByteArray &data, quint32 value)
{
    data.append(char(value >> 24))
        .append(char(value >> 16))
        .append(char(value >> 8))
        .append(char(value));
}

// Adds big-endian 32-bit words, wrapping on overflow, with a short tail filled up by zeros: 00 01
// 02 03 04 gives 0x00010203 + 0x04000000 = 0x04010203. A table therefore sums the same with or
// without its padding.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; i += 4) {
        quint32 word = 0;
        for (qsizetype b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < n ? quint8(data[i + b]) : 0u);
        sum += word;
    }
    return sum;
}

// The font's tables by tag; nullopt when the directory runs past the file.
std::optional<QMap<QByteArray, QByteArray>> readTables(const QByteArray &font)
{
    if (font.size() < 12 || u32(font, 0) != 0x00010000)
        return std::nullopt; // not TrueType outlines (a collection or CFF outlines)
    const quint32 count = u16(font, 4);
    // Each directory entry takes 16 bytes after the 12-byte header, so 9 tables need 156 bytes.
    if (12 + qsizetype(count) * 16 > font.size())
        return std::nullopt;
    QMap<QByteArray, QByteArray> tables;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = 12 + qsizetype(i) * 16;
        const quint32 offset = u32(font, entry + 8);
        const quint32 length = u32(font, entry + 12);
        // Added as qsizetype, since two large 32-bit values could wrap around and pass the test.
        if (qsizetype(offset) + qsizetype(length) > font.size())
            return std::nullopt;
        tables.insert(font.mid(entry, 4), font.mid(offset, length));
    }
    return tables;
}

// Where the glyph index of each component of a composite glyph stands (none for a simple or
// empty glyph); false when the records run past the glyph.
bool componentIndexes(const QByteArray &bytes, std::vector<qsizetype> &at)
{
    at.clear();
    // A glyph starts with a 10-byte header whose first number, the contour count, is negative for
    // a composite.
    if (bytes.size() < 10 || qint16(u16(bytes, 0)) >= 0)
        return true;
    qsizetype p = 10;
    for (;;) {
        if (p + 4 > bytes.size())
            return false;
        const quint32 flags = u16(bytes, p);
        at.push_back(p + 2);
        // Flags 0x0021 mean word arguments and another component to follow, so p moves on by 8.
        p += 4 + ((flags & 0x0001) ? 4 : 2); // word or byte arguments
        if (flags & 0x0008)
            p += 2; // one scale
        else if (flags & 0x0040)
            p += 4; // x and y scales
        else if (flags & 0x0080)
            p += 8; // a 2x2 matrix
        if (!(flags & 0x0020))
            return true; // no more components
    }
}

} // namespace

QRect trueTypeBoundingBox(const QByteArray &font)
{
    const auto tables = readTables(font);
    if (!tables)
        return {};
    const QByteArray head = tables->value("head");
    // The last field read below ends well within these 54 bytes, and a zero at 18, the units per
    // em, would be a division by zero.
    if (head.size() < 54 || u16(head, 18) == 0)
        return {};
    // With 2048 units per em, -512 becomes -250.
    const double scale = 1000.0 / u16(head, 18);
    const auto at = [&](qsizetype offset) { return int(qint16(u16(head, offset)) * scale); };
    // As y points up, top() holds the lowest y and bottom() the highest. QRect's width() and
    // height() add 1 to the difference of the edges.
    return QRect(QPoint(at(36), at(38)), QPoint(at(40), at(42)));
}

TrueTypeSubset subsetTrueType(const QByteArray &font, const std::set<quint32> &wanted)
{
    const auto found = readTables(font);
    if (!found)
        return {};
    const QMap<QByteArray, QByteArray> &tables = *found;
    QByteArray head = tables.value("head");
    QByteArray maxp = tables.value("maxp");
    QByteArray hhea = tables.value("hhea");
    const QByteArray loca = tables.value("loca");
    const QByteArray glyf = tables.value("glyf");
    const QByteArray hmtx = tables.value("hmtx");
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || glyf.isEmpty())
        return {};
    const quint32 glyphCount = u16(maxp, 4);
    const quint32 metrics = u16(hhea, 34);
    const bool longOffsets = u16(head, 50) != 0;
    // loca has one entry more than there are glyphs, since a glyph ends where the next starts.
    // hmtx has 4 bytes for each full entry and 2 for each remaining glyph: 5 glyphs with 3 full
    // entries need 16.
    if (glyphCount == 0 || metrics == 0 || metrics > glyphCount ||
        loca.size() < qsizetype(glyphCount + 1) * (longOffsets ? 4 : 2) ||
        hmtx.size() < qsizetype(metrics) * 4 + qsizetype(glyphCount - metrics) * 2)
        return {};
    const auto glyphStart = [&](quint32 glyph) -> quint32 {
        // Short entries store half the byte offset.
        return longOffsets ? u32(loca, qsizetype(glyph) * 4) : u16(loca, qsizetype(glyph) * 2) * 2;
    };
    const auto glyphBytes = [&](quint32 glyph) -> std::optional<QByteArray> {
        const quint32 start = glyphStart(glyph), end = glyphStart(glyph + 1);
        if (end < start || qsizetype(end) > glyf.size())
            return std::nullopt;
        return glyf.mid(start, end - start);
    };
    // The glyphs to keep: those asked for, glyph 0, and every part of a composite kept.
    std::set<quint32> keep;
    std::vector<quint32> pending{0};
    std::vector<qsizetype> parts;
    for (const quint32 g : wanted) {
        // Ids the font does not have are dropped and get no entry in glyphIds.
        if (g < glyphCount)
            pending.push_back(g);
    }
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        // A glyph already kept is not expanded again, so shared parts cost nothing and composites
        // that refer to each other cannot loop forever.
        if (!keep.insert(g).second)
            continue;
        const auto bytes = glyphBytes(g);
        if (!bytes || !componentIndexes(*bytes, parts))
            return {};
        for (const qsizetype at : parts) {
            const quint32 part = u16(*bytes, at);
            if (part >= glyphCount)
                return {};
            pending.push_back(part);
        }
    }
    TrueTypeSubset subset;
    // Keeping 0, 5 and 9 maps them to 0, 1 and 2.
    for (const quint32 g : keep)
        subset.glyphIds.insert(g, quint32(subset.glyphIds.size()));

    // glyf with the kept glyphs, each on a 4-byte boundary and its parts renumbered; loca with
    // short offsets (half the size) when the glyphs fit in them, as a few hundred do; hmtx with
    // a full entry per glyph.
    QByteArray newGlyf, newHmtx;
    std::vector<quint32> starts;
    for (const quint32 g : keep) {
        starts.push_back(quint32(newGlyf.size()));
        // The loop that filled keep has already read this glyph and its parts, so neither call
        // fails here, and each part has a new id.
        QByteArray bytes = *glyphBytes(g);
        componentIndexes(bytes, parts);
        for (const qsizetype at : parts)
            put16(bytes, at, subset.glyphIds.value(u16(bytes, at)));
        newGlyf += bytes;
        // Padding also keeps the offsets even, which short loca entries need as they store halves.
        while (newGlyf.size() % 4)
            newGlyf += '\0';
        // Glyphs past the full entries share the last advance. With 3 full entries, glyph 7 takes
        // its advance from entry 2 and its side bearing from byte 12 + 4 * 2 = 20.
        const quint32 advance = u16(hmtx, qsizetype(std::min(g, metrics - 1)) * 4);
        const quint32 lsb = g < metrics
                                ? u16(hmtx, qsizetype(g) * 4 + 2)
                                : u16(hmtx, qsizetype(metrics) * 4 + qsizetype(g - metrics) * 2);
        newHmtx.append(char(advance >> 8)).append(char(advance));
        newHmtx.append(char(lsb >> 8)).append(char(lsb));
    }
    // The closing entry marks where the last glyph ends.
    starts.push_back(quint32(newGlyf.size()));
    // 0x1FFFE is twice 0xFFFF, the largest offset a halved 16-bit entry can hold.
    const bool shortLoca = newGlyf.size() <= 0x1FFFE;
    QByteArray newLoca;
    for (const quint32 start : starts) {
        if (shortLoca)
            newLoca.append(char((start / 2) >> 8)).append(char(start / 2));
        else
            append32(newLoca, start);
    }
    const quint32 kept = quint32(keep.size());
    put16(maxp, 4, kept);
    // Matches newHmtx, where each kept glyph has its own advance.
    put16(hhea, 34, kept);

    // Must be zero while the checksums of head and of the whole file are taken.
    put32(head, 8, 0); // checkSumAdjustment, set once the file is whole
    put16(head, 50, shortLoca ? 0 : 1);

    QMap<QByteArray, QByteArray> out;
    for (const char *tag : keptTables) {
        if (tables.contains(tag))
            out.insert(tag, tables.value(tag));
    }
    // These replace the copies just made; cvt, fpgm and prep go through unchanged if the font has
    // them.
    out["glyf"] = newGlyf;
    out["loca"] = newLoca;
    out["hmtx"] = newHmtx;
    out["head"] = head;
    out["maxp"] = maxp;
    out["hhea"] = hhea;

    const quint32 count = quint32(out.size());
    // Values for a reader's binary search of the directory: 9 tables give power 8 and log2 3, so
    // the fields are 128, 3 and 144 - 128 = 16.
    quint32 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    append32(file, 0x00010000);
    file.append(char(count >> 8)).append(char(count));
    file.append(char((power * 16) >> 8)).append(char(power * 16));
    file.append(char(log2 >> 8)).append(char(log2));
    const quint32 rangeShift = count * 16 - power * 16;
    file.append(char(rangeShift >> 8)).append(char(rangeShift));
    // A multiple of 4 for any count, so padding the body also aligns each table within the file.
    quint32 offset = 12 + count * 16;
    qsizetype headAt = -1;
    QByteArray body;
    for (auto it = out.cbegin(); it != out.cend(); ++it) {
        file += it.key();
        append32(file, checksum(it.value()));
        append32(file, offset + quint32(body.size()));
        // The length leaves out the padding, while the next offset includes it.
        append32(file, quint32(it.value().size()));
        if (it.key() == "head")
            headAt = qsizetype(offset) + body.size();
        body += it.value();
        while (body.size() % 4)
            body += '\0';
    }
    file += body;
    // The field was zero when summed, so storing the difference makes the finished file add up to
    // the format's constant; unsigned wrap-around is intended.
    put32(file, headAt + 8, 0xB1B0AFBA - checksum(file));
    subset.file = file;
    return subset;
}
