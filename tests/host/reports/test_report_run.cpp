// A report run end to end over the demo database of each engine: the parameter event once per
// query with the declared types, bound values (date-times included), the read-only connection,
// group bands with their subtotals, the CSV read back by a CSV parser, and no file left behind by
// a cancelled or failed run.
#include "support/ReportRuns.h"

#include <reports/CsvReportSink.h>
#include <reports/ReportQueryParameters.h>
#include <reports/ReportRunner.h>
#include <reports/ReportValueFormat.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/TParams.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// A whole number of rows, any engine.
QByteArray countingTo(int n, const char *extraColumn = "")
{
    return QByteArray(R"({"title": "Contagem", "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < )") +
           QByteArray::number(n) + R"() SELECT I FROM N"}], "columns": [{"field": "I", "format": "integer"})" +
           extraColumn + "]}";
}

// The parameter is the engine, so each TEST_P body below runs once for SQLite and once for
// PostgreSQL. The fixture holds no state; every test gets its own db from the macro on its first
// line.
class ReportRun : public ::testing::TestWithParam<Engine>
{
};

} // namespace

TEST_P(ReportRun, RaisesTheParameterEventOncePerQueryWithTheDeclaredTypes)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    Binder binder;
    RecordingSink sink;
    const ReportRunResult result = run(def, db, sink, binder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // An assertion and not an expectation, because the next checks index calls[0] and calls[1].
    ASSERT_EQ(binder.calls.size(), 2);
    // Each entry is the parameter's name, a colon and its field type, in the order declared. The
    // two ends of the period must arrive as date-times and the branch as a string; the second
    // query asks for the branch alone.
    EXPECT_EQ(binder.calls[0], (QStringList{u"P_PERIODODE:%1"_s.arg(ftDateTime),
                                            u"P_PERIODOATE:%1"_s.arg(ftDateTime),
                                            u"P_CDFILIAL:%1"_s.arg(ftString)}));
    EXPECT_EQ(binder.calls[1], QStringList{u"P_CDFILIAL:%1"_s.arg(ftString)});
    EXPECT_EQ(sink.summaryText, filterSummary);
}

TEST_P(ReportRun, GroupsAndTotalsMatchTheDatabase)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    Binder binder;
    RecordingSink sink;
    const ReportRunResult result = run(def, db, sink, binder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    // The same figures straight from the database, per order.
    const QList<QStringList> expected = select(
        db,
        u"SELECT P.NRPEDIDO, COUNT(*), SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO) FROM PEDIDO P "
        u"JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
        u"WHERE P.CDFILIAL = '0002' AND P.DTPEDIDO >= '2022-01-01' AND P.DTPEDIDO < '2031-01-01' "
        u"GROUP BY P.NRPEDIDO ORDER BY P.NRPEDIDO"_s);
    // With no orders the expected list would shrink to the summary line, and the comparison would
    // prove nothing about groups.
    ASSERT_GT(expected.size(), 3) << "the period must hold orders";
    QStringList bands;
    double total = 0;
    qint64 rows = 0;
    for (const QStringList &order : expected) {
        // Rebuilds the order of bands the sink should record. An order 7 with two items worth 30.5
        // together gives "H0 Pedido 7", "D", "D", "F0 Total do pedido 7||||30.50|".
        bands.append(u"H0 Pedido "_s + order[0]);
        for (int i = 0; i < order[1].toInt(); ++i)
            bands.append(u"D"_s);
        bands.append(u"F0 Total do pedido %1||||%2|"_s.arg(order[0]).arg(order[2].toDouble(), 0, 'f', 2));
        // The grand total adds the figures as the database gave them, not the two-decimal texts of
        // the footers, so rounding does not pile up.
        total += order[2].toDouble();
        rows += order[1].toInt();
    }
    bands.append(u"S |||%1|"_s.arg(total, 0, 'f', 2));
    // Works on a copy of the recorded bands. The text of a detail line is cut to a bare "D", so
    // what is compared is how many detail lines there are and where they stand between header and
    // footer.
    QStringList got = sink.bands;
    for (QString &band : got) {
        if (band.startsWith(u"D "_s))
            band = u"D"_s;
    }
    EXPECT_EQ(got, bands);
    // Only detail rows count here: the sum of COUNT(*) over the orders, without headers, footers
    // or the summary.
    EXPECT_EQ(result.rows, rows);
}

TEST_P(ReportRun, DateBoundsKeepTheFirstAndLastDay)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    // The period comes from the data itself, so both of its ends are days that certainly hold an
    // order. The branch must have orders, as MIN and MAX over none are null and leave no date to
    // take.
    const QList<QStringList> days = select(
        db, u"SELECT MIN(DTPEDIDO), MAX(DTPEDIDO) FROM PEDIDO WHERE CDFILIAL = '0002'"_s);
    Binder binder;
    binder.from = reportDateTime(days[0][0])->date();
    // Taking the date drops the time. If the last order is from 18:40 on 31 March, the bound is
    // just 31 March, and a query that stopped at midnight at the start of that day would lose the
    // order.
    binder.to = reportDateTime(days[0][1])->date();
    RecordingSink sink;
    ASSERT_TRUE(run(def, db, sink, binder).ok);
    // filter() keeps the bands that contain the text, here a day written as yyyy-MM-dd, so this
    // relies on the recorded detail lines holding dates in that form.
    const QStringList firstDay = sink.bands.filter(binder.from.toString(Qt::ISODate));
    const QStringList lastDay = sink.bands.filter(binder.to.toString(Qt::ISODate));
    EXPECT_FALSE(firstDay.isEmpty()) << "the orders of the first day are in";
    EXPECT_FALSE(lastDay.isEmpty()) << "the orders of the last day (up to 23:59:59) are in";
}

TEST_P(ReportRun, WritesCsvThatACsvParserReadsBack)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    // The folder and all in it go away when dir leaves scope, so the file must be read back within
    // this test.
    QTemporaryDir dir;
    const QString target = dir.filePath(u"itens.csv"_s);
    Binder binder;
    CsvReportSink sink;
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    QFile raw(target);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The three bytes are read raw, before any CSV parsing, since a parser may swallow the mark
    // unseen.
    EXPECT_TRUE(raw.read(3) == "\xEF\xBB\xBF") << "UTF-8 with BOM";
    const QList<QStringList> rows = readCsv(target);
    // One header line plus one line per data row: 10 rows make 11 lines. It is an assertion
    // because rows[0] and rows[1] are indexed below.
    ASSERT_EQ(rows.size(), result.rows + 1);
    // The group's field leads the row (here the order, which is a column too: its caption).
    EXPECT_EQ(rows[0], (QStringList{u"Pedido"_s, u"Pedido"_s, u"Data"_s, u"Item"_s,
                                    u"Valor do item"_s, u"Texto"_s}));
    // Sorted by order and then by item, so that its first row is the same item as the first data
    // line of the CSV. Only that row is compared.
    const QList<QStringList> first = select(
        db,
        u"SELECT P.NRPEDIDO, P.DTPEDIDO, I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO FROM PEDIDO P "
        u"JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
        u"WHERE P.CDFILIAL = '0002' AND P.DTPEDIDO >= '2022-01-01' ORDER BY P.NRPEDIDO, "
        u"I.NRITEMPEDIDO"_s);
    // The order number stands twice in a line: column 0 is the field of the group, column 1 the
    // report's own column.
    EXPECT_EQ(rows[1][0], first[0][0]);
    EXPECT_EQ(rows[1][1], first[0][0]);
    EXPECT_EQ(rows[1][2], reportDateTime(first[0][1])->toString(u"dd/MM/yyyy"_s));
    EXPECT_EQ(rows[1][4], formatBrazilianNumber(first[0][2].toDouble(), 2, false));
    // The line above compares with the project's own formatter and would pass if both wrote a
    // decimal point; this one pins the comma by itself.
    EXPECT_TRUE(rows[1][4].contains(u','));
    // The value holds a semicolon and a quote. Inside a quoted field the inner quote is doubled,
    // so it stands in the file as "a;b""c" and comes back as one field.
    EXPECT_EQ(rows[1][5], u"a;b\"c"_s) << "quoted as RFC 4180 says";
    EXPECT_EQ(rows[1].size(), 6) << "pure data: no group or total lines";
    // A grand total would be written last, so the last line is checked as well as the first data
    // line.
    EXPECT_EQ(rows.last().size(), 6);
}

TEST_P(ReportRun, TheReportConnectionCannotWrite)
{
    DATABASE_OR_SKIP(GetParam(), db);
    QStringList writes{u"DELETE FROM FILIAL"_s, u"UPDATE FILIAL SET NMFILIAL = 'X'"_s,
                       u"INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('9999', 'X')"_s};
    // SQLite has neither a DELETE inside WITH nor set_config, so these two would fail there for
    // their syntax alone. Both begin like plain queries, so looking at the first word would not
    // tell them from a read.
    if (GetParam() == Engine::Postgres) {
        writes.append(u"WITH D AS (DELETE FROM FILIAL RETURNING CDFILIAL) SELECT CDFILIAL FROM D"_s);
        // Turning the session default back does not lift the transaction already running.
        writes.append(u"SELECT CDFILIAL FROM FILIAL WHERE set_config('default_transaction_read_only', 'off', false) = 'off' AND set_config('transaction_read_only', 'off', true) = 'off'"_s);
    }
    for (const QString &sql : writes) {
        // The statement goes into the JSON unescaped, so no entry of the list may hold a double
        // quote or a backslash.
        QByteArray json = R"({"title": "Escrita", "queries": [{"sql": ")" + sql.toUtf8() +
                          R"("}], "columns": [{"field": "CDFILIAL"}]})";
        const ReportDefinition def = definitionOf(json);
        Binder binder;
        RecordingSink sink;
        const ReportRunResult result = run(def, db, sink, binder);
        EXPECT_FALSE(result.ok) << sql.toStdString();
    }
    // Each write would show here: the DELETE or the INSERT changes the count of 6, and the UPDATE
    // would make the smallest name 'X'.
    EXPECT_EQ(select(db, u"SELECT COUNT(*), MIN(NMFILIAL) FROM FILIAL"_s),
              (QList<QStringList>{{u"6"_s, u"Filial Belo Horizonte"_s}}));
}

TEST_P(ReportRun, ACancelledOrFailedRunLeavesNoFile)
{
    DATABASE_OR_SKIP(GetParam(), db);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"contagem.csv"_s);
    // Lists the folder afresh at each call. Hidden files are included so that a partial file under
    // a dotted name would be seen too.
    const auto leftover = [&] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    };

    Binder binder;
    CsvReportSink cancelled;
    CancelAfterFirstProgress cancel;
    // The 5000 rows are there so that the run is still under way when it first reports progress
    // and gets cancelled.
    const ReportRunResult r1 = run(definitionOf(countingTo(5000)), db, cancelled, binder, target,
                                   &cancel);
    EXPECT_TRUE(r1.cancelled);
    // A cancelled run is not ok either, so a caller has to look at cancelled to tell it from an
    // error.
    EXPECT_FALSE(r1.ok);
    EXPECT_EQ(leftover(), QStringList());

    // An existing file of that name stays as it was.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Sink and cancel object are new for this run, so nothing kept from the first one can decide
    // its outcome.
    CsvReportSink again;
    CancelAfterFirstProgress cancelAgain;
    EXPECT_TRUE(run(definitionOf(countingTo(5000)), db, again, binder, target, &cancelAgain)
                    .cancelled);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();
    // The old file is the only one: the cancelled run left no partial copy beside it.
    EXPECT_EQ(leftover(), QStringList{u"contagem.csv"_s});

    // A column the query does not return fails the run before any row.
    QFile::remove(target);
    // The old file was removed first, so an empty listing afterwards can only mean that the failed
    // run created nothing.
    CsvReportSink failed;
    const ReportRunResult r3 = run(definitionOf(countingTo(10, R"(, {"field": "NOPE"})")), db,
                                   failed, binder, target);
    EXPECT_FALSE(r3.ok);
    EXPECT_TRUE(r3.error.contains(u"NOPE"_s)) << r3.error.toStdString();
    EXPECT_EQ(leftover(), QStringList());

    // Completed, the file is there under its name and nothing else is.
    CsvReportSink done;
    const ReportRunResult r4 = run(definitionOf(countingTo(5000)), db, done, binder, target);
    ASSERT_TRUE(r4.ok) << r4.error.toStdString();
    EXPECT_EQ(r4.rows, 5000);
    EXPECT_EQ(leftover(), QStringList{u"contagem.csv"_s});
    // 5000 rows and the header line.
    EXPECT_EQ(readCsv(target).size(), 5001);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportRun, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST(ReportParameters, ADeclaredParameterLeftWithoutValueIsAnErrorNamingIt)
{
    const ReportDefinition def = definitionOf(itemsByOrder);
    TReportDesignerDialog dialog;
    Binder binder;
    // Leaves the end of the period, P_PERIODOATE, without a value; the definition has none of its
    // own to fall back on, hence the error.
    binder.leaveEndUnset = true;
    binder.attach(dialog);
    // Only the name of a driver is passed, no connection: binding needs no database.
    const ReportParametersResult r = bindReportParameters(def, u"QSQLITE"_s, dialog);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(u"'P_PERIODOATE'"_s)) << r.error.toStdString();
    // The definition has two queries, so a single call shows that the event was not raised for the
    // second.
    EXPECT_EQ(binder.calls.size(), 1) << "the run stops at the first query that cannot run";

    // And the runner refuses such a request without touching the database.
    RecordingSink sink;
    ReportRunRequest request;
    // The request holds a pointer, so def has to outlive the call of runReport.
    request.definition = &def;
    request.parameters = r;
    const ReportRunResult run = runReport(request, sink);
    EXPECT_FALSE(run.ok);
    // The binding error comes back word for word, which shows the run ended on it and not on some
    // later failure.
    EXPECT_EQ(run.error, r.error);
    EXPECT_TRUE(sink.bands.isEmpty());
}

TEST(ReportParameters, TheDefinitionsOwnValueStandsWhereTheEventLeavesAParameterUnset)
{
    // P_A and P_B of the first query have values of their own, "própria" and 5; P_B of the second
    // has none and depends on the event.
    const ReportDefinition def = definitionOf(R"({"title": "x", "queries": [
        {"sql": "SELECT 1 AS A WHERE :P_A <> '' AND :P_B > 0",
         "parameters": [{"name": "P_A", "value": "própria"}, {"name": "P_B", "type": "integer", "value": 5}]},
        {"sql": "SELECT 1 AS A WHERE :P_B > 0", "parameters": [{"name": "P_B", "type": "integer"}]}],
        "columns": [{"field": "A"}]})");
    TReportDesignerDialog dialog;
    dialog.BeforeGetQueryParams = [](TObject *, TParams &params, bool &) {
        // Only the first query has P_A. There FindParam finds it and P_B is left alone; in the
        // second it gives null and P_B gets 9. ParamByName would raise an error for a missing
        // name, so it cannot serve as the test.
        if (TParam *a = params.FindParam(u"P_A"_s))
            a->SetText(u"da tela"_s);
        else
            params.ParamByName(u"P_B"_s)->SetValue(9);
    };
    const ReportParametersResult r = bindReportParameters(def, u"QSQLITE"_s, dialog);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    using Values = QList<QPair<QString, QVariant>>;
    // The event's text wins over "própria", while the untouched P_B keeps its own 5.
    EXPECT_EQ(r.queries[0].values, (Values{{u"P_A"_s, u"da tela"_s}, {u"P_B"_s, 5}}));
    EXPECT_EQ(r.queries[1].values, (Values{{u"P_B"_s, 9}}));
    // What the event gave counts as received, per query; the definition's own value does not.
    EXPECT_TRUE(r.received({u"p_a"_s}));
    // This holds because of the second query alone: in the first, P_B took its 5 from the
    // definition.
    EXPECT_TRUE(r.received({u"P_B"_s}));
    EXPECT_FALSE(r.received({u"P_A"_s, u"P_B"_s})) << "no one query received both";
    // Asking for no names is false, not true for want of a counterexample.
    EXPECT_FALSE(r.received({}));
    EXPECT_TRUE(r.receivedAny());
}

TEST(ReportParameters, APlaceholderThatIsNotDeclaredIsAnError)
{
    const ReportDefinition def = definitionOf(
        R"({"title": "x", "queries": [{"sql": "SELECT 1 AS A WHERE :P_X = 1 AND :P_Y = 2", "parameters": [{"name": "P_X"}]}], "columns": [{"field": "A"}]})");
    TReportDesignerDialog dialog;
    dialog.BeforeGetQueryParams = [](TObject *, TParams &params, bool &) {
        // P_X gets its value so that the undeclared P_Y is the only thing left to complain about.
        params.ParamByName(u"P_X"_s)->SetValue(1);
    };
    const ReportParametersResult r = bindReportParameters(def, u"QSQLITE"_s, dialog);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(u"'P_Y'"_s)) << r.error.toStdString();
}
