#pragma once
// Removes a file that is being built when SIGINT or SIGTERM ends the program, so an interrupted
// build leaves nothing half-made behind; the signal then ends the program as it would have. While
// it lives, the file is removed by the signal handler itself (unlink is safe there). One at a
// time; the previous handlers come back when it is destroyed.
#include <QByteArray>
#include <QString>

class InterruptCleanup
{
public:
    explicit InterruptCleanup(const QString &file);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup &) = delete;
    InterruptCleanup &operator=(const InterruptCleanup &) = delete;

private:
    QByteArray path_; // encoded once: the handler may not allocate
};
