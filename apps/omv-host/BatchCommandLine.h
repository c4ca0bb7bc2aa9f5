#pragma once
// The command line of the batch mode (BatchRun.h), read into what the run does, in its order:
// the saved options set, then every --set, then every --pick, each kind as the command line
// lists them. Its options are declared on the host's one command line (HostOptions.h), and read
// from there once it is parsed.
#include <reports/ReportFileFormat.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

struct BatchPick
{
    QString button;   // the screen's search button, e.g. sbtCliente
    QStringList keys; // in the order given, each once
};

class CommandLine;

struct BatchCommandLine
{
    QString config;
    QString open;
    QString options; // empty: none restored
    QList<QPair<QString, QString>> sets;
    QList<BatchPick> picks;
    QString report;
    QString saveAs;
    ReportFileFormat format = ReportFileFormat::Pdf;

    // The batch options; --set and --pick may repeat.
    static void declare(CommandLine &line);
    // True when any batch option is there: the host then runs in batch mode.
    static bool wanted(const CommandLine &line);
    // The options of a parsed line, or the reason in Portuguese they are wrong.
    static std::optional<BatchCommandLine> read(const CommandLine &line, QString *error);
};
