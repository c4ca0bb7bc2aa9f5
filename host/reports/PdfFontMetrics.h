#pragma once
// The fonts the PDF writer uses and what it needs of them. Text is written in the standard
// Helvetica faces with WinAnsi encoding whenever WinAnsi holds the character (no font file in
// the PDF); any other character is drawn with the first embedded face that has it: DejaVu Sans
// (Greek, Cyrillic, symbols), then Droid Sans Fallback (Chinese, Japanese, Korean) where it is
// installed. Helvetica's widths come from Liberation Sans, which has the same metrics.
#include "reports_export.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

// Calls f with each code point of a text, without a copy (surrogate pairs joined).
template<class F>
void forEachCodePoint(QStringView text, F &&f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            f(char32_t(c.unicode()));
        }
    }
}

class OMV_REPORTS_EXPORT PdfFontMetrics
{
public:
    // False with the reason when a font file is missing.
    bool load(QString *error);

    // The WinAnsi byte of a character, or nullopt when WinAnsi has none.
    static std::optional<unsigned char> winAnsi(char32_t c);
    // C0 and C1 control characters and DEL: never drawn, no width.
    static bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
    // Widths in 1/1000 em of the WinAnsi bytes, regular and bold.
    double winAnsiWidth(unsigned char byte, bool bold) const
    {
        return bold ? bold_[byte] : regular_[byte];
    }

    // The width in points of a text at a size, each character in the face that draws it.
    double textWidth(QStringView text, bool bold, double size) const;

    // A font embedded for what WinAnsi lacks. The fallback face (megabytes) is read the first
    // time a character the faces before it lack is looked up, so a report without such
    // characters never reads it; an instance is therefore used by one thread at a time.
    struct EmbeddedFace
    {
        QByteArray name; // its PostScript name
        QString path;
        QRawFont font; // at 1000 pixels: metrics in 1/1000 em; invalid until read
        QByteArray file;
        bool read = false; // reading was tried
    };
    // The face and glyph that draw a character: the first face that has it, else the missing
    // glyph (0) of the first face.
    struct UnicodeGlyph
    {
        int face = 0;
        quint32 glyph = 0;
    };
    UnicodeGlyph unicodeGlyph(char32_t c) const;
    double glyphWidth(UnicodeGlyph glyph) const;
    const std::vector<EmbeddedFace> &embeddedFaces() const { return faces_; }

private:
    std::array<double, 256> regular_{};
    std::array<double, 256> bold_{};
    const EmbeddedFace *face(size_t index) const; // read on first use; null when unreadable
    mutable std::vector<EmbeddedFace> faces_;     // fixed once loaded: references stay valid
};
