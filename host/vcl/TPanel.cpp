/*
 * Paints a captioned container: the frame QFrame draws, then an outer bevel, an inner one and the
 * centred text. The setters store their values and call update(), which queues a repaint, so
 * paintEvent picks the new state up later. The panel itself takes no keyboard focus.
 */
#include "TPanel.h"

#include <QPainter>

TPanel::TPanel(QWidget *parent) : QFrame(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
}

TPanel::~TPanel() = default;

void TPanel::SetCaption(const QString &caption)
{
    caption_ = caption;
    update();
}

void TPanel::SetBevels(TBevelCut inner, TBevelCut outer)
{
    inner_ = inner;
    outer_ = outer;
    update();
}

namespace {
void drawBevel(QPainter &painter, QRect rect, TBevelCut cut, const QPalette &palette)
{
    if (cut == bvNone || cut == bvSpace)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    // A raised cut is lit at the top left; a cut other than bvRaised that gets this far swaps the
    // colours and looks sunken.
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}
} // namespace

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect rect = this->rect().adjusted(0, 0, -1, -1);
    drawBevel(painter, rect, outer_, palette());
    // bvSpace draws nothing yet still moves the inner bevel in by one pixel; bvNone leaves it
    // where the outer one would be.
    if (outer_ != bvNone)
        rect.adjust(1, 1, -1, -1);
    drawBevel(painter, rect, inner_, palette());
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(this->rect(), Qt::AlignCenter, caption_);
    }
}
