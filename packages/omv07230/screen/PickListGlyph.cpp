/*
 * Paints the button image in code on a transparent 16 by 16 pixmap, the list first and the hand
 * over its left edge; both states share one set of coordinates and differ only in colours.
 */
#include "PickListGlyph.h"

#include <QPainter>
#include <QPainterPath>

QPixmap pickListGlyph(bool disabled)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = disabled ? QColor(160, 160, 160) : QColor(0, 0, 0);
    const QColor paper = disabled ? QColor(235, 235, 235) : QColor(255, 255, 255);
    const QColor lines = disabled ? QColor(190, 190, 190) : QColor(0, 0, 128);
    // the list
    p.setPen(ink);
    p.setBrush(paper);
    p.drawRect(6, 1, 9, 13);
    p.setPen(lines);
    // Gives three lines, at y = 4, 7 and 10.
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(8, y, 13, y);
    // the pointing hand: a finger towards the list and a fist
    const QColor skin = disabled ? QColor(200, 200, 200) : QColor(255, 204, 153);
    p.setPen(ink);
    p.setBrush(skin);
    p.drawRect(1, 6, 6, 2);  // finger
    p.drawRect(0, 8, 4, 5);  // fist
    return pixmap;
}
