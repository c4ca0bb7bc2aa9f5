#pragma once
// Runs the built omv-host ($OMV_BUILD_DIR/bin/omv-host) as a scripted session would, and writes
// the settings files it reads.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct HostRun
{
    int exitCode = -1;
    bool crashed = false;
    QString standardError;
    QString standardOutput;
};

struct HostProcess
{
    static QString buildDir();
    static QString executable(const QString &name = QStringLiteral("omv-host"));
    // QT_QPA_PLATFORM=offscreen unless offscreenByItself: then no platform and no display at all,
    // so that the host has to pick the off-screen platform itself.
    static HostRun run(const QStringList &arguments, bool offscreenByItself = false,
                       const QProcessEnvironment &extra = {});
    // An INI file: "group/key" → value.
    static void writeSettings(const QString &file,
                              const QList<std::pair<QString, QVariant>> &values);
};
