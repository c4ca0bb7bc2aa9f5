/*
 * Gathers the characters drawn with one font face and turns them into the pieces a PDF needs to
 * embed it. add appends character, glyph and width to three parallel lists, and the position plus
 * one is the code. The other methods read those lists, so they must run after the last add, or
 * name, font file, widths and code maps would not match.
 */
#include "PdfEmbeddedFont.h"

#include "TrueTypeSubset.h"

#include <QCryptographicHash>
#include <set>

namespace {

QByteArray hex4(quint32 value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

} // namespace

quint16 PdfEmbeddedFont::add(char32_t c, quint32 glyph, double width)
{
    // The test comes before the append, so codes stop at 65,535 and still fit two bytes.
    if (chars_.size() >= 0xFFFF)
        return 0;
    chars_.push_back(c);
    glyphs_.push_back(glyph);
    widths_.push_back(width);
    return quint16(chars_.size());
}

QByteArray PdfEmbeddedFont::subsetName() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(face_.name);
    // The set drops repeats and sorts, so neither the order nor the number of uses changes the
    // name.
    for (const quint32 glyph : std::set<quint32>(glyphs_.begin(), glyphs_.end())) {
        const char bytes[4] = {char(glyph >> 24), char(glyph >> 16), char(glyph >> 8), char(glyph)};
        hash.addData(QByteArrayView(bytes, 4));
    }
    const QByteArray digest = hash.result();
    QByteArray tag;
    // quint8 keeps the remainder from going negative: a byte of 200 gives 18, the letter S.
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(digest[i]) % 26);
    return tag + '+' + face_.name;
}

PdfEmbeddedFont::Embedding PdfEmbeddedFont::embedding() const
{
    const TrueTypeSubset cut =
        subsetTrueType(face_.file, std::set<quint32>(glyphs_.begin(), glyphs_.end()));
    Embedding out;
    out.subset = !cut.file.isEmpty();
    out.file = out.subset ? cut.file : face_.file;
    out.codeToGlyph = QByteArray(qsizetype(glyphs_.size() + 1) * 2, '\0'); // code 0: glyph 0
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const quint32 glyph = out.subset ? cut.glyphIds.value(glyphs_[i]) : glyphs_[i];
        // High byte first: glyph 0x0123 for code 2 fills bytes 4 and 5 with 01 and 23.
        out.codeToGlyph[qsizetype(i + 1) * 2] = char((glyph >> 8) & 0xFF);
        out.codeToGlyph[qsizetype(i + 1) * 2 + 1] = char(glyph & 0xFF);
    }
    return out;
}

QByteArray PdfEmbeddedFont::widths() const
{
    // The leading 1 is the first code, as code 0 has no entry in the lists.
    QByteArray out = "[1 [";
    for (const double width : widths_)
        out += QByteArray::number(qRound(width * 100) / 100.0) + ' ';
    out += "]]";
    return out;
}

QByteArray PdfEmbeddedFont::toUnicode() const
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries a block, as the CMap format allows.
    for (size_t start = 0; start < chars_.size(); start += 100) {
        const size_t count = std::min<size_t>(100, chars_.size() - start);
        cmap += QByteArray::number(qulonglong(count)) + " beginbfchar\n";
        for (size_t i = start; i < start + count; ++i) {
            const char32_t c = chars_[i];
            QByteArray units;
            // Past U+FFFF a character takes two units: U+1F600 becomes D83DDE00.
            for (const QChar unit : QString::fromUcs4(&c, 1))
                units += hex4(unit.unicode());
            cmap += '<' + hex4(quint32(i + 1)) + "> <" + units + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}
