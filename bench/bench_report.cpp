// One report run of the benchmark, as a process of its own so that its peak memory is its own:
//   bench_report --db FILE --rows N --format pdf|xlsx|csv|html|preview|qpdfwriter|libharu|podofo
//                --out FILE [--chart]
//   bench_report --settings FILE ...   the database of a host settings file instead (a PostgreSQL
//                                      server, say); only the report formats, not the bare loops
// Writes the benchmark's report (orders with their client, N rows of the database) and prints
// "format rows seconds peak_MB pages". qpdfwriter, libharu and podofo are bare loops over the same rows
// with the same page layout, for the choice of the PDF writer.
#include "PdfWriterLoops.h"

#include <reports/BackgroundReportRun.h>
#include <reports/PageStore.h>
#include <reports/PagedReportSink.h>
#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportFileFormat.h>
#include <reports/ReportRunner.h>
#include <general/DatabaseSettings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString statement =
    u"SELECT P.CDFILIAL, P.NRPEDIDO, P.DTPEDIDO, P.DTENTREGA, P.CDCLIENTE, C.NMFANTCLIE, "
    u"P.IDSITATUPED FROM PEDIDO P JOIN CLIENTE C ON C.CDCLIENTE = P.CDCLIENTE "
    u"ORDER BY P.CDFILIAL, P.NRPEDIDO LIMIT :P_LIMITE"_s;

// With --chart: a bar chart of the orders per client (the ten with most, the rest as "Outros")
// and a pie of the order numbers summed per status, gathered from the same rows.
const QByteArray charts = R"json(,
  "charts": [{"type": "bar", "title": "Pedidos por cliente", "category": "NMFANTCLIE", "limit": 10,
              "series": [{"field": "NRPEDIDO", "caption": "Pedidos", "aggregate": "count"}]},
             {"type": "pie", "title": "Por situação", "category": "IDSITATUPED",
              "series": [{"field": "NRPEDIDO", "caption": "Soma"}]}])json";

QByteArray definition(bool withChart)
{
    return QByteArray(R"json({"title": "Pedidos (benchmark)", "queries": [{"sql": ")json") +
           statement.toUtf8() +
           R"json(", "parameters": [{"name": "P_LIMITE", "type": "integer"}]}],
  "columns": [{"field": "CDFILIAL", "caption": "Filial", "width": 14},
              {"field": "NRPEDIDO", "caption": "Pedido", "width": 18, "format": "integer"},
              {"field": "DTPEDIDO", "caption": "Data", "width": 22, "format": "date"},
              {"field": "DTENTREGA", "caption": "Entrega", "width": 22, "format": "date"},
              {"field": "CDCLIENTE", "caption": "Cliente", "width": 20},
              {"field": "NMFANTCLIE", "caption": "Nome", "width": 70},
              {"field": "IDSITATUPED", "caption": "Sit.", "width": 12}],
  "totals": ["NRPEDIDO"])json" + (withChart ? charts : QByteArray()) + "}";
}

double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString db, settings, format, out;
    qint64 rows = 0;
    QStringList args = QApplication::arguments();
    const bool withChart = args.removeAll(u"--chart"_s) > 0;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--db"_s)
            db = args[i + 1];
        else if (args[i] == u"--settings"_s)
            settings = args[i + 1];
        else if (args[i] == u"--rows"_s)
            rows = args[i + 1].toLongLong();
        else if (args[i] == u"--format"_s)
            format = args[i + 1];
        else if (args[i] == u"--out"_s)
            out = args[i + 1];
    }
    if ((db.isEmpty() == settings.isEmpty()) || rows <= 0 || format.isEmpty() || out.isEmpty()) {
        std::fputs("usage: bench_report --db FILE|--settings FILE --rows N --format F --out FILE\n",
                   stderr);
        return 2;
    }
    TConnectionParams database;
    database.databaseName = db;
    if (!settings.isEmpty()) {
        const DatabaseSettingsResult read = readDatabaseSettings(settings);
        if (!read.ok()) {
            std::fprintf(stderr, "%s\n", read.error.message.toUtf8().constData());
            return 2;
        }
        database = read.params;
    }

    QElapsedTimer timer;
    timer.start();
    qint64 written = 0;
    int pages = 0;
    if (format == u"qpdfwriter"_s || format == u"libharu"_s || format == u"podofo"_s) {
        const PdfLoopResult r = format == u"qpdfwriter"_s ? qpdfWriterLoop(database, statement, rows, out)
                                : format == u"libharu"_s  ? libharuLoop(database, statement, rows, out)
                                                          : podofoLoop(database, statement, rows, out);
        if (!r.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", r.error.toUtf8().constData());
            return 1;
        }
        written = r.rows;
        pages = r.pages;
    } else if (format == u"preview"_s) {
        // The preview's path: a worker lays pages out into the page store; the time is until the
        // first page is there.
        const ReportLoadResult loaded = parseReportDefinition(definition(withChart), u"bench"_s);
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", loaded.error.message.toUtf8().constData());
            return 2;
        }
        ReportRunRequest request;
        request.definition = &loaded.definition;
        request.database = database;
        BoundQuery query;
        query.statement = statement;
        query.values.append({u"P_LIMITE"_s, rows});
        request.parameters.queries.append(query);
        PageStore store;
        BackgroundReportRun run(request,
                                std::make_unique<PagedReportSink>(std::make_unique<PageStoreCanvas>(store)));
        run.start();
        while (store.count() < 1)
            QThread::usleep(200);
        pages = store.count();
        written = rows;
        std::printf("%s %lld %.3f %.1f %d\n", "preview-page-1", static_cast<long long>(written),
                    timer.elapsed() / 1000.0, peakMegabytes(), pages);
        run.cancel();
        return 0;
    } else {
        const auto chosen = reportFormatFromName(format);
        if (!chosen) {
            std::fputs("unknown format\n", stderr);
            return 2;
        }
        const ReportLoadResult loaded = parseReportDefinition(definition(withChart), u"bench"_s);
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", loaded.error.message.toUtf8().constData());
            return 2;
        }
        ReportRunRequest request;
        request.definition = &loaded.definition;
        request.database = database;
        request.filterSummary = u"Benchmark · %1 linhas"_s.arg(rows);
        request.target = out;
        BoundQuery query;
        query.statement = statement;
        query.values.append({u"P_LIMITE"_s, rows});
        request.parameters.queries.append(query);
        auto sink = createReportFileSink(*chosen);
        const ReportRunResult result = runReport(request, *sink);
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", result.error.toUtf8().constData());
            return 1;
        }
        written = result.rows;
        pages = result.pages;
    }
    std::printf("%s %lld %.2f %.1f %d\n", format.toUtf8().constData(),
                static_cast<long long>(written), timer.elapsed() / 1000.0, peakMegabytes(), pages);
    return 0;
}
