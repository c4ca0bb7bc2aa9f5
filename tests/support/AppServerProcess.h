#pragma once
// A real omv-appserver for a test: the built binary ($OMV_BUILD_DIR/bin/omv-appserver) run over
// a settings file on a free loopback port.
//
//   AppServerProcess server(settingsFile);
//   const QString whyNot = server.start();      // empty once /health answers 200
//   if (!whyNot.isEmpty()) OMV_SKIP_OR_FAIL(whyNot);   // see ServerRequirement.h
//   ... talk to 127.0.0.1:server.port() ...
//   server.stop();                              // SIGTERM; the exit code
//   server.restart();                           // the same port again
//
// The destructor stops a server still running. Its standard error (one line per request) goes to
// a file, so a test with many requests never fills a pipe; standardError() reads it.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

class QProcess;

class AppServerProcess
{
public:
    enum class Wait { Healthy, Listening };

    // extraArguments go after "--config FILE" ("--workers", "--token-file", ...); the helper
    // adds "--listen 127.0.0.1:PORT" itself.
    explicit AppServerProcess(QString settingsFile, QStringList extraArguments = {},
                              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~AppServerProcess();
    AppServerProcess(const AppServerProcess &) = delete;
    AppServerProcess &operator=(const AppServerProcess &) = delete;

    // Starts it and waits until it listens (and, with Wait::Healthy, until /health answers 200).
    // Empty on success; otherwise the reason, with what the server wrote.
    QString start(Wait wait = Wait::Healthy,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // SIGTERM, and the exit code once it has ended (-1 when it had to be killed or crashed).
    int stop(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // stop() then start() on the same port.
    QString restart(Wait wait = Wait::Healthy);

    bool running() const;
    int port() const { return port_; }
    qint64 processId() const;
    QString standardError() const;

    // The built server binary.
    static QString executable();

private:
    QString settingsFile_;
    QStringList extraArguments_;
    QProcessEnvironment environment_;
    QTemporaryDir logDir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};
