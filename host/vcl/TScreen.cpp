/*
 * Keeps at most one entry of its own on Qt's stack of override cursors: pushed on leaving
 * crDefault, changed in place after that, and popped on return.
 */
#include "TScreen.h"

#include <QCursor>
#include <QGuiApplication>

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    const bool hadOverride = cursor_ != crDefault;
    cursor_ = cursor;
    if (cursor == crDefault) {
        if (hadOverride)
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor shape(cursor == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor);
    if (hadOverride)
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
}
