#pragma once
// SIGTERM and SIGINT as a request to quit: the signal handler only writes to a pipe (the
// self-pipe pattern), and the event loop then emits received(), where the host closes as a user
// quitting would, or a batch run asks caught() and cancels. One instance at a time; the previous
// handlers come back when it is destroyed.
#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // The last signal received, 0 for none: also while the event loop does not run (a batch run
    // asks it between rows), reading what is waiting in the pipe.
    int caught() const;

signals:
    void received(int signalNumber);

private:
    int fds_[2] = {-1, -1};
    mutable int last_ = 0;
    QSocketNotifier *notifier_ = nullptr;
};
