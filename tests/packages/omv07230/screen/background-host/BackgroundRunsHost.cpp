// A second host process for the tests of a background-run history that several hosts share: it
// queues runs of generated rows (CSV) on the history file it is given, over the database it is
// given, and answers commands read from standard input, one a line:
//   submit <rows> <file>   prints "submitted <id>"
//   list                   reads the other hosts' runs, prints "run <id> <state> <local> <error>"
//                          per run, newest first, then "end"
//   quit                   ends the process (so does the end of its input)
#include <reports/BackgroundRuns.h>
#include <reports/ReportDefinitionLoader.h>

#include <QCoreApplication>
#include <iostream>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QByteArray generatedRows(int rows)
{
    return u"{\"title\": \"Gerado %1\", \"queries\": [{\"name\": \"linhas\", \"sql\": \"WITH RECURSIVE "
           u"N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) SELECT I, 'linha ' || I "
           u"AS TEXTO FROM N\"}], \"columns\": [{\"field\": \"I\", \"format\": \"integer\"}, "
           u"{\"field\": \"TEXTO\", \"width\": 60}]}"_s.arg(rows)
        .toUtf8();
}

void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl; // flushed: the test reads it at once
}

void answer(BackgroundRuns &runs, const QString &database, const QString &command)
{
    const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    if (words.at(0) == u"submit"_s && words.size() == 3) {
        const ReportLoadResult loaded = parseReportDefinition(generatedRows(words.at(1).toInt()), u"gerado.json"_s);
        if (!loaded.ok()) {
            say(u"error "_s + loaded.error.message);
            return;
        }
        auto definition = std::make_shared<const ReportDefinition>(loaded.definition);
        ReportRunRequest request;
        request.database.driver = u"QSQLITE"_s;
        request.database.databaseName = database;
        for (const ReportQueryDef &query : definition->queries)
            request.parameters.queries.append({query.statementFor(request.database.driver), {}});
        request.target = words.at(2);
        say(u"submitted %1"_s.arg(runs.submit(std::move(definition), std::move(request), ReportFileFormat::Csv)));
    } else if (words.at(0) == u"list"_s) {
        runs.refresh();
        for (const BackgroundRunInfo &run : runs.runs()) {
            say(u"run %1 %2 %3 %4"_s.arg(run.id)
                    .arg(backgroundRunStateText(run.state).replace(u' ', u'_'))
                    .arg(run.local ? 1 : 0)
                    .arg(run.error));
        }
        say(u"end"_s);
    } else if (words.at(0) == u"quit"_s) {
        QCoreApplication::quit();
    } else {
        say(u"error unknown command"_s);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: omv-test-background-host HISTORY.json DATABASE.sqlite\n";
        return 2;
    }
    BackgroundRuns runs(arguments.at(1));
    const QString database = arguments.at(2);
    // Standard input is read on a thread of its own; each line is handled on the main thread.
    std::thread reader([&app, &runs, database] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString command = QString::fromStdString(line);
            QMetaObject::invokeMethod(&app, [&runs, database, command] { answer(runs, database, command); },
                                      Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    reader.detach();
    say(u"ready"_s);
    return app.exec();
}
