// Every file format read back by a real reader: PDF through pdfinfo and pdftotext, XLSX through
// openpyxl, CSV through Python's csv module (test_report_run), HTML through Python's HTML parser.
// Each shows the rows, the group totals and the filter summary; the PDF its "Página X de Y" and
// every character of the data, WinAnsi or not.
#include "support/ReportRuns.h"

#include <reports/HtmlReportSink.h>
#include <reports/PageStore.h>
#include <reports/PagedReportSink.h>
#include <reports/PdfStreamWriter.h>
#include <reports/ReportFileFormat.h>
#include <reports/ReportValueFormat.h>
#include <reports/XlsxReportSink.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// What the database says about one order, to hold against what the report printed for it.
struct OrderTotals
{
    QString order;
    int items;
    double value;
};

// Works the figures out in SQL, apart from the report's own grouping and sums. The branch and the
// dates are written into the statement, so they must select the same rows as itemsByOrder does
// with the test's parameters. The end date is exclusive. The ORDER BY matters too: the XLSX test
// walks this list and the sheet side by side.
QList<OrderTotals> expectedOrders(const TConnectionParams &db)
{
    QList<OrderTotals> out;
    for (const QStringList &row : select(
             db, u"SELECT P.NRPEDIDO, COUNT(*), SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO) FROM "
                 u"PEDIDO P JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = "
                 u"P.NRPEDIDO WHERE P.CDFILIAL = '0002' AND P.DTPEDIDO >= '2022-01-01' AND "
                 u"P.DTPEDIDO < '2031-01-01' GROUP BY P.NRPEDIDO ORDER BY P.NRPEDIDO"_s))
        out.append({row[0], row[1].toInt(), row[2].toDouble()});
    return out;
}

// Adds in doubles, so callers compare the result after formatting to two decimals or with a
// tolerance, not for equality.
double sumOf(const QList<OrderTotals> &orders)
{
    double total = 0;
    for (const OrderTotals &o : orders)
        total += o.value;
    return total;
}

// Page 0, the default, reads the whole document; any other page is given as both the first and the
// last to read.
QString pdfText(const QString &pdf, int page = 0)
{
    bool ok = false;
    QStringList args{u"-layout"_s};
    if (page > 0)
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    return runReader(u"pdftotext"_s, args << pdf << u"-"_s, &ok);
}

// Takes the number after the 'Pages:' line of pdfinfo. Without such a line the result is -1, which
// fails the caller's check for more than one page.
int pdfPages(const QString &pdf)
{
    bool ok = false;
    const QString info = runReader(u"pdfinfo"_s, {pdf}, &ok);
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Every sheet of a workbook as openpyxl reads it: {name: [[cell, ...], ...]}.
QJsonObject readXlsx(const QString &path)
{
    // The result is keyed by sheet title, and QJsonObject returns its keys sorted, so a test that
    // compares keys() checks which sheets exist but not their order in the workbook. Date cells
    // become dd/mm/yyyy text, as JSON has no dates.
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, sys, datetime, openpyxl\n"
         u"wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
         u"def cell(v):\n"
         u"    if isinstance(v, datetime.datetime): return v.strftime('%d/%m/%Y')\n"
         u"    return v\n"
         u"print(json.dumps({ws.title: [[cell(v) for v in row] for row in ws.iter_rows(values_only=True)] for ws in wb.worksheets}))\n"_s,
         path},
        &ok);
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

class ReportOutputs : public ::testing::TestWithParam<Engine>
{
protected:
    QTemporaryDir dir;
};

} // namespace

TEST_P(ReportOutputs, PdfHasEveryRowGroupTotalPageNumberAndTheFilters)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    const QString target = dir.filePath(u"itens.pdf"_s);
    Binder binder;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const int pages = pdfPages(target);
    // With a single page, 'Página 1 de 1' would say little about the total, and no page break
    // would be tried.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(result.pages, pages);

    // Each page is read by itself, so a title or a filter line printed only on the first page does
    // not count for the others.
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(target, page);
        EXPECT_TRUE(text.contains(u"Página %1 de %2"_s.arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains(u"Filial: 0002 - FILIAL CAMPINAS · Movimento: Confirmação"_s))
            << "the filters on page " << page;
        EXPECT_TRUE(text.contains(u"Itens por pedido"_s));
    }
    const QString all = pdfText(target);
    const QList<OrderTotals> orders = expectedOrders(db);
    for (const OrderTotals &o : orders) {
        const QString footer = u"Total do pedido "_s + o.order;
        // The blank after the number keeps order 12 from matching the footer of order 123.
        const qsizetype at = all.indexOf(footer + u' ');
        ASSERT_GE(at, 0) << footer.toStdString();
        const QString line = all.mid(at, all.indexOf(u'\n', at) - at);
        EXPECT_TRUE(line.contains(formatBrazilianNumber(o.value, 2, true))) << line.toStdString();
    }
    EXPECT_TRUE(all.contains(u"Total geral"_s));
    EXPECT_TRUE(all.contains(formatBrazilianNumber(sumOf(orders), 2, true)));
    // That text is in each detail row, so its count must equal the rows of the run: a row lost or
    // printed twice at a page break changes it.
    EXPECT_EQ(all.count(u"a;b\"c"_s), result.rows) << "one line per detail row";
}

TEST_P(ReportOutputs, XlsxHasTheRowsTheSubtotalsAndAFiltersSheet)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    const QString target = dir.filePath(u"itens.xlsx"_s);
    Binder binder;
    XlsxReportSink sink;
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QJsonObject book = readXlsx(target);
    // The keys come sorted, so Filtros is listed first wherever the sheet stands in the workbook.
    ASSERT_EQ(book.keys(), (QStringList{u"Filtros"_s, u"Relatório"_s}));
    EXPECT_EQ(book[u"Filtros"_s].toArray()[1].toArray()[1].toString(), filterSummary);

    const QJsonArray rows = book[u"Relatório"_s].toArray();
    EXPECT_EQ(rows[0].toArray()[0].toString(), u"Pedido"_s);
    const QList<OrderTotals> orders = expectedOrders(db);
    // r walks the sheet from the row after the captions. Each order takes its header, its items
    // and its footer, so one with 3 items moves r by 5; a single missing or extra row shifts
    // everything after it and shows up at the next label.
    qsizetype r = 1;
    for (const OrderTotals &o : orders) {
        EXPECT_EQ(rows[r++].toArray()[0].toString(), u"Pedido "_s + o.order);
        for (int i = 0; i < o.items; ++i, ++r) {
            const QJsonArray detail = rows[r].toArray();
            EXPECT_EQ(detail[0].toDouble(), o.order.toDouble()) << "numbers are number cells";
            EXPECT_EQ(detail[1].toString().size(), 10) << "dates are date cells";
        }
        const QJsonArray footer = rows[r++].toArray();
        EXPECT_EQ(footer[0].toString(), u"Total do pedido "_s + o.order);
        // Half a cent of tolerance: the expected value is a sum of doubles and may differ in its
        // last digits.
        EXPECT_NEAR(footer[3].toDouble(), o.value, 0.005);
    }
    const QJsonArray total = rows[r++].toArray();
    EXPECT_EQ(total[0].toString(), u"Total geral"_s);
    EXPECT_NEAR(total[3].toDouble(), sumOf(orders), 0.01);
    // Nothing may follow the total row.
    EXPECT_EQ(r, rows.size());
}

TEST_P(ReportOutputs, HtmlHasTheFiltersAtTheHeadAndEveryRow)
{
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    const QString target = dir.filePath(u"itens.html"_s);
    Binder binder;
    HtmlReportSink sink;
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The script gathers the cells of each row and, apart from them, the text of the paragraph
    // with class filtros. Entities are decoded by the parser, so the comparisons below see the
    // text as a browser would show it.
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, sys\nfrom html.parser import HTMLParser\n"
         u"class P(HTMLParser):\n"
         u"    def __init__(s):\n"
         u"        super().__init__(); s.rows=[]; s.cell=None; s.p=None; s.filters=''\n"
         u"    def handle_starttag(s, t, a):\n"
         u"        if t == 'tr': s.rows.append([])\n"
         u"        if t in ('td', 'th'): s.cell=''\n"
         u"        if t == 'p' and ('class', 'filtros') in a: s.p=''\n"
         u"    def handle_endtag(s, t):\n"
         u"        if t in ('td', 'th'): s.rows[-1].append(s.cell); s.cell=None\n"
         u"        if t == 'p' and s.p is not None: s.filters=s.p; s.p=None\n"
         u"    def handle_data(s, d):\n"
         u"        if s.cell is not None: s.cell += d\n"
         u"        if s.p is not None: s.p += d\n"
         u"p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
         u"print(json.dumps({'filters': p.filters, 'rows': p.rows}))\n"_s,
         target},
        &ok);
    const QJsonObject page = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(page[u"filters"_s].toString(), filterSummary);
    const QJsonArray rows = page[u"rows"_s].toArray();
    const QList<OrderTotals> orders = expectedOrders(db);
    // header + per order (header, items, footer) + total
    qsizetype expected = 2;
    // Two rows beside the items of each order, its header and its footer; the 2 that expected
    // starts from are the captions and the grand total.
    for (const OrderTotals &o : orders)
        expected += o.items + 2;
    EXPECT_EQ(rows.size(), expected);
    EXPECT_EQ(rows.last().toArray()[0].toString(), u"Total geral"_s);
    EXPECT_EQ(rows.last().toArray().last().toString(), QString())
        << "the text column carries no total";
    // Looks through the raw JSON, which works because a formatted number has only ASCII
    // characters; accented letters are escaped there.
    EXPECT_TRUE(json.contains(formatBrazilianNumber(sumOf(orders), 2, true)));
    // Row 0 is the captions, row 1 the header of the first order and row 2 its first detail, with
    // the text in the fifth cell.
    EXPECT_TRUE(rows[2].toArray()[4].toString() == u"a;b\"c"_s) << "text escaped and read back";
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportOutputs,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// With the first column summed, the footers' texts and "Total geral" keep their place: the sums
// go on a line (a row) of their own below them, in the PDF, the XLSX and the HTML.
TEST(ReportOutputsFirstColumnSummed, KeepsTheLabelsOfTheSums)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    // Derives the definition from the shared one by text: two replacements take NRPEDIDO and
    // VRITEM out, the third puts them back at the head with the value first. Each needs the exact
    // spelling and line break of itemsByOrder, for replace() leaves the text as it is when it
    // finds nothing.
    QByteArray json = itemsByOrder;
    json.replace(R"(    {"field": "NRPEDIDO", "caption": "Pedido", "format": "integer"},
)", "");
    json.replace(R"({"field": "VRITEM", "caption": "Valor do item", "format": "number:2"},)",
                 "");
    json.replace(R"("columns": [
)", R"("columns": [
    {"field": "VRITEM", "caption": "Valor do item", "format": "number:2"},
    {"field": "NRPEDIDO", "caption": "Pedido", "format": "integer"},
)");
    const ReportDefinition def = definitionOf(json);
    // Stops here if the edit did not put the summed column first; the checks below would otherwise
    // run on the ordinary layout.
    ASSERT_EQ(def.columns.first().field, u"VRITEM"_s);
    const QList<OrderTotals> orders = expectedOrders(db);
    const QString total = formatBrazilianNumber(sumOf(orders), 2, true);
    QTemporaryDir dir;

    const QString pdf = dir.filePath(u"itens.pdf"_s);
    {
        Binder binder;
        PagedReportSink sink(std::make_unique<PdfStreamWriter>());
        ASSERT_TRUE(run(def, db, sink, binder, pdf).ok);
    }
    const QStringList lines = pdfText(pdf).split(u'\n');
    qsizetype labelLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The trimmed line must equal the label, so a label that shares its line with a sum is not
        // accepted.
        if (lines.at(i).trimmed() == u"Total geral"_s)
            labelLine = i;
    }
    ASSERT_GE(labelLine, 0) << "the label stands alone on its line";
    // The sum has to be on the very next line. value() returns an empty text past the end, which
    // fails the check without an invalid index.
    EXPECT_TRUE(lines.value(labelLine + 1).contains(total)) << lines.value(labelLine + 1).toStdString();
    const QString footer = u"Total do pedido "_s + orders.first().order;
    // The label starts in the narrow value column; finding it whole shows that it may run on past
    // that column's edge.
    EXPECT_TRUE(pdfText(pdf).contains(footer)) << "the footer's text is not cut to the first column";

    const QString xlsx = dir.filePath(u"itens.xlsx"_s);
    {
        Binder binder;
        XlsxReportSink sink;
        ASSERT_TRUE(run(def, db, sink, binder, xlsx).ok);
    }
    const QJsonArray rows = readXlsx(xlsx).value(u"Relatório"_s).toArray();
    qsizetype totalRow = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).toArray().first().toString() == u"Total geral"_s)
            totalRow = i;
    }
    ASSERT_GE(totalRow, 0);
    // In the workbook the sum is in the row below the label, in the same first cell.
    EXPECT_NEAR(rows.at(totalRow + 1).toArray().first().toDouble(), sumOf(orders), 0.005);

    const QString html = dir.filePath(u"itens.html"_s);
    {
        Binder binder;
        HtmlReportSink sink;
        ASSERT_TRUE(run(def, db, sink, binder, html).ok);
    }
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    // The page is searched as source text. Having the tag's end before and </td> after shows that
    // the cell holds this text and nothing else, so label and sum cannot share one.
    EXPECT_TRUE(text.contains(u">Total geral</td>"_s));
    EXPECT_TRUE(text.contains(u'>' + footer + u"</td>"_s));
    EXPECT_TRUE(text.contains(u'>' + total + u"</td>"_s));
}

TEST(ReportPdf, KeepsEveryCharacterWinAnsiOrNot)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    // Mixes letters that WinAnsi has, such as ç, € and the dash, with Greek, Cyrillic, Ğ, the
    // arrow and the check mark, all in one cell, so the drawing has to change fonts within a
    // single text.
    const QString text = u"Ação € — Ωμέγα Ğüzel Привет → ✓"_s;
    const ReportDefinition def = definitionOf(
        R"({"title": "Caracteres", "queries": [{"sql": "SELECT ')" + text.toUtf8() +
        R"(' AS T"}], "columns": [{"field": "T", "width": 150}]})");
    QTemporaryDir dir;
    const QString target = dir.filePath(u"chars.pdf"_s);
    Binder binder;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The whole string must come back in one piece: a change of font that lost, reordered or
    // spread the characters would break the match.
    EXPECT_TRUE(pdfText(target).contains(text)) << pdfText(target).toStdString();
    bool ok = false;
    const QString fonts = runReader(u"pdffonts"_s, {target}, &ok);
    // Checked with contains, since the name of an embedded font may carry a subset prefix.
    EXPECT_TRUE(fonts.contains(u"DejaVuSans"_s)) << "embedded for what WinAnsi lacks";
}

TEST(ReportPdf, BoldTextOutsideWinAnsiKeepsItsTextAndIsDrawnHeavier)
{
    // The embedded font has one weight: its bold is drawn, not a second font.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"negrito.pdf"_s);
    const QString text = u"Ωμέγα Привет"_s;
    // Drives the writer by hand, with no report or sink. The order is open, beginPage, drawing,
    // endPage, close, and both open and close can report an error.
    PdfStreamWriter pdf;
    QString error;
    ASSERT_TRUE(pdf.open(path, QSizeF(300, 100), &error)) << error.toStdString();
    pdf.beginPage();
    // y grows downwards and the page is 100 points high. At 72 dpi a point is a pixel, so the text
    // at 30 falls in pixel rows 0 to 49 and the one at 80 in rows 50 to 86, the two bands the
    // script counts.
    pdf.drawText(10, 30, text, ReportCanvas::Font::Regular, 20);
    pdf.drawText(10, 80, text, ReportCanvas::Font::Bold, 20);
    // At y = 90, below the last counted row, so the line adds no ink to the bold text.
    pdf.drawLine(10, 90, 200, 90, 0.5); // lines keep their own width after bold text
    pdf.endPage();
    ASSERT_TRUE(pdf.close(&error)) << error.toStdString();

    bool ok = false;
    // Two, not three: the heavier drawing must not put its text on the page a second time, or a
    // search or a copy would find it doubled.
    EXPECT_EQ(pdfText(path).count(text), 2) << pdfText(path).toStdString();
    // The ink of each line as poppler renders the page (72 dpi, grey): the top half holds the
    // regular line, the bottom half the bold one.
    const QString ink = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import subprocess, sys\n"
         u"pgm = subprocess.run(['pdftoppm', '-gray', '-r', '72', '-singlefile', sys.argv[1]], "
         u"capture_output=True, check=True).stdout\n"
         u"parts = pgm.split(maxsplit=4)\n"
         u"w, h, pixels = int(parts[1]), int(parts[2]), parts[4]\n"
         u"dark = lambda top, bottom: sum(1 for y in range(top, bottom) for x in range(w) "
         u"if pixels[y * w + x] < 128)\n"
         u"print(dark(0, 50), dark(50, 87))\n"_s,
         path},
        &ok);
    ASSERT_TRUE(ok);
    const QStringList counts = ink.split(u' ');
    ASSERT_EQ(counts.size(), 2) << ink.toStdString();
    const int regular = counts[0].toInt(), bold = counts[1].toInt();
    // Without a floor a page with no regular text would pass the next check, as any ink is more
    // than 1.15 times zero.
    EXPECT_GT(regular, 100) << ink.toStdString();
    EXPECT_GT(bold, regular * 1.15) << "bold draws visibly heavier: " << ink.toStdString();
}

TEST(ReportXlsx, RowsGoOnInTheNextSheetWhenOneIsFull)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    // The recursive statement makes the numbers 1 to 250 without a table, so the value in each row
    // tells its place.
    const ReportDefinition def = definitionOf(
        R"({"title": "Contagem", "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 250) SELECT I FROM N"}], "columns": [{"field": "I", "format": "integer"}], "totals": ["I"]})");
    QTemporaryDir dir;
    const QString target = dir.filePath(u"contagem.xlsx"_s);
    Binder binder;
    XlsxReportSink sink;
    // A low limit lets 250 rows fill two sheets and start a third: 99, 99 and then 52 with the
    // label and the total.
    sink.setRowsPerSheet(100); // the captions and 99 rows a sheet
    ASSERT_TRUE(run(def, db, sink, binder, target).ok);
    const QJsonObject book = readXlsx(target);
    EXPECT_EQ(book.keys(), (QStringList{u"Filtros"_s, u"Relatório"_s, u"Relatório (2)"_s,
                                        u"Relatório (3)"_s}));
    QList<QJsonValue> values;
    for (const QString &sheet : {u"Relatório"_s, u"Relatório (2)"_s, u"Relatório (3)"_s}) {
        const QJsonArray rows = book[sheet].toArray();
        EXPECT_EQ(rows[0].toArray()[0].toString(), u"I"_s) << "captions atop every sheet";
        // Leaves out row 0 of each sheet, so the values of the three sheets join into one run
        // without repeated captions.
        for (qsizetype r = 1; r < rows.size(); ++r)
            values.append(rows[r].toArray()[0]);
    }
    // The summed first column: the label on its row, the total on the next.
    ASSERT_EQ(values.size(), 252) << "250 rows, the label and the total";
    // The numbers must follow on across the sheets; a row lost or repeated at a change of sheet
    // would put the later ones out of step.
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(values[i].toDouble(), i + 1);
    EXPECT_EQ(values[250].toString(), u"Total geral"_s);
    // 31375, the sum of all 250 rows and not of the last sheet alone.
    EXPECT_EQ(values[251].toDouble(), 250 * 251 / 2);
}

// Names match whatever their case and htm stands for HTML. For a file the suffix counts: the dot
// in the folder a.b is not taken for one, and a name without a suffix has no format.
TEST(ReportFileFormat, NamesAndExtensions)
{
    EXPECT_EQ(reportFormatFromName(u"PDF"_s), ReportFileFormat::Pdf);
    EXPECT_EQ(reportFormatFromName(u"htm"_s), ReportFileFormat::Html);
    EXPECT_EQ(reportFormatFromName(u"txt"_s), std::nullopt);
    EXPECT_EQ(reportFormatOfFile(u"/tmp/a.b/relatorio.XLSX"_s), ReportFileFormat::Xlsx);
    EXPECT_EQ(reportFormatOfFile(u"/tmp/relatorio"_s), std::nullopt);
}

// A column's font weight in every output that has one: its detail cells bold, the other columns'
// not; the PDF cuts a bold text to fit with bold widths. CSV carries no weight.
namespace {

// B, V and D bold (text, number, date); A and C normal. S: the same narrow text in a normal and a
// bold column of the same width: it fits in regular widths, not in bold ones.
const QByteArray weighted = R"({
  "title": "Pesos",
  "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3) SELECT 'normal' || I AS A, 'negrito' || I AS B, I * 1.5 AS V, I AS C, '2024-01-0' || I AS D, 'iiiiiiiiiiii' AS S1, 'iiiiiiiiiiii' AS S2 FROM N"}],
  "columns": [
    {"field": "A", "caption": "Normal", "width": 25},
    {"field": "B", "caption": "Negrito", "width": 25, "fontWeight": "bold"},
    {"field": "V", "caption": "Valor", "width": 25, "format": "number:2", "fontWeight": "bold"},
    {"field": "C", "caption": "Contagem", "width": 25, "format": "integer", "fontWeight": "normal"},
    {"field": "D", "caption": "Data", "width": 25, "format": "date", "fontWeight": "bold"},
    {"field": "S1", "caption": "S1", "width": 10},
    {"field": "S2", "caption": "S2", "width": 10, "fontWeight": "bold"}
  ],
  "totals": ["V", "C"]
})";

// A paint device that keeps, of what a painter draws on it, each text with its font's boldness.
class TextRecorder : public QPaintDevice
{
public:
    QList<QPair<QString, bool>> texts() const { return engine_.texts; }
    // QPaintDevice declares this const but wants an engine that can be written to, hence the
    // mutable member.
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    // About an A4 page at 72 dpi, so one device unit is one point. Qt turns point sizes of fonts
    // into pixels with these resolutions, so they must not be zero.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 596;
        case PdmHeight: return 842;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        // Claims all features, so QPainter passes the drawing on without emulating what an engine
        // lacks, and text arrives in drawTextItem.
        Engine() : QPaintEngine(AllFeatures) {}
        // QPainter becomes active only when this returns true.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // The one call that is recorded. The boldness is read from the font of the item, so it is
        // the weight the painter really used.
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts.append({item.text(), item.font().bold()});
        }
        Type type() const override { return User; }
        QList<QPair<QString, bool>> texts;
    };
    mutable Engine engine_;
};

// Each test sets db after DATABASE_OR_SKIP has supplied the parameters, and only then calls
// write(), which dereferences it.
class ColumnWeight : public ::testing::Test
{
protected:
    void SetUp() override { def = definitionOf(weighted); }

    // Runs the definition into the sink: into a file of that name, or for the screen (no name).
    template<class Sink>
    QString write(Sink &sink, const QString &name)
    {
        // The sink comes from the test, as its type is what differs; the definition, the database
        // and the row count are the same for all of them.
        Binder binder;
        const QString target = name.isEmpty() ? QString() : dir.filePath(name);
        const ReportRunResult result = run(def, *db, sink, binder, target);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning QString cannot do.
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.rows, 3);
        return target;
    }

    QTemporaryDir dir;
    ReportDefinition def;
    std::optional<TConnectionParams> db;
};

} // namespace

TEST_F(ColumnWeight, PdfDrawsTheBoldColumnsWithTheBoldFontAndCutsWithItsWidths)
{
    DATABASE_OR_SKIP(Engine::Sqlite, params);
    db = params;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const QString pdf = write(sink, u"pesos.pdf"_s);
    // Every run of text, bold or not, as poppler reads them (it marks bold fonts with <b>).
    bool ok = false;
    // The script breaks the text into words and notes for each whether it was inside a b element;
    // what follows such an element, its tail, counts as regular.
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, subprocess, sys, xml.etree.ElementTree as ET\n"
         u"x = subprocess.run(['pdftohtml', '-xml', '-i', '-stdout', '-q', sys.argv[1]], "
         u"capture_output=True, check=True).stdout\n"
         u"runs = []\n"
         u"for t in ET.fromstring(x).iter('text'):\n"
         u"    runs += [[w, False] for w in (t.text or '').split()]\n"
         u"    for c in t:\n"
         u"        runs += [[w, c.tag == 'b'] for w in ''.join(c.itertext()).split()]\n"
         u"        runs += [[w, False] for w in (c.tail or '').split()]\n"
         u"print(json.dumps(runs))\n"_s,
         pdf},
        &ok);
    ASSERT_TRUE(ok);
    QHash<QString, int> bold, regular; // word -> times drawn so
    // The condition picks one of the two tables and the word's count there goes up; operator[]
    // starts an unknown word at 0.
    for (const QJsonValue &run : QJsonDocument::fromJson(json.toUtf8()).array())
        ++(run[1].toBool() ? bold : regular)[run[0].toString()];
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        EXPECT_EQ(regular.value(u"normal"_s + n), 1) << json.toStdString();
        EXPECT_EQ(bold.value(u"normal"_s + n), 0);
        EXPECT_EQ(bold.value(u"negrito"_s + n), 1);
        EXPECT_EQ(regular.value(u"negrito"_s + n), 0);
        // 1,50, 3,00 and 4,50. The total of the column is 9,00, so it cannot be mistaken for a
        // detail and each count stays at 1.
        EXPECT_EQ(bold.value(formatBrazilianNumber(i * 1.5, 2, true)), 1);
        EXPECT_EQ(bold.value(u"0%1/01/2024"_s.arg(i)), 1);
    }

    // The same text: whole in the normal column, cut in the bold one with bold widths.
    const QString whole = u"iiiiiiiiiiii"_s;
    // Three rows, so three whole texts in S1. All of S2 must be cut, which the next check and the
    // count of cuts establish together.
    EXPECT_EQ(regular.value(whole), 3);
    EXPECT_EQ(bold.value(whole), 0);
    // How many letters fit is not fixed here. A cut is any bold word that ends in the ellipsis and
    // is otherwise a beginning of the whole text; the counts of the different cuts are added up.
    int cuts = 0;
    for (auto it = bold.cbegin(); it != bold.cend(); ++it) {
        if (it.key().endsWith(u'…') && whole.startsWith(it.key().chopped(1))) {
            // Ellipsis included, the cut must be shorter than the 12 letters.
            EXPECT_LT(it.key().size(), whole.size());
            cuts += it.value();
        }
    }
    EXPECT_EQ(cuts, 3) << json.toStdString();
}

TEST_F(ColumnWeight, XlsxDetailCellsOfABoldColumnAreBoldWithTheirNumberFormat)
{
    DATABASE_OR_SKIP(Engine::Sqlite, params);
    db = params;
    XlsxReportSink sink;
    const QString xlsx = write(sink, u"pesos.xlsx"_s);
    // Per detail row (rows 2 to 4 of the sheet): each cell's type (s text, n number, d date), bold
    // and number format.
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, sys, openpyxl\n"
         u"ws = openpyxl.load_workbook(sys.argv[1])['Relatório']\n"
         u"print(json.dumps([[[c.data_type, bool(c.font.b), c.number_format] "
         u"for c in row] for row in ws.iter_rows(min_row=2, max_row=4)]))\n"_s,
         xlsx},
        &ok);
    ASSERT_TRUE(ok);
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8()).array();
    ASSERT_EQ(rows.size(), 3) << json.toStdString();
    // One entry per column in the order of the definition, the same for the three rows. Bold must
    // not cost a cell its format: V keeps #,##0.00 and D keeps dd/mm/yyyy. C, an integer column,
    // has the plain 0.
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        ["s", false, "General"], ["s", true, "General"], ["n", true, "#,##0.00"],
        ["n", false, "0"], ["d", true, "dd/mm/yyyy"], ["s", false, "General"],
        ["s", true, "General"]])").array();
    for (const QJsonValue &row : rows)
        EXPECT_EQ(row.toArray(), expected) << json.toStdString();
}

TEST_F(ColumnWeight, HtmlDetailCellsOfABoldColumnAreBold)
{
    DATABASE_OR_SKIP(Engine::Sqlite, params);
    db = params;
    HtmlReportSink sink;
    const QString html = write(sink, u"pesos.html"_s);
    // The detail rows' cells: their text and whether the page's own style makes them bold.
    bool ok = false;
    // Bold is worked out from the page itself: the script collects the classes whose style rule
    // sets font-weight:bold, and a cell is bold when it carries one of them. Rows whose tr has a
    // class are left out, and so are rows without td cells.
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, re, sys\nfrom html.parser import HTMLParser\n"
         u"class P(HTMLParser):\n"
         u"    def __init__(s):\n"
         u"        super().__init__(); s.rows=[]; s.cell=None; s.style=''; s.instyle=False\n"
         u"    def handle_starttag(s, t, a):\n"
         u"        a = dict(a)\n"
         u"        if t == 'style': s.instyle = True\n"
         u"        if t == 'tr': s.rows.append([]) if 'class' not in a else s.rows.append(None)\n"
         u"        if t == 'td' and s.rows[-1] is not None:\n"
         u"            s.cell = ['', a.get('class', '').split()]\n"
         u"    def handle_endtag(s, t):\n"
         u"        if t == 'style': s.instyle = False\n"
         u"        if t == 'td' and s.cell is not None: s.rows[-1].append(s.cell); s.cell=None\n"
         u"    def handle_data(s, d):\n"
         u"        if s.instyle: s.style += d\n"
         u"        if s.cell is not None: s.cell[0] += d\n"
         u"p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
         u"bold = set(re.findall(r'\\.([a-z]+)\\{font-weight:bold\\}', p.style))\n"
         u"rows = [r for r in p.rows if r]\n"
         u"print(json.dumps([[[c[0], bool(bold & set(c[1]))] for c in r] for r in rows]))\n"_s,
         html},
        &ok);
    ASSERT_TRUE(ok);
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8()).array();
    // Exactly the details: a caption or total row that got through the script's filter would make
    // the count differ.
    ASSERT_EQ(rows.size(), 3) << json.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        // Unlike the PDF, the page keeps the narrow text of S2 whole; only its weight differs from
        // S1.
        const QJsonArray expected{
            QJsonArray{QString(u"normal"_s + n), false},
            QJsonArray{QString(u"negrito"_s + n), true},
            QJsonArray{formatBrazilianNumber((i + 1) * 1.5, 2, true), true},
            QJsonArray{n, false},
            QJsonArray{u"0%1/01/2024"_s.arg(n), true},
            QJsonArray{u"iiiiiiiiiiii"_s, false},
            QJsonArray{u"iiiiiiiiiiii"_s, true}};
        EXPECT_EQ(rows[i].toArray(), expected) << json.toStdString();
    }
}

TEST_F(ColumnWeight, PreviewPagesPaintTheBoldColumnsInBold)
{
    DATABASE_OR_SKIP(Engine::Sqlite, params);
    db = params;
    // Declared before the sink because the canvas inside the sink is built on a reference to it;
    // the store is thus destroyed after it.
    PageStore pages;
    PagedReportSink sink(std::make_unique<PageStoreCanvas>(pages));
    // The empty name leaves the run without a target file, and the pages end up in the store.
    write(sink, QString());
    ASSERT_EQ(pages.count(), 1);
    TextRecorder device;
    {
        // The inner block ends the painter before the device is read, as a painter must not
        // outlive the device it paints on.
        QPainter painter(&device);
        pages.page(0).paint(painter, 1); // as the preview and the printer replay it
    }
    QHash<QString, bool> boldOf;
    // A text drawn more than once keeps the weight of its last drawing, since insert replaces the
    // earlier entry.
    for (const auto &[text, bold] : device.texts())
        boldOf.insert(text, bold);
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        // The default is the opposite of what is expected here and below, so a text that was not
        // painted at all fails instead of passing as normal or bold.
        EXPECT_EQ(boldOf.value(u"normal"_s + n, true), false);
        EXPECT_EQ(boldOf.value(u"negrito"_s + n, false), true);
        EXPECT_EQ(boldOf.value(formatBrazilianNumber(i * 1.5, 2, true), false), true);
        EXPECT_EQ(boldOf.value(u"0%1/01/2024"_s.arg(n), false), true);
    }
    EXPECT_EQ(boldOf.value(u"iiiiiiiiiiii"_s, true), false) << "whole, and normal";
    // Seven letters and the ellipsis fit the width in bold, where the regular font holds all
    // twelve. A change to the fonts' widths, the font size or the cell's margins can move this
    // number.
    EXPECT_TRUE(boldOf.value(u"iiiiiii…"_s, false)) << "cut with bold widths, as in the PDF";
}
