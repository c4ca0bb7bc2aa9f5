/*
 * Runs the server binary as a child process and reports its startup as an empty string or a
 * reason. start() launches it, reads the port from its first output line and, unless told to stop
 * there, polls /health until it answers 200 or the deadline passes. The port and the log directory
 * outlive a single run, so restart() reuses the address and the log keeps growing.
 */
#include "AppServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <httplib.h>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

AppServerProcess::AppServerProcess(QString settingsFile, QStringList extraArguments,
                                   QProcessEnvironment environment)
    : settingsFile_(std::move(settingsFile)),
      extraArguments_(std::move(extraArguments)),
      environment_(std::move(environment))
{
}

AppServerProcess::~AppServerProcess()
{
    // stop() asks with SIGTERM first, while destroying a running QProcess would kill it outright.
    if (running())
        stop();
}

QString AppServerProcess::executable()
{
    return QDir(qEnvironmentVariable("OMV_BUILD_DIR")).absoluteFilePath(u"bin/omv-appserver"_s);
}

bool AppServerProcess::running() const
{
    // A process that is still starting counts as running too.
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 AppServerProcess::processId() const
{
    return process_ ? process_->processId() : 0;
}

QString AppServerProcess::standardError() const
{
    QFile log(logDir_.filePath(u"stderr.log"_s));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

QString AppServerProcess::start(Wait wait, std::chrono::milliseconds timeout)
{
    if (running())
        return u"the server is running already"_s;
    if (!QFile::exists(executable()))
        return u"%1 is not built"_s.arg(executable());

    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(environment_);
    // Append keeps the output of earlier runs across a restart.
    process_->setStandardErrorFile(logDir_.filePath(u"stderr.log"_s), QIODevice::Append);
    // A test process that dies (a crash, a sanitizer's abort, a kill) takes its server with it.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // port_ is 0 on the first start, which lets the system choose a free port; later starts ask
    // for the port found then.
    process_->start(executable(), QStringList{u"--config"_s, settingsFile_, u"--listen"_s,
                                              u"127.0.0.1:%1"_s.arg(port_)} +
                                      extraArguments_);
    const QDeadlineTimer deadline(timeout);
    // Ends a live process before reading the log, and quotes only its last 2000 characters.
    const auto failure = [&](const QString &why) -> QString { // a QString, not a builder of temporaries
        if (running()) {
            process_->kill();
            process_->waitForFinished(5000);
        }
        return why + u"; the server wrote: "_s + standardError().right(2000);
    };
    if (!process_->waitForStarted(int(timeout.count())))
        return failure(u"omv-appserver did not start: "_s + process_->errorString());

    // The first line on standard output names the port it listens on.
    static const QRegularExpression listening(u"http://127\\.0\\.0\\.1:(\\d+)"_s);
    QByteArray output;
    while (!output.contains('\n')) {
        // The minimum of 1 ms keeps out negative values, which Qt takes as no time limit. A wait
        // without data is a failure only if the process has ended or time is up.
        if (!process_->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))) &&
            (!running() || deadline.hasExpired()))
            return failure(u"omv-appserver did not start listening"_s);
        output += process_->readAllStandardOutput();
    }
    const auto match = listening.match(QString::fromUtf8(output));
    if (!match.hasMatch())
        return failure(u"unexpected first line from omv-appserver: "_s + QString::fromUtf8(output));
    port_ = match.captured(1).toInt();
    if (wait == Wait::Listening)
        return {};

    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(5));
    // Keeps the latest status or connection error for the timeout message.
    std::string last = "no answer";
    while (!deadline.hasExpired()) {
        if (!running())
            return failure(u"omv-appserver ended before it was healthy"_s);
        const httplib::Result answer = client.Get("/health");
        if (answer && answer->status == 200)
            return {};
        last = answer ? std::to_string(answer->status) + " " + answer->body
                      : httplib::to_string(answer.error());
        QThread::msleep(50);
    }
    return failure(u"/health did not answer 200 in time (last: %1)"_s.arg(QString::fromStdString(last)));
}

int AppServerProcess::stop(std::chrono::milliseconds timeout)
{
    // With nothing running no signal is sent: the result is the earlier exit code, or -1 after a
    // crash or when no process was ever created.
    if (!running())
        return process_ && process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    ::kill(pid_t(process_->processId()), SIGTERM);
    if (!process_->waitForFinished(int(timeout.count()))) {
        process_->kill();
        process_->waitForFinished(5000);
        return -1;
    }
    // An exit code means something only after a normal exit.
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

QString AppServerProcess::restart(Wait wait)
{
    // The result is ignored, so a server that has already ended can be restarted too. start()
    // refuses while one is running, hence the order.
    stop();
    return start(wait);
}
