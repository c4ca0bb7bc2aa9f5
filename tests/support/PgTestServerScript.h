#pragma once
// scripts/pg-test-server run from a test (OwnPostgresServer, PgBouncerProcess): its exit code and
// output, and the settings its "export NAME=value" lines print, with the shell's quotes taken off.
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct PgTestServerRun
{
    int exitCode = -1;
    QString out;
    QString err;

    // NAME -> value of every "export NAME=value" line whose name starts with prefix.
    QHash<QString, QString> exported(const QString &prefix) const
    {
        static const QRegularExpression line(QStringLiteral("^export ([A-Z_]+)=(.*)$"),
                                             QRegularExpression::MultilineOption);
        QHash<QString, QString> settings;
        for (auto it = line.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).startsWith(prefix))
                continue;
            QString value = m.captured(2);
            if (value.startsWith(u'\'') && value.endsWith(u'\''))
                value = value.mid(1, value.size() - 2);
            settings.insert(m.captured(1), value);
        }
        return settings;
    }
};

// Runs the checkout's scripts/pg-test-server with arguments in environment; a run that does not
// finish within timeoutMs is killed and gets error unfinished.
inline PgTestServerRun runPgTestServer(const QStringList &arguments,
                                       const QProcessEnvironment &environment, int timeoutMs,
                                       const QString &unfinished)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QDir(qEnvironmentVariable("OMV_SOURCE_DIR"))
                      .absoluteFilePath(QStringLiteral("scripts/pg-test-server")),
                  arguments);
    PgTestServerRun result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = unfinished;
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
