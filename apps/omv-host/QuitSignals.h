#pragma once
// SIGTERM and SIGINT as a request to quit: the signal handler only writes to a pipe (the
// self-pipe pattern), and the event loop then emits received(), where the host closes as a user
// quitting would. One instance at a time; the previous handlers come back when it is destroyed.
#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void received(int signalNumber);

private:
    int fds_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
};
