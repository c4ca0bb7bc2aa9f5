/*
 * Starts omv-host as a child process with a controlled environment and hands back its exit state
 * and output. Failures to start or finish are recorded as test failures rather than thrown, so a
 * caller still gets a HostRun, with exit code -1 if nothing started. The settings writer prepares
 * the INI files such a run can be pointed at.
 */
#include "HostProcess.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

QString HostProcess::buildDir()
{
    return qEnvironmentVariable("OMV_BUILD_DIR");
}

QString HostProcess::executable(const QString &name)
{
    return QDir(buildDir()).absoluteFilePath(u"bin/"_s + name);
}

HostRun HostProcess::run(const QStringList &arguments, bool offscreenByItself,
                         const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"OMV_CONFIG"_s);
    if (offscreenByItself) {
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
    } else {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }
    // Applied last, so a caller can override the platform or put back a variable removed above.
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable(), arguments);
    HostRun result;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "omv-host did not start: " << process.errorString().toStdString();
        return result;
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the kill to take effect, so that the exit status read below is final.
        process.waitForFinished();
        ADD_FAILURE() << "omv-host did not finish";
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

void HostProcess::writeSettings(const QString &file,
                                const QList<std::pair<QString, QVariant>> &values)
{
    QSettings settings(file, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
    // Forces the write now, so that status() reports a file that could not be written.
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError) << file.toStdString();
}
