/*
 * Draws every button image in code on a transparent 16 by 16 pixmap, in whole pixel coordinates.
 * reportGlyph prepares the pixmap and the painter and passes them to paint, which picks the
 * drawing by the enum value and borrows the page and floppy shapes where glyphs share them.
 * disabledGlyph works on a finished pixmap, so a greyed twin needs no drawing of its own.
 */
#include "ReportButtonGlyphs.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

namespace {

constexpr int glyphSize = 16;

// Leaves its grey pen and white brush set on the painter, so a caller sets its own colours again
// before it draws anything else.
void drawPage(QPainter &p, const QRect &r)
{
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void drawFloppy(QPainter &p, const QColor &body)
{
    p.setPen(QColor(32, 32, 32));
    p.setBrush(body);
    // With a one pixel pen the outline adds a pixel to each size: 13 from 1 covers pixels 1 to 14,
    // which leaves a margin of one on each side.
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5); // label
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(4, 9, 7, 5); // shutter
}

void paint(QPainter &p, ReportGlyph glyph)
{
    switch (glyph) {
    case ReportGlyph::Print:
        drawPage(p, QRect(4, 1, 7, 5));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(1, 6, 13, 6);
        drawPage(p, QRect(4, 10, 7, 5));
        p.setPen(QColor(0, 160, 0));
        p.drawPoint(12, 8);
        break;
    case ReportGlyph::Preview:
        drawPage(p, QRect(1, 1, 10, 13));
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRect(5, 5, 6, 6));
        p.drawLine(11, 11, 14, 14);
        break;
    case ReportGlyph::SaveAs:
        drawFloppy(p, QColor(0, 0, 160));
        break;
    case ReportGlyph::ReportEdit: {
        drawPage(p, QRect(1, 1, 10, 13));
        QPainterPath pencil;
        pencil.moveTo(6, 13);
        pencil.lineTo(7, 10);
        pencil.lineTo(14, 3);
        pencil.lineTo(15, 4);
        pencil.lineTo(8, 11);
        pencil.closeSubpath();
        p.setPen(QColor(96, 48, 0));
        p.setBrush(QColor(240, 180, 0));
        p.drawPath(pencil);
        break;
    }
    case ReportGlyph::SaveOptions:
        drawFloppy(p, QColor(0, 128, 0));
        break;
    case ReportGlyph::LoadOptions: {
        p.setPen(QColor(96, 72, 0));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 5, 2);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(8, 12, 8, 6);
        p.drawLine(8, 6, 5, 9);
        p.drawLine(8, 6, 11, 9);
        break;
    }
    case ReportGlyph::Close:
        p.setPen(QPen(QColor(176, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    }
}

} // namespace

QPixmap reportGlyph(ReportGlyph glyph)
{
    QPixmap pixmap(glyphSize, glyphSize);
    // A new pixmap holds undefined pixels until it is filled, and the glyphs do not cover all of
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Without smoothing the thin lines stay sharp on whole pixels at this size.
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint(painter, glyph);
    return pixmap;
}

QPixmap disabledGlyph(const QPixmap &glyph)
{
    // The style's own greying, so disabled buttons look as every other disabled image does.
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, glyph, &option);
}
