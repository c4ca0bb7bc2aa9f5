#pragma once
// The command line of the batch mode (BatchRun.h), read into what the run does, in its order:
// the saved options set, then every --set, then every --pick, each kind as the command line
// lists them.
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

    // The options, or the reason in Portuguese they are wrong.
    static std::optional<BatchCommandLine> parse(const QStringList &arguments, QString *error);
};
