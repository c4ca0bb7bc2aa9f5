/*
 * Replaces QLabel's size hints and painting so that a long text is cut instead of claiming room.
 * shownText cuts the text to the current width, and both the painting and isElided go through it,
 * so the automatic tooltip agrees with what is drawn.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// Width asked for whatever the text: room for a short count before the layout gives more.
constexpr int MinimumCharacters = 12;

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // Ignored makes the layout disregard the hinted width and give what is available; the height
    // still follows the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int lines = int(text().count(u'\n')) + 1;
    // The first line takes the font height and each further one the line spacing: three lines need
    // height() + 2 * lineSpacing().
    return {fontMetrics().averageCharWidth() * MinimumCharacters + margins.left() + margins.right(),
            fontMetrics().height() + (lines - 1) * fontMetrics().lineSpacing() + margins.top() +
                margins.bottom()};
}

QString ElidedLabel::shownText() const
{
    QStringList lines = text().split(u'\n');
    // Each line is cut by itself, so a long first line leaves a short second one whole.
    for (QString &line : lines)
        line = fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
    return lines.join(u'\n');
}

bool ElidedLabel::isElided() const
{
    return shownText() != text();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    update();
}

bool ElidedLabel::event(QEvent *event)
{
    // The whole text as a tooltip, only when it is cut (a tooltip set by hand wins).
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
