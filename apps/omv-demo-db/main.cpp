// omv-demo-db: builds the demo database (schema and deterministic data) on SQLite or PostgreSQL.

#include "DemoBuildError.h"
#include "DemoDatabaseBuilder.h"
#include "DemoDbOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

// Exits 0 after a build or a request for help, 1 when the build throws DemoBuildError, and 2 for a
// command line that does not parse. The summary goes to standard output, progress and errors to
// standard error, so redirecting one leaves the other readable.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const DemoDbCommandLine command = DemoDbCommandLine::parse(app.arguments());
    switch (command.action) {
    case DemoDbCommandLine::Action::ShowHelp:
        out << DemoDbCommandLine::usage();
        return 0;
    case DemoDbCommandLine::Action::Fail:
        err << u"omv-demo-db: "_s << command.error << u"\n\n"_s << DemoDbCommandLine::usage();
        return 2;
    case DemoDbCommandLine::Action::Build:
        break;
    }

    DemoDatabaseBuilder builder(command.options);
    QElapsedTimer timer;
    timer.start();
    try {
        // Stays default-constructed under the quiet option, and build() is given it either way.
        DemoDatabaseBuilder::ProgressLine progress;
        if (!command.options.quiet) {
            progress = [&err](const QString &line) {
                // Qt::endl flushes the stream, so each line shows while the build is still
                // running.
                err << u"omv-demo-db: "_s << line << Qt::endl;
            };
        }
        const DemoCounts counts = builder.build(progress);

        out << u"Banco de demonstração criado: "_s << builder.targetDescription() << u'\n';
        // Milliseconds become seconds with one decimal: 12345 prints as "12.3 s".
        out << u"Semente "_s << command.options.seed << u", "_s
            << QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) << u" s\n"_s;
        for (const DemoTable table : demoTablesInLoadOrder()) {
            // Padding lines the counts up; a name longer than 18 characters is kept whole and
            // pushes its count to the right.
            out << u"  "_s << demoTableName(table).toString().leftJustified(18) << u' '
                << counts.of(table) << u'\n';
        }
        return 0;
    } catch (const DemoBuildError &error) {
        err << u"omv-demo-db: "_s << error.message() << Qt::endl;
        return 1;
    }
}
