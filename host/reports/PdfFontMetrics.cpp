/*
 * Loads the fonts and answers how wide a text is and which glyph draws a character. load reads the
 * Liberation faces just for two tables of widths by WinAnsi byte and sets up the list of embedded
 * faces; face fills in the fallback when a lookup reaches it. textWidth takes a character's width
 * from a table if it has a WinAnsi byte and otherwise goes through unicodeGlyph and glyphWidth.
 * load must succeed before widths or glyphs are asked for.
 */
#include "PdfFontMetrics.h"

#include <vcl/Windows1252.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Where Debian's fonts-liberation2, fonts-dejavu-core and fonts-droid-fallback put them.
const QString liberationRegular =
    u"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"_s;
const QString liberationBold = u"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"_s;
const QString dejaVuSans = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s;
const QString droidFallback = u"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"_s;

bool loadFont(const QString &path, QRawFont &font, QByteArray *data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"A fonte '%1' não está instalada (pacote fonts-liberation2, "
                 u"fonts-dejavu-core ou fonts-droid-fallback)."_s.arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // At 1000 pixels to the em an advance comes out directly in the 1/1000 em that PDF widths use.
    font.loadFromData(bytes, 1000, QFont::PreferNoHinting);
    if (!font.isValid()) {
        *error = u"A fonte '%1' não pôde ser lida."_s.arg(path);
        return false;
    }
    // The raw bytes are kept where the font may be embedded; the Liberation faces pass null.
    if (data)
        *data = bytes;
    return true;
}

double advance(const QRawFont &font, quint32 glyph)
{
    const QList<QPointF> advances =
        font.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    return advances.isEmpty() ? 0.0 : advances.first().x();
}

void fillWidths(const QRawFont &font, std::array<double, 256> &widths)
{
    for (int byte = 32; byte < 256; ++byte) {
        const char32_t c = fromWindows1252(static_cast<unsigned char>(byte));
        // Control bytes and bytes without a character keep the width 0 the arrays start with.
        if (byte == 0x7F || c == 0)
            continue;
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
        widths[size_t(byte)] = glyphs.isEmpty() ? 0.0 : advance(font, glyphs.first());
    }
}

} // namespace

bool PdfFontMetrics::load(QString *error)
{
    QRawFont regular, bold;
    // Marked as read because loadFont fills it at once below; face then finds it ready.
    EmbeddedFace dejaVu{"DejaVuSans", dejaVuSans, {}, {}, true};
    if (!loadFont(liberationRegular, regular, nullptr, error) ||
        !loadFont(liberationBold, bold, nullptr, error) ||
        !loadFont(dejaVuSans, dejaVu.font, &dejaVu.file, error))
        return false;
    // Reached once the three required fonts have loaded, so a failed load leaves widths and faces
    // as they were.
    fillWidths(regular, regular_);
    fillWidths(bold, bold_);
    faces_.clear();
    // The order is the order of preference, and the index is the face number that PdfStreamWriter
    // uses for its own lists.
    faces_.push_back(std::move(dejaVu));
    // Chinese, Japanese and Korean where the fallback face is installed; without it those
    // characters draw as DejaVu's missing-glyph box and still copy as themselves.
    faces_.push_back(EmbeddedFace{"DroidSansFallbackFull", droidFallback, {}, {}, false});
    return true;
}

const PdfFontMetrics::EmbeddedFace *PdfFontMetrics::face(size_t index) const
{
    if (index >= faces_.size())
        return nullptr;
    EmbeddedFace &f = faces_[index];
    if (!f.read) {
        // Set before the attempt, so a missing file is tried once and not again for the next
        // character.
        f.read = true;
        QString ignored;
        if (!loadFont(f.path, f.font, &f.file, &ignored))
            f.font = QRawFont();
    }
    return f.font.isValid() ? &f : nullptr;
}

std::optional<unsigned char> PdfFontMetrics::winAnsi(char32_t c)
{
    if (c < 0x20 || c == 0x7F) // control characters are never drawn
        return std::nullopt;
    // Called for every character written: Latin-1's range, where the byte is the character,
    // needs no call into the code page's table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    return windows1252Byte(c);
}

PdfFontMetrics::UnicodeGlyph PdfFontMetrics::unicodeGlyph(char32_t c) const
{
    const QString text = QString::fromUcs4(&c, 1);
    for (size_t index = 0; index < faces_.size(); ++index) {
        const EmbeddedFace *f = face(index);
        if (!f)
            continue;
        const QList<quint32> glyphs = f->font.glyphIndexesForString(text);
        // Glyph 0 is the font's box for a missing character, so it counts as not found and the
        // next face is tried.
        if (!glyphs.isEmpty() && glyphs.first() != 0)
            return {int(index), glyphs.first()};
    }
    return {};
}

double PdfFontMetrics::glyphWidth(UnicodeGlyph glyph) const
{
    const EmbeddedFace *f = glyph.face >= 0 ? face(size_t(glyph.face)) : nullptr;
    return f ? advance(f->font, glyph.glyph) : 0;
}

double PdfFontMetrics::textWidth(QStringView text, bool bold, double size) const
{
    const std::array<double, 256> &widths = bold ? bold_ : regular_;
    double width = 0;
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Which characters are skipped and where a width comes from must match
        // PdfStreamWriter::drawText, or right-aligned text would miss its margin.
        const char16_t unit = units[i];
        // Printable ASCII and Latin-1 are their own WinAnsi bytes: a table lookup.
        if ((unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit <= 0xFF)) {
            width += widths[unit];
            continue;
        }
        if (isControl(unit))
            continue; // not drawn
        char32_t c = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(unit, units[++i]);
        if (const auto byte = winAnsi(c))
            width += widths[*byte];
        else
            width += glyphWidth(unicodeGlyph(c));
    }
    // The sum is in 1/1000 em: two characters of 556 at size 10 give 11.12 points.
    return width * size / 1000.0;
}
