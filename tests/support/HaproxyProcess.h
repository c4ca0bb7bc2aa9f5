/*
 * Does the whole launch in the constructor: start() finds the program, rewrites the configuration
 * into a temporary folder, spawns the process and waits until the front takes a connection. The
 * first step that fails ends the launch with a text that error() then returns, so a test checks
 * error() before it uses port(). The configuration and the log share that folder, which lives as
 * long as the object.
 */
#pragma once
// A real HAProxy for one test (Debian's, installed by ./omv setup; its path in OMV_HAPROXY, or
// the one the build found, OMV_HAPROXY_PATH):
// a copy of the shipped deploy/haproxy/omv-appserver.cfg with its ports filled in (the front on
// a free loopback port, the servers at the ports given, in order), run in the foreground and
// stopped by the destructor. Its output goes to a file (output()).
#include "FreeLoopbackPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

class HaproxyProcess
{
public:
    explicit HaproxyProcess(const QList<int> &serverPorts) { error_ = start(serverPorts); }
    ~HaproxyProcess()
    {
        // process_ is null when start() gave up before the spawn. SIGTERM comes first, and SIGKILL
        // only after five seconds without an exit.
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(5000)) {
                process_->kill();
                process_->waitForFinished(5000);
            }
        }
    }
    HaproxyProcess(const HaproxyProcess &) = delete;
    HaproxyProcess &operator=(const HaproxyProcess &) = delete;

    // Empty when it runs and accepts connections.
    QString error() const { return error_; }
    int port() const { return port_; }
    QString output() const
    {
        QFile log(dir_.filePath(QStringLiteral("haproxy.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    QString start(const QList<int> &serverPorts)
    {
#ifdef OMV_HAPROXY_PATH
        // The built-in path counts only when OMV_HAPROXY is unset; set but empty, it ends in the
        // error below.
        const QString haproxy = qEnvironmentVariable("OMV_HAPROXY", QStringLiteral(OMV_HAPROXY_PATH));
#else
        const QString haproxy = qEnvironmentVariable("OMV_HAPROXY");
#endif
        if (haproxy.isEmpty() || !QFile::exists(haproxy))
            return QStringLiteral("no haproxy (./omv setup installs it)");
        QFile shipped(QDir(qEnvironmentVariable("OMV_SOURCE_DIR"))
                          .absoluteFilePath(QStringLiteral("deploy/haproxy/omv-appserver.cfg")));
        if (!shipped.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + shipped.fileName();
        QString config = QString::fromUtf8(shipped.readAll());

        port_ = freeLoopbackPort();
        static const QRegularExpression bind(QStringLiteral("bind 127\\.0\\.0\\.1:\\d+"));
        if (!config.contains(bind))
            return QStringLiteral("the shipped configuration binds no loopback port");
        config.replace(bind, QStringLiteral("bind 127.0.0.1:%1").arg(port_));
        static const QRegularExpression server(
            QStringLiteral("(server app(\\d+) 127\\.0\\.0\\.1:)\\d+"));
        qsizetype filled = 0;
        for (qsizetype i = 0; i < serverPorts.size(); ++i) {
            // Servers are numbered from 1: with ports {5001, 5002}, app1 gets 5001 and app2 gets
            // 5002. The space after the number keeps app1 from matching app10.
            const QRegularExpression line(
                QStringLiteral("(server app%1 127\\.0\\.0\\.1:)\\d+").arg(i + 1));
            if (!config.contains(line))
                return QStringLiteral("the shipped configuration has no server app%1").arg(i + 1);
            // For port 5001 the replacement reads \15001. With a single group in the pattern, Qt
            // takes this as group 1 followed by 5001.
            config.replace(line, QStringLiteral("\\1%1").arg(serverPorts.at(i)));
            ++filled;
        }
        // A rewritten line still matches this pattern, so the count covers filled and unfilled
        // servers alike. Three servers and two ports give 3 against 2 and stop here, before
        // HAProxy could send traffic to a port the test did not choose.
        if (config.count(server) != filled)
            return QStringLiteral("the shipped configuration lists other servers");

        const QString file = dir_.filePath(QStringLiteral("haproxy.cfg"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(config.toUtf8()) < 0)
            return QStringLiteral("cannot write ") + file;
        out.close();

        process_ = std::make_unique<QProcess>();
        // HAProxy reports startup errors on stderr, so both channels must share the log for
        // output() to show them.
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setStandardOutputFile(dir_.filePath(QStringLiteral("haproxy.log")));
        // A test process that dies takes its HAProxy with it.
        process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_->start(haproxy, {QStringLiteral("-db"), QStringLiteral("-f"), file});
        if (!process_->waitForStarted(10000))
            return QStringLiteral("haproxy did not start: ") + process_->errorString();
        const QDeadlineTimer deadline(10000);
        // An accepted TCP connection is enough to end the wait; no request is sent, so the servers
        // behind the front need not be up yet.
        while (!deadline.hasExpired()) {
            if (process_->state() == QProcess::NotRunning)
                return QStringLiteral("haproxy ended: ") + output();
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port_));
            if (probe.waitForConnected(200))
                return {};
            QThread::msleep(50);
        }
        return QStringLiteral("haproxy did not listen: ") + output();
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString error_;
};
