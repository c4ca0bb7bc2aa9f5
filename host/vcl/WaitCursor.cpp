/*
 * Swaps the screen cursor for the hourglass and back, with active_ telling the destructor whether
 * there is a cursor to restore.
 */
#include "WaitCursor.h"

#include "TApplication.h"

#include <QGuiApplication>

WaitCursor::WaitCursor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    active_ = true;
    previous_ = Screen().Cursor();
    Screen().SetCursor(crHourGlass);
}

WaitCursor::~WaitCursor()
{
    if (active_)
        Screen().SetCursor(previous_);
}
