/*
 * Builds a font from families tried in order and a height whose sign picks the unit.
 */
#include "VclFont.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QFont msSansSerif(int height, bool bold)
{
    QFont font;
    font.setFamilies({u"MS Sans Serif"_s, u"Microsoft Sans Serif"_s, u"Liberation Sans"_s,
                      u"DejaVu Sans"_s, u"Sans Serif"_s});
    font.setStyleHint(QFont::SansSerif);
    // -11 gives 11 pixels, 8 gives 8 points; 0 keeps the default font's size.
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPointSize(height);
    font.setBold(bold);
    return font;
}
