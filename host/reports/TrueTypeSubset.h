#pragma once
// A TrueType font cut down to the glyphs a document draws, for embedding in a PDF. The glyphs
// kept (those asked for, the parts of the composite ones among them, and glyph 0, the
// missing-character box) are numbered anew from 0 in their old order, and only the tables a PDF
// reader needs to draw them remain (glyf, loca, head, hhea, hmtx, maxp and the hinting programs
// cvt, fpgm and prep that the glyphs' instructions refer to); character maps, names and layout
// tables go, as the PDF maps its codes to glyphs itself.
#include "reports_export.h"

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <set>

struct TrueTypeSubset
{
    QByteArray file;                  // empty when the font cannot be read as TrueType outlines
    QHash<quint32, quint32> glyphIds; // old glyph id -> its id in the subset
};

OMV_REPORTS_EXPORT TrueTypeSubset subsetTrueType(const QByteArray &font,
                                                 const std::set<quint32> &glyphs);

// The font's bounding box from its head table, in 1/1000 em (y up); an empty rect when unreadable.
OMV_REPORTS_EXPORT QRect trueTypeBoundingBox(const QByteArray &font);
