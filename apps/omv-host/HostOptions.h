#pragma once
// The command line of omv-host:
//   --config FILE         the host settings file; else $OMV_CONFIG; else the default below
//   --open CODE           opens the package configured under CODE (e.g. OMV07230) at start
//   --dump-controls FILE  writes the open screen's controls as JSON once it is shown, and again
//                         just before the host quits
//   --quit-after-open     quits right after the screen was opened (and dumped)
//   --screenshot FILE     writes a PNG of the open screen once it is shown
//   -h, --help            the usage of both modes, also when batch options are given
// Any batch option (--options, --set, --pick, --report, --save-as, --format: BatchCommandLine.h)
// makes it a batch run. Both modes are one parse (general/CommandLine.h: "--name=value" works as
// well; errors in Portuguese for an unknown or repeated option, a missing value).
// The default settings file is the user's own, $XDG_CONFIG_HOME/omv/omv.ini (~/.config/omv/omv.ini
// when XDG_CONFIG_HOME is not set); while the user has none, the machine's /etc/omv/omv.ini, which
// the installed host package brings.
#include "BatchCommandLine.h"

#include <QString>
#include <QStringList>

struct HostOptions
{
    QString configFile; // as given on the command line; empty: see settingsFile()
    QString openCode;
    QString dumpFile;
    QString screenshotFile;
    bool quitAfterOpen = false;

    // The settings file to read: --config, else $OMV_CONFIG, else the default.
    QString settingsFile() const;
    static QString defaultSettingsFile();
    // The rule of defaultSettingsFile with the machine's file given: the user's file when it
    // exists or systemFile does not, else systemFile.
    static QString defaultSettingsFile(const QString &systemFile);
    static QString systemSettingsFile();
};

struct HostCommandLine
{
    enum class Action { Run, RunBatch, ShowHelp, Fail };
    Action action = Action::Fail;
    HostOptions options;    // for Run
    BatchCommandLine batch; // for RunBatch
    bool batchMode = false; // a batch option was given: a Fail is the batch run's
    QString error;          // for Fail, in Portuguese
    QString helpText;

    // arguments with the program name first, as QCoreApplication::arguments() gives them.
    static HostCommandLine parse(const QStringList &arguments);
    // Both modes, the batch options included.
    static QString usage();
};
