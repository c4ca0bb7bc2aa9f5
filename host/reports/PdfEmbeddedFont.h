#pragma once
// One face embedded in a PDF as a composite font (Type0, CIDFontType2, two-byte codes): each
// character drawn gets a code of its own, handed out as the pages are written, so the ToUnicode
// map gives every code back as its character even where several characters share a glyph (or
// a face lacks a character and draws its missing-glyph box). At the end the font goes in as the
// subset of the glyphs those codes draw, named with the usual six-letter subset prefix.
#include "PdfFontMetrics.h"
#include "reports_export.h"

#include <QByteArray>
#include <vector>

class OMV_REPORTS_EXPORT PdfEmbeddedFont
{
public:
    explicit PdfEmbeddedFont(const PdfFontMetrics::EmbeddedFace &face) : face_(face) {}

    // The code for a character drawn with a glyph of this face (width in 1/1000 em); 0, the
    // missing glyph, once all 65,535 codes are taken.
    quint16 add(char32_t c, quint32 glyph, double width);
    bool isEmpty() const { return chars_.empty(); }

    // "ABCDEF+Name": the prefix follows from the glyphs drawn, so the same text names the same
    // subset.
    QByteArray subsetName() const;
    // What goes in the PDF: the font file cut to the glyphs drawn (the whole file when it cannot
    // be cut) and the CIDToGIDMap stream, code -> glyph of that file, two bytes each.
    struct Embedding
    {
        QByteArray file;
        QByteArray codeToGlyph;
        bool subset = false;
    };
    Embedding embedding() const;
    // The /W array: the width of every code.
    QByteArray widths() const;
    // The ToUnicode CMap: code -> the character, as UTF-16BE.
    QByteArray toUnicode() const;

    const PdfFontMetrics::EmbeddedFace &face() const { return face_; }

private:
    const PdfFontMetrics::EmbeddedFace &face_;
    // By code - 1.
    std::vector<char32_t> chars_;
    std::vector<quint32> glyphs_;
    std::vector<double> widths_;
};
