#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Room for the title bar and borders that the window manager adds around the window: they are
// not known before the window is shown, so a typical frame is assumed.
constexpr QMargins assumedFrame(8, 32, 8, 8);

QScreen *screenOf(const QWidget *window)
{
    if (const QWidget *owner = window->parentWidget())
        return owner->window()->screen();
    if (QScreen *screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

void placeWithinScreen(QWidget *window, QSize wanted)
{
    QScreen *screen = screenOf(window);
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize room = area.size().shrunkBy(assumedFrame);
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);

    // Centred over the window it belongs to (or the screen), then pushed back inside the area.
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QPoint centre =
        owner && owner->isVisible() ? owner->frameGeometry().center() : area.center();
    const QSize outer = size.grownBy(assumedFrame);
    QPoint topLeft(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2);
    topLeft.setX(
        qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() + 1 - outer.width())));
    topLeft.setY(
        qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() + 1 - outer.height())));
    // move() places the frame's corner; the frame is the assumed one until the window is shown.
    window->move(topLeft);
}
