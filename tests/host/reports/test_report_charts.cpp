// Charts of a report definition: the loader names a bad member; the values gathered as the rows
// pass are those of the sqlite3 CLI's GROUP BY on the same data (SQLite and PostgreSQL); every
// output that draws charts is read back: the PDF rendered by pdftoppm and read by pdftotext, the
// HTML's inline SVG, the XLSX's chart through openpyxl.
#include "support/ReportRuns.h"

#include <reports/HtmlReportSink.h>
#include <reports/PageStore.h>
#include <reports/PagedReportSink.h>
#include <reports/PdfStreamWriter.h>
#include <reports/ReportChartDrawing.h>
#include <reports/ReportChartPalette.h>
#include <reports/ReportValueFormat.h>
#include <reports/XlsxReportSink.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// The items of branch 0002 in the test period, one row each, with the seller and the order's
// status: a detail query that a chart sums up without a second statement.
const QString itemsQuery =
    u"SELECT P.CDVENDEDOR, P.IDSITATUPED, P.NRPEDIDO, I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO AS VRITEM "
    u"FROM PEDIDO P JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
    u"WHERE P.CDFILIAL = :P_CDFILIAL AND P.DTPEDIDO BETWEEN :P_PERIODODE AND :P_PERIODOATE "
    u"ORDER BY P.CDVENDEDOR, P.NRPEDIDO, I.NRITEMPEDIDO"_s;
// The same rows for the sqlite3 CLI.
const QString itemsFrom =
    u"FROM PEDIDO P JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
    u"WHERE P.CDFILIAL = '0002' AND P.DTPEDIDO >= '2022-01-01' AND P.DTPEDIDO < '2031-01-01'"_s;

// The three values go in with one arg call, so a "%1" or "%2" inside the query or the chart text
// is not replaced in turn. The query sits in a JSON string as it is, so it must hold no quotes,
// backslashes or line breaks. "itens" stands first because a chart without a "query" takes the
// first one.
QByteArray definitionWithCharts(const QString &charts, const QString &groups = u"[]"_s)
{
    // "filiais" gives each branch the constant 1 as UM, a value a chart can sum, and its NMFILIAL
    // is a text that a sum must refuse. "nenhuma" has a condition no row meets, which makes a
    // chart without data.
    return uR"({
  "title": "Itens com gráfico",
  "queries": [{"name": "itens", "sql": "%1",
               "parameters": [{"name": "P_PERIODODE", "type": "datetime"},
                              {"name": "P_PERIODOATE", "type": "datetime"},
                              {"name": "P_CDFILIAL", "type": "string"}]},
              {"name": "filiais", "sql": "SELECT CDFILIAL, NMFILIAL, 1 AS UM FROM FILIAL"},
              {"name": "nenhuma", "sql": "SELECT NMFILIAL FROM FILIAL WHERE 1 = 0"}],
  "columns": [{"field": "CDVENDEDOR", "caption": "Vendedor"},
              {"field": "NRPEDIDO", "caption": "Pedido", "format": "integer"},
              {"field": "VRITEM", "caption": "Valor", "format": "number:2"}],
  "groups": %2,
  "totals": ["VRITEM"],
  "charts": %3
})"_s.arg(itemsQuery, groups, charts)
        .toUtf8();
}

// The first series names no aggregate and is compared with SUM, so it also checks the default. The
// order sum, count, avg, min, max must stay that of the columns in the statement given to sqlite3,
// since the two are matched by position.
const QString everyAggregate =
    uR"([{"type": "bar", "title": "Por vendedor", "category": "CDVENDEDOR",
          "series": [{"field": "VRITEM", "caption": "Soma"},
                     {"field": "VRITEM", "caption": "Itens", "aggregate": "count"},
                     {"field": "VRITEM", "caption": "Média", "aggregate": "avg"},
                     {"field": "VRITEM", "caption": "Menor", "aggregate": "min"},
                     {"field": "VRITEM", "caption": "Maior", "aggregate": "max"}]}])"_s;

// Both members are copies: the sink gets them by reference during the run, and the tests read them
// after it has ended.
struct ChartRecord
{
    ReportChart chart;
    ReportChartData data;
};

// The bands, and each chart with its values where the run hands it over ("C title" in bands).
class ChartRecordingSink : public RecordingSink
{
public:
    // The title goes into the same list as the rows, footers and totals the base class records, so
    // a test can check where a chart falls among them and not just that it came.
    void chart(const ReportChart &chart, const ReportChartData &data) override
    {
        bands.append(u"C "_s + chart.title);
        charts.append({chart, data});
    }
    // In the order of the run: with a chart in a group footer, entry g belongs to the g-th group
    // and a page chart comes after them all.
    QList<ChartRecord> charts;
};

// The rows of a statement run by the sqlite3 CLI on the SQLite demo database, each split at '|'.
QList<QStringList> sqliteCli(const QString &sql)
{
    // The expected values come from the SQLite database even when the test itself runs on
    // PostgreSQL, so the two demo databases must hold the same rows.
    QString skip;
    const auto db = databaseFor(Engine::Sqlite, &skip);
    EXPECT_TRUE(db.has_value());
    bool ok = false;
    const QString out = runReader(u"sqlite3"_s, {db->databaseName, sql}, &ok);
    // The ASSERT_ macros return without a value and so cannot be used in a function that returns a
    // list. A failure here marks the test as failed and whatever was printed is still split.
    EXPECT_TRUE(ok);
    QList<QStringList> rows;
    // Empty lines are dropped, but an empty field between two bars is kept, so the column numbers
    // hold when a value is null. A text with a '|' of its own would shift the columns after it.
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'|'));
    return rows;
}

void expectNear(double actual, const QString &expected, const std::string &what)
{
    EXPECT_NEAR(actual, expected.toDouble(), 0.005) << what;
}

// The pixels of an image within a small distance of a colour.
int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The sum of the three channel differences is compared first, and the outcome, 0 or 1,
            // is added to the count. Differences of 10, 10 and 9 make 29 and count; 10, 10 and 10
            // make 30 and do not. The margin takes in small changes of colour made by a renderer.
            count += std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                         std::abs(p.blue() - color.blue()) < 30;
        }
    }
    return count;
}

// The parameter is the engine the report runs on; the values expected come from sqliteCli for both
// engines.
class ReportCharts : public ::testing::TestWithParam<Engine>
{
protected:
    // Each test has its own fixture object and so its own directory, removed with it. A file found
    // there can only come from the test's own run.
    QTemporaryDir dir;
};

// The report's statement returns single items and the run gathers them by seller, while sqlite3
// does the same sums with GROUP BY. Equal values show that no row was lost, doubled or put under
// another seller.
TEST_P(ReportCharts, EveryAggregateEqualsTheSqliteCliGroupBy)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(definitionWithCharts(everyAggregate));
    ChartRecordingSink sink;
    Binder binder;
    const ReportRunResult result = run(def, db, sink, binder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(sink.charts.size(), 1);
    const ReportChartData &data = sink.charts.first().data;

    // Sorted by seller like the report's own statement, because the categories are compared by
    // index. Only the sum is rounded here; the average, minimum and maximum are compared as
    // sqlite3 prints them.
    const QList<QStringList> expected = sqliteCli(
        u"SELECT P.CDVENDEDOR, ROUND(SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), 2), COUNT(*), "
        u"AVG(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), MIN(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), "
        u"MAX(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO) "_s +
        itemsFrom + u" GROUP BY P.CDVENDEDOR ORDER BY P.CDVENDEDOR"_s);
    // Without this check an empty database would pass, as the loop below would compare nothing.
    ASSERT_GT(expected.size(), 2);
    ASSERT_EQ(data.categories.size(), expected.size());
    ASSERT_EQ(data.series.size(), 5);
    for (int c = 0; c < expected.size(); ++c) {
        const std::string where = expected.at(c).first().toStdString();
        EXPECT_EQ(data.categories.at(c), expected.at(c).at(0));
        // Column 0 is the seller, so series s is found in column s + 1: the sum in column 1, the
        // maximum, series 4, in column 5.
        for (int s = 0; s < 5; ++s)
            expectNear(data.series.at(s).values.at(c), expected.at(c).at(s + 1),
                       where + " " + data.series.at(s).caption.toStdString());
    }
    // The summary's chart comes after the totals.
    EXPECT_EQ(sink.bands.at(sink.bands.size() - 2).left(2), u"S "_s);
    EXPECT_EQ(sink.bands.last(), u"C Por vendedor"_s);
}

// The chart keeps two statuses and adds the others into one more category, so it ends with three
// categories, the added one last.
TEST_P(ReportCharts, LimitKeepsTheLargestAndSumsTheRestAsOutros)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "pie", "title": "Por situação", "category": "IDSITATUPED", "limit": 2,
              "series": [{"field": "VRITEM", "caption": "Valor"}]}])"_s));
    ChartRecordingSink sink;
    Binder binder;
    const ReportRunResult result = run(def, db, sink, binder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const ReportChartData &data = sink.charts.first().data;

    // Largest first, so the rows at 0 and 1 are those the chart must keep and those from 2 on are
    // the ones it must add up.
    const QList<QStringList> byValue = sqliteCli(
        u"SELECT P.IDSITATUPED, ROUND(SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), 2) "_s + itemsFrom +
        u" GROUP BY P.IDSITATUPED ORDER BY 2 DESC"_s);
    // With four statuses or more, at least two go into "Outros". With three, the rest would be a
    // single status, and a chart that merely renamed it would pass.
    ASSERT_GT(byValue.size(), 3) << "the demo data has more statuses than the limit";
    double rest = 0;
    for (qsizetype i = 2; i < byValue.size(); ++i)
        rest += byValue.at(i).at(1).toDouble();
    ASSERT_EQ(data.categories,
              (QStringList{byValue.at(0).at(0), byValue.at(1).at(0), u"Outros"_s}));
    expectNear(data.series.first().values.at(0), byValue.at(0).at(1), "largest");
    expectNear(data.series.first().values.at(1), byValue.at(1).at(1), "second");
    // The tolerance is wider than in expectNear because the rest is a sum of rounded values, each
    // up to 0.005 off.
    EXPECT_NEAR(data.series.first().values.at(2), rest, 0.01) << "Outros";
}

// One run feeds two charts from different places: the first from the detail rows as each seller
// passes, the second from a query that is not the one printed as rows.
TEST_P(ReportCharts, GroupFooterChartCoversItsGroupAndAnotherQueryFeedsItsOwn)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "horizontalBar", "title": "Situações do vendedor", "category": "IDSITATUPED",
              "position": "groupFooter", "group": "CDVENDEDOR",
              "series": [{"field": "VRITEM", "caption": "Itens", "aggregate": "count"}]},
             {"type": "bar", "title": "Filiais", "query": "filiais", "category": "NMFILIAL",
              "position": "page", "series": [{"field": "UM", "caption": "Uma"}]}])"_s,
        uR"([{"field": "CDVENDEDOR", "header": "Vendedor {CDVENDEDOR}", "footer": "Fim"}])"_s));
    ChartRecordingSink sink;
    Binder binder;
    const ReportRunResult result = run(def, db, sink, binder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QList<QStringList> expected = sqliteCli(
        u"SELECT P.CDVENDEDOR, COUNT(*) "_s + itemsFrom + u" GROUP BY P.CDVENDEDOR ORDER BY 1"_s);
    // One chart for each seller, plus the page chart of the branches.
    ASSERT_EQ(sink.charts.size(), expected.size() + 1);
    for (int g = 0; g < expected.size(); ++g) {
        // The counts of the seller's statuses must add up to the seller's items. Values carried
        // over from the group before would show here: sellers with 3 and 5 items would give 3 and
        // then 8.
        double items = 0;
        for (const double v : sink.charts.at(g).data.series.first().values)
            items += v;
        EXPECT_EQ(items, expected.at(g).at(1).toDouble()) << "seller " << g;
    }
    // Each group's chart right after its footer, the page chart last.
    const qsizetype footer = sink.bands.indexOf(u"F0 Fim|||"_s);
    ASSERT_GE(footer, 0) << sink.bands.join(u'\n').toStdString();
    EXPECT_EQ(sink.bands.at(footer + 1), u"C Situações do vendedor"_s);
    // The page chart is handed over after the group charts, so it is the last. It groups by name,
    // so the count below holds as long as no two branches share one.
    const ReportChartData &branches = sink.charts.last().data;
    EXPECT_EQ(branches.categories.size(),
              sqliteCli(u"SELECT COUNT(*) FROM FILIAL"_s).first().first().toInt());
}

TEST_P(ReportCharts, ATextSummedStopsTheRunNamingTheChartAndLeavesNoFile)
{
    DATABASE_OR_SKIP(GetParam(), db);
    // The series has no aggregate and is therefore summed, which a branch name cannot be. The very
    // first row stops the run, hence "linha 1" in the message.
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "bar", "title": "Nomes", "query": "filiais", "category": "CDFILIAL",
              "series": [{"field": "NMFILIAL", "caption": "Nome"}]}])"_s));
    const QString target = dir.filePath(u"nomes.pdf"_s);
    Binder binder;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const ReportRunResult result = run(def, db, sink, binder, target);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(u"gráfico \"Nomes\", série \"Nome\" (campo NMFILIAL), linha 1"_s))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(u"não é um número"_s)) << result.error.toStdString();
    // The target was given to the run, so this shows that a failure during the run leaves no
    // partial document behind.
    EXPECT_FALSE(QFile::exists(target));
}

// The texts are read from the PDF by pdftotext and the bars from an image of the page by pdftoppm,
// so neither check relies on the code that wrote the file.
TEST_P(ReportCharts, PdfPageRendersWithItsTextsAndAnEmptyChartSaysSemDados)
{
    DATABASE_OR_SKIP(GetParam(), db);
    // The first chart has no position and falls in the summary, after the totals. The second has a
    // page of its own and a query without rows; its series counts, so the text field is no error.
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "bar", "title": "Valor por vendedor", "category": "CDVENDEDOR",
              "series": [{"field": "VRITEM", "caption": "Valor dos itens"}]},
             {"type": "line", "title": "Nenhuma linha", "query": "nenhuma", "category": "NMFILIAL",
              "series": [{"field": "NMFILIAL", "caption": "Nada", "aggregate": "count"}],
              "position": "page"}])"_s));
    const QString target = dir.filePath(u"grafico.pdf"_s);
    Binder binder;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // At least one page with the rows and the summary, then the page of the second chart. The page
    // number worked out further down relies on this.
    ASSERT_GE(result.pages, 2);

    bool ok = false;
    // The target "-" makes pdftotext write to standard output, where runReader picks the text up.
    const QString text = runReader(u"pdftotext"_s, {target, u"-"_s}, &ok);
    EXPECT_TRUE(text.contains(u"Valor por vendedor"_s));
    EXPECT_TRUE(text.contains(u"Valor dos itens"_s)) << "the legend";
    // The value axis must reach the highest bar, so the largest sum of a seller is what its steps
    // are worked out from below.
    double largest = 0;
    for (const QStringList &row :
         sqliteCli(u"SELECT P.CDVENDEDOR, SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO) "_s + itemsFrom +
                   u" GROUP BY P.CDVENDEDOR ORDER BY 1"_s)) {
        EXPECT_TRUE(text.contains(row.first())) << row.first().toStdString();
        largest = std::max(largest, row.at(1).toDouble());
    }
    // The value axis in the Brazilian form: its steps with dots between thousands.
    const QList<double> ticks = reportChartTicks(0, largest);
    // An axis with fewer steps would leave the loop below little to look for. A largest value of
    // 423364.43, for one, gives six steps from 0 to 500000, and 100000 is looked for as "100.000".
    ASSERT_GE(ticks.size(), 3);
    for (const double tick : ticks) {
        const QString shown = formatBrazilianNumber(tick, 0, true);
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
    }
    EXPECT_TRUE(text.contains(u"Nenhuma linha"_s));
    EXPECT_TRUE(text.contains(u"Sem dados"_s));

    // The summary chart's page (the one before the page of its own) drawn by a real renderer:
    // the bars' dark blue is on it.
    const QString png = dir.filePath(u"pagina"_s);
    // pdftoppm counts pages from one, so result.pages is the last page, that of the empty chart,
    // and the one before it holds the summary: page 4 of 5.
    const QString page = QString::number(result.pages - 1);
    // With -singlefile the image is named after the given root without a page number, so it can be
    // opened below as "pagina.png". The low resolution keeps the image small and still leaves the
    // bars hundreds of pixels.
    runReader(u"pdftoppm"_s, {u"-r"_s, u"40"_s, u"-png"_s, u"-f"_s, page, u"-l"_s, page,
                              u"-singlefile"_s, target, png}, &ok);
    ASSERT_TRUE(ok);
    const QImage image(png + u".png"_s);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(pixelsOf(image, ReportChartPalette::color(0)), 200);
}

// Many categories under a narrow plot: the turned names are drawn one in every few, so none runs
// over the next, the first always.
TEST_P(ReportCharts, ManyCategoryNamesAreThinnedOutNotDrawnOverEachOther)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "line", "title": "Itens por pedido", "category": "NRPEDIDO",
              "series": [{"field": "VRITEM", "caption": "Itens", "aggregate": "count"}],
              "position": "page", "width": 120, "height": 80}])"_s));
    const QString target = dir.filePath(u"muitos.pdf"_s);
    Binder binder;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Built by a lambda called on the spot so the list can be const. It is sorted, so its first
    // entry is the name that must stay on the axis.
    const QStringList orders = [&] {
        QStringList out;
        for (const QStringList &row :
             sqliteCli(u"SELECT DISTINCT P.NRPEDIDO "_s + itemsFrom + u" ORDER BY 1"_s))
            out.append(row.first());
        return out;
    }();
    ASSERT_GT(orders.size(), 40) << "enough categories to crowd the axis";
    bool ok = false;
    // The chart has a page of its own at the end. Only that page is read, because the order
    // numbers are also printed in the rows of the pages before.
    const QString page = QString::number(result.pages);
    // Split into whole words, so that order 12 is not taken as found inside 123.
    const QStringList words =
        runReader(u"pdftotext"_s, {u"-f"_s, page, u"-l"_s, page, target, u"-"_s}, &ok)
            .split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    qsizetype shown = 0;
    for (const QString &order : orders)
        shown += words.contains(order) ? 1 : 0;
    EXPECT_TRUE(words.contains(orders.first()));
    // Together with the next check this bounds the thinning on both sides: of 100 orders, at least
    // 10 and at most 99 must be on the axis. Too many would overlap, too few would leave it
    // unreadable.
    EXPECT_LT(shown, orders.size()) << "every name drawn: they run over each other";
    EXPECT_GE(shown, orders.size() / 10) << shown << " of " << orders.size();
}

TEST_P(ReportCharts, PreviewPagesDrawTheChartThroughTheSameLayout)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "pie", "title": "Por situação", "category": "IDSITATUPED", "position": "page",
              "series": [{"field": "VRITEM", "caption": "Valor"}]}])"_s));
    // Declared before the sink, whose canvas writes its pages here, so the store outlives the
    // canvas. It is read after the run.
    PageStore store;
    Binder binder;
    PagedReportSink sink(std::make_unique<PageStoreCanvas>(store));
    const ReportRunResult result = run(def, db, sink, binder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(store.count(), result.pages);

    // The last page is the chart's: its slices in the palette's first two colours.
    QImage page(596, 842, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the page is filled before anything is painted on it.
    // Otherwise chance values could be counted as slices.
    page.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&page);
        // The store counts pages from zero, so the last one is count() - 1.
        store.page(store.count() - 1).paint(painter, store.count());
    }
    // The pie's two first slices take the two first colours of the palette. The limits are far
    // below the size of a slice but above what stray pixels of another drawing would give.
    EXPECT_GT(pixelsOf(page, ReportChartPalette::color(0)), 500);
    EXPECT_GT(pixelsOf(page, ReportChartPalette::color(1)), 100);
    QImage before(596, 842, QImage::Format_RGB32);
    before.fill(Qt::white);
    {
        QPainter painter(&before);
        store.page(0).paint(painter, store.count());
    }
    // Zero pixels on a page of rows shows that the colour counted on the last page comes from the
    // chart and not from the table's own drawing.
    EXPECT_EQ(pixelsOf(before, ReportChartPalette::color(0)), 0) << "the rows' pages have no chart";
}

TEST_P(ReportCharts, HtmlHoldsAnSvgWithOneBarPerCategory)
{
    DATABASE_OR_SKIP(GetParam(), db);
    // The title holds angle brackets on purpose: written unescaped into the SVG, they would be
    // read as a tag.
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "bar", "title": "Valor <por> vendedor", "category": "CDVENDEDOR",
              "series": [{"field": "VRITEM", "caption": "Valor"}]}])"_s));
    const QString target = dir.filePath(u"grafico.html"_s);
    Binder binder;
    HtmlReportSink sink;
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const qsizetype start = html.indexOf(u"<svg"_s);
    const qsizetype end = html.indexOf(u"</svg>"_s);
    ASSERT_GE(start, 0);
    ASSERT_GT(end, start);
    // Only the text from the opening of the first svg element to its end is searched, so nothing
    // in the report's table can add to the count or supply the title.
    const QString svg = html.mid(start, end - start);
    const qsizetype sellers =
        sqliteCli(u"SELECT COUNT(DISTINCT P.CDVENDEDOR) "_s + itemsFrom).first().first().toInt();
    // The chart has a single series, so the number of bars is the number of distinct sellers.
    EXPECT_EQ(svg.count(u"<rect class=\"bar\""_s), sellers);
    EXPECT_TRUE(svg.contains(u"Valor &lt;por&gt; vendedor"_s)) << "texts are escaped";
}

TEST_P(ReportCharts, XlsxChartSeriesReferTheCellsOfTheAggregatedValues)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "line", "title": "Por vendedor", "category": "CDVENDEDOR",
              "series": [{"field": "VRITEM", "caption": "Soma"},
                         {"field": "VRITEM", "caption": "Itens", "aggregate": "count"}]}])"_s));
    const QString target = dir.filePath(u"grafico.xlsx"_s);
    Binder binder;
    XlsxReportSink sink;
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    bool ok = false;
    // The script prints one JSON object with the sheet names, each chart's type and cell
    // references, and the cells' values. With -c, argv[0] is "-c" and argv[1] the workbook.
    // Categories may be referred to as texts or as numbers, so both are tried. json.dumps escapes
    // non-ASCII letters, which keeps the output independent of the locale.
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, sys, openpyxl\n"
         u"wb = openpyxl.load_workbook(sys.argv[1])\n"
         u"ws = wb['Gráficos']\n"
         u"charts = []\n"
         u"for c in ws._charts:\n"
         u"    charts.append({'type': c.tagname, 'series': [{'cat': s.cat.strRef.f if s.cat.strRef else s.cat.numRef.f,"
         u" 'val': s.val.numRef.f} for s in c.series]})\n"
         u"cells = [[c for c in r] for r in ws.iter_rows(values_only=True)]\n"
         u"print(json.dumps({'sheets': wb.sheetnames, 'charts': charts, 'cells': cells}, default=str))\n"_s,
         target},
        &ok);
    ASSERT_TRUE(ok) << json.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(json.toUtf8()).object();
    // The charts' sheet is the second of the workbook.
    EXPECT_EQ(read.value(u"sheets"_s).toArray().at(1).toString(), u"Gráficos"_s);
    const QJsonArray charts = read.value(u"charts"_s).toArray();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts.at(0).toObject().value(u"type"_s).toString(), u"lineChart"_s);
    const QList<QStringList> expected = sqliteCli(
        u"SELECT P.CDVENDEDOR, ROUND(SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), 2), COUNT(*) "_s +
        itemsFrom + u" GROUP BY P.CDVENDEDOR ORDER BY 1"_s);
    // The values start in row 3, so n sellers end in row 2 + n: four sellers fill rows 3 to 6.
    const int last = 2 + int(expected.size());
    const QJsonArray series = charts.at(0).toObject().value(u"series"_s).toArray();
    ASSERT_EQ(series.size(), 2);
    // Column A holds the categories, B the first series and C the second. The references must
    // cover exactly the sellers' rows: one row too few drops a seller, one too many adds an empty
    // point.
    EXPECT_EQ(series.at(0).toObject().value(u"cat"_s).toString(), u"'Gráficos'!$A$3:$A$%1"_s.arg(last));
    EXPECT_EQ(series.at(0).toObject().value(u"val"_s).toString(), u"'Gráficos'!$B$3:$B$%1"_s.arg(last));
    EXPECT_EQ(series.at(1).toObject().value(u"val"_s).toString(), u"'Gráficos'!$C$3:$C$%1"_s.arg(last));
    // Those cells hold the categories and their values.
    const QJsonArray cells = read.value(u"cells"_s).toArray();
    for (int c = 0; c < expected.size(); ++c) {
        // The rows of the JSON array count from zero, so row 3 of the sheet is index 2.
        const QJsonArray row = cells.at(2 + c).toArray();
        EXPECT_EQ(row.at(0).toString(), expected.at(c).at(0));
        expectNear(row.at(1).toDouble(), expected.at(c).at(1), "sum");
        expectNear(row.at(2).toDouble(), expected.at(c).at(2), "count");
    }
}

// The demo's "Vendas por mês" on both engines (its own statement for PostgreSQL): the line's
// months and values and the pie's movements are the sqlite3 CLI's GROUP BY of the same rows.
TEST_P(ReportCharts, DemoMonthlySalesChartsEqualTheSqliteCliGroupBy)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportLoadResult loaded = loadReportDefinition(
        qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports/Omv072/vendas-por-mes.json"_s);
    ASSERT_TRUE(loaded.ok()) << loaded.error.message.toStdString();
    TReportDesignerDialog dialog;
    // Takes the place of a user filling in the parameters. A name the statement does not have
    // gives a null pointer and is passed over, so the same handler serves the statements of both
    // engines.
    dialog.BeforeGetQueryParams = [](TObject *, TParams &params, bool &) {
        const auto set = [&](const QString &name, const QString &text) {
            if (TParam *p = params.FindParam(name))
                p->SetText(text);
        };
        set(u"P_CDFILIAL"_s, u"0002"_s);
        set(u"P_VENDEDORTODOS"_s, u"T"_s);
        set(u"P_VENDEDORLISTA"_s, QString());
        set(u"P_CLIENTETODOS"_s, u"T"_s);
        set(u"P_CLIENTELISTA"_s, QString());
        set(u"P_PERIODOTODOS"_s, QString());
        if (TParam *p = params.FindParam(u"P_PERIODODE"_s))
            p->SetAsDateTime(TDateTime::fromDate(QDate(2022, 1, 1)));
        // The end of the day is added so that orders made during 2030-12-31 count, as they do in
        // the sqlite3 statement with its "< '2031-01-01'".
        if (TParam *p = params.FindParam(u"P_PERIODOATE"_s))
            p->SetAsDateTime(TDateTime::fromDate(QDate(2030, 12, 31)) + TDateTime::endOfDay());
    };
    ReportRunRequest request;
    // The request holds just a pointer, so the loaded definition must stay alive until runReport
    // returns.
    request.definition = &loaded.definition;
    request.parameters = bindReportParameters(loaded.definition, db.driver, dialog);
    request.database = db;
    ChartRecordingSink sink;
    const ReportRunResult result = runReport(request, sink);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(sink.charts.size(), 2);

    const QString rows =
        u"FROM PEDIDO P JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
        u"WHERE P.CDFILIAL = '0002' AND P.DTPEDIDO >= '2022-01-01' AND P.DTPEDIDO < '2031-01-01'"_s;
    // The label is cut from the date, 2022-03-15 giving "03/2022", but grouping and sorting use
    // "2022-03". Sorted by the label, 01/2023 would come before 02/2022.
    const QList<QStringList> months = sqliteCli(
        u"SELECT SUBSTR(P.DTPEDIDO, 6, 2) || '/' || SUBSTR(P.DTPEDIDO, 1, 4), "
        u"ROUND(SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), 2) "_s + rows +
        u" GROUP BY SUBSTR(P.DTPEDIDO, 1, 7) ORDER BY SUBSTR(P.DTPEDIDO, 1, 7)"_s);
    const ReportChartData &line = sink.charts.at(0).data;
    ASSERT_EQ(line.categories.size(), months.size());
    for (int m = 0; m < months.size(); ++m) {
        // Compared by index, so this also checks that the line's months run in order of time.
        EXPECT_EQ(line.categories.at(m), months.at(m).at(0));
        expectNear(line.series.first().values.at(m), months.at(m).at(1), months.at(m).at(0).toStdString());
    }
    const QList<QStringList> statuses = sqliteCli(
        u"SELECT P.IDSITATUPED, ROUND(SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO), 2) "_s + rows +
        u" GROUP BY P.IDSITATUPED"_s);
    // The pie is compared by its total, which does not depend on how its slices are named or
    // ordered. A status left out or counted twice would change it.
    double total = 0;
    for (const QStringList &s : statuses)
        total += s.at(1).toDouble();
    const ReportChartData &pie = sink.charts.at(1).data;
    double pieTotal = 0;
    for (const double v : pie.series.first().values)
        pieTotal += v;
    EXPECT_NEAR(pieTotal, total, 0.01);
    EXPECT_TRUE(pie.categories.contains(u"Liquidação"_s)) << pie.categories.join(u',').toStdString();
}

// Each TEST_P of ReportCharts above runs once for each of the two engines, with the engine in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ReportCharts, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

// A bad chart member: a load error that names the chart and the member.
struct BadChart
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    // The JSON array put in as the definition's "charts".
    QString charts;
    QString expected; // part of the message
};

// GoogleTest finds this function through the type's namespace and prints the short name for a
// parameter; without it, it would print the bytes of the struct.
void PrintTo(const BadChart &c, std::ostream *os)
{
    *os << c.name;
}

class BadChartMember : public ::testing::TestWithParam<BadChart>
{
};

// Only the parser runs, so a bad chart is refused before a statement is run. The message is
// searched for a fragment, which leaves the rest of its wording free.
TEST_P(BadChartMember, IsALoadErrorNamingIt)
{
    const ReportLoadResult r =
        parseReportDefinition(definitionWithCharts(GetParam().charts), u"ruim.json"_s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.code, ReportError::Code::InvalidDefinition);
    EXPECT_TRUE(r.error.message.contains(GetParam().expected)) << r.error.message.toStdString();
}

// A valid series for the cases where some other member is the bad one, so the series cannot be the
// cause of the error.
const QString okSeries = uR"("series": [{"field": "VRITEM"}])"_s;

// Each case has one bad member. Charts and series are counted from zero, and the title follows the
// index when there is one, as in charts[1] ("Dois"). The definition has no groups here, so "X" is
// unknown. Where "%1" stands twice, one arg call fills both.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadChartMember,
    ::testing::Values(
        BadChart{"UnknownType", uR"([{"type": "donut", "category": "CDVENDEDOR", %1}])"_s.arg(okSeries),
                 u"charts[0]: \"type\" deve ser"_s},
        BadChart{"MissingCategory", uR"([{"type": "bar", "title": "T", %1}])"_s.arg(okSeries),
                 u"charts[0] (\"T\"): falta \"category\""_s},
        BadChart{"NoSeries", uR"([{"type": "bar", "category": "CDVENDEDOR", "series": []}])"_s,
                 u"charts[0]: \"series\" precisa de ao menos uma série"_s},
        BadChart{"UnknownAggregate",
                 uR"([{"type": "bar", "category": "C", "series": [{"field": "V", "aggregate": "median"}]}])"_s,
                 u"charts[0].series[0]: \"aggregate\" deve ser"_s},
        BadChart{"UnknownQuery",
                 uR"([{"type": "bar", "category": "C", "query": "outra", %1}])"_s.arg(okSeries),
                 u"\"query\" \"outra\" não é uma das consultas"_s},
        BadChart{"UnknownGroup",
                 uR"([{"type": "bar", "category": "C", "position": "groupFooter", "group": "X", %1}])"_s
                     .arg(okSeries),
                 u"\"group\" \"X\" não é um dos grupos"_s},
        BadChart{"BadPosition",
                 uR"([{"type": "bar", "category": "C", "position": "header", %1}])"_s.arg(okSeries),
                 u"\"position\" deve ser"_s},
        BadChart{"PieWithTwoSeries",
                 uR"([{"type": "pie", "category": "C", "series": [{"field": "A"}, {"field": "B"}]}])"_s,
                 u"pizza tem uma série só"_s},
        BadChart{"TooSmall",
                 uR"([{"type": "bar", "category": "C", "width": 5, %1}])"_s.arg(okSeries),
                 u"charts[0]: \"width\" deve ser um número de 40 a 400"_s},
        BadChart{"FractionalLimit",
                 uR"([{"type": "bar", "category": "C", "limit": 2.5, %1}])"_s.arg(okSeries),
                 u"\"limit\" deve ser um número inteiro"_s},
        BadChart{"SecondChartNamed",
                 uR"([{"type": "bar", "category": "C", %1}, {"type": "bar", "title": "Dois", "category": "x y", %1}])"_s
                     .arg(okSeries),
                 u"charts[1] (\"Dois\"): \"category\" \"x y\" não é um nome de campo"_s}),
    [](const ::testing::TestParamInfo<BadChart> &info) { return std::string(info.param.name); });

// "query" and the series' "caption" are left out on purpose to show what takes their place; the
// other members are given and must come back as written.
TEST(ReportChartDefinition, MembersAreReadWithTheirDefaults)
{
    const ReportDefinition def = definitionOf(definitionWithCharts(
        uR"([{"type": "horizontalBar", "title": "A", "category": "CDVENDEDOR", "limit": 3,
              "width": 120, "height": 60, "position": "page",
              "series": [{"field": "VRITEM", "aggregate": "avg"}]}])"_s));
    ASSERT_EQ(def.charts.size(), 1);
    const ReportChart &c = def.charts.first();
    EXPECT_EQ(c.type, ReportChartType::HorizontalBar);
    EXPECT_EQ(c.query, u"itens"_s) << "the first query by default";
    EXPECT_EQ(c.position, ReportChart::Position::Page);
    EXPECT_EQ(c.limit, 3);
    EXPECT_EQ(c.width, 120);
    EXPECT_EQ(c.height, 60);
    EXPECT_EQ(c.series.first().caption, u"VRITEM"_s) << "the field when no caption";
    EXPECT_EQ(c.series.first().aggregate, ReportChartAggregate::Avg);
}

// The README's example definition with its charts member added, as the README tells.
TEST(ReportChartDefinition, ReadmeExampleLoadsWithItsChart)
{
    QFile readme(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/README.md"_s);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString fence = u"```json\n"_s;
    const qsizetype first = text.indexOf(fence);
    // The search starts after the opening fence, which itself begins with the three backticks and
    // would otherwise be found as the end.
    const qsizetype firstEnd = text.indexOf(u"```"_s, first + fence.size());
    ASSERT_GE(first, 0);
    QString example = text.mid(first + fence.size(), firstEnd - first - fence.size()).trimmed();
    // Looked for after the first block, so the README must show the charts in a later one, written
    // with exactly this spacing.
    const qsizetype chartsAt = text.indexOf(u"\"charts\": ["_s, firstEnd);
    ASSERT_GE(chartsAt, 0);
    const QString charts = text.mid(chartsAt, text.indexOf(u"```"_s, chartsAt) - chartsAt).trimmed();
    ASSERT_TRUE(example.endsWith(u'}'));
    // The closing brace is taken off, the member added after a comma and the brace put back: {"a":
    // 1} becomes {"a": 1, "charts": [...]}. The trim above makes sure that the brace is the last
    // character.
    example.chop(1);
    example += u",\n"_s + charts + u"\n}"_s;
    const ReportLoadResult r = parseReportDefinition(example.toUtf8(), u"README.md"_s);
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    ASSERT_EQ(r.definition.charts.size(), 1);
    EXPECT_EQ(r.definition.charts.first().limit, 10);
    EXPECT_EQ(r.definition.charts.first().series.size(), 2);
}

// The demo's charts: the seller summary's bar and the monthly sales' line and pie.
TEST(ReportChartDefinition, DemoDefinitionsHoldTheirCharts)
{
    const QString dir = qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports/Omv072/"_s;
    const ReportLoadResult sellers = loadReportDefinition(dir + u"resumo-por-vendedor.json"_s);
    ASSERT_TRUE(sellers.ok()) << sellers.error.message.toStdString();
    ASSERT_EQ(sellers.definition.charts.size(), 1);
    EXPECT_EQ(sellers.definition.charts.first().type, ReportChartType::Bar);
    EXPECT_EQ(sellers.definition.charts.first().limit, 10);
    const ReportLoadResult months = loadReportDefinition(dir + u"vendas-por-mes.json"_s);
    ASSERT_TRUE(months.ok()) << months.error.message.toStdString();
    EXPECT_EQ(months.definition.title, u"Vendas por mês"_s);
    ASSERT_EQ(months.definition.charts.size(), 2);
    EXPECT_EQ(months.definition.charts.at(0).type, ReportChartType::Line);
    EXPECT_EQ(months.definition.charts.at(1).type, ReportChartType::Pie);
    // The pie names a query of its own instead of taking the definition's first one.
    EXPECT_EQ(months.definition.charts.at(1).query, u"movimentos"_s);
}

// Charts are also printed without colour, where two neighbouring bars or slices can be told apart
// only by how light they are.
TEST(ReportChartPalette, NeighboursStayApartInGrey)
{
    // The last pass asks for color(size()), one past the last index, so the palette must accept
    // it, and that colour must stand apart from the last one too.
    for (int i = 0; i < ReportChartPalette::size(); ++i) {
        const double a = ReportChartPalette::greyOf(ReportChartPalette::color(i));
        const double b = ReportChartPalette::greyOf(ReportChartPalette::color(i + 1));
        EXPECT_GT(std::abs(a - b), 0.3) << "colours " << i << " and " << i + 1;
    }
}

struct TickCase
{
    const char *name;
    // The smallest and the largest value the axis has to show.
    double low, high;
    // The whole expected axis in rising order, both ends included.
    QList<double> ticks;
};

void PrintTo(const TickCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportChartTicks : public ::testing::TestWithParam<TickCase>
{
};

// The number of steps is checked first and ends the test if it differs, since the loop reads both
// lists by the same index.
TEST_P(ReportChartTicks, AreRoundAndCoverTheRange)
{
    const QList<double> ticks = reportChartTicks(GetParam().low, GetParam().high);
    ASSERT_EQ(ticks.size(), GetParam().ticks.size());
    // Steps such as 0.6 have no exact binary form, and 3 * 0.2 is not quite 0.6, so they are
    // compared with a tiny tolerance.
    for (qsizetype i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks.at(i), GetParam().ticks.at(i), 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportChartTicks,
    ::testing::Values(TickCase{"Thousands", 0, 423364.43, {0, 100000, 200000, 300000, 400000, 500000}},
                      TickCase{"Small", 0, 0.9, {0, 0.2, 0.4, 0.6, 0.8, 1}},
                      TickCase{"Negative", -30, 45, {-40, -20, 0, 20, 40, 60}},
                      TickCase{"Flat", 5, 5, {5, 6}}),
    [](const ::testing::TestParamInfo<TickCase> &info) { return std::string(info.param.name); });

} // namespace
