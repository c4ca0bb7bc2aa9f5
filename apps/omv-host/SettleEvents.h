#pragma once
// Runs the event loop until done() holds or the time is up; then once more, so that what the last
// events started (activation, focus) has run too. Returns whether done() holds at the end.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <class Done> bool settleEvents(Done done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QCoreApplication::processEvents();
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return done();
}
