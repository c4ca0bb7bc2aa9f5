// Every file format read back by a real reader: PDF through pdfinfo and pdftotext, XLSX through
// openpyxl, CSV through Python's csv module (test_report_run), HTML through Python's HTML parser.
// Each shows the rows, the group totals and the filter summary; the PDF its "Página X de Y" and
// every character of the data, WinAnsi or not.
#include "support/ReportRuns.h"

#include <reports/HtmlReportSink.h>
#include <reports/PagedReportSink.h>
#include <reports/PdfStreamWriter.h>
#include <reports/ReportFileFormat.h>
#include <reports/ReportValueFormat.h>
#include <reports/XlsxReportSink.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

struct OrderTotals
{
    QString order;
    int items;
    double value;
};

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

double sumOf(const QList<OrderTotals> &orders)
{
    double total = 0;
    for (const OrderTotals &o : orders)
        total += o.value;
    return total;
}

QString pdfText(const QString &pdf, int page = 0)
{
    bool ok = false;
    QStringList args{u"-layout"_s};
    if (page > 0)
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    return runReader(u"pdftotext"_s, args << pdf << u"-"_s, &ok);
}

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
    ASSERT_GT(pages, 1);
    EXPECT_EQ(result.pages, pages);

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
        const qsizetype at = all.indexOf(footer + u' ');
        ASSERT_GE(at, 0) << footer.toStdString();
        const QString line = all.mid(at, all.indexOf(u'\n', at) - at);
        EXPECT_TRUE(line.contains(formatBrazilianNumber(o.value, 2, true))) << line.toStdString();
    }
    EXPECT_TRUE(all.contains(u"Total geral"_s));
    EXPECT_TRUE(all.contains(formatBrazilianNumber(sumOf(orders), 2, true)));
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
    ASSERT_EQ(book.keys(), (QStringList{u"Filtros"_s, u"Relatório"_s}));
    EXPECT_EQ(book[u"Filtros"_s].toArray()[1].toArray()[1].toString(), filterSummary);

    const QJsonArray rows = book[u"Relatório"_s].toArray();
    EXPECT_EQ(rows[0].toArray()[0].toString(), u"Pedido"_s);
    const QList<OrderTotals> orders = expectedOrders(db);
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
        EXPECT_NEAR(footer[3].toDouble(), o.value, 0.005);
    }
    const QJsonArray total = rows[r++].toArray();
    EXPECT_EQ(total[0].toString(), u"Total geral"_s);
    EXPECT_NEAR(total[3].toDouble(), sumOf(orders), 0.01);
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
    for (const OrderTotals &o : orders)
        expected += o.items + 2;
    EXPECT_EQ(rows.size(), expected);
    EXPECT_EQ(rows.last().toArray()[0].toString(), u"Total geral"_s);
    EXPECT_EQ(rows.last().toArray().last().toString(), QString())
        << "the text column carries no total";
    EXPECT_TRUE(json.contains(formatBrazilianNumber(sumOf(orders), 2, true)));
    EXPECT_TRUE(rows[2].toArray()[4].toString() == u"a;b\"c"_s) << "text escaped and read back";
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportOutputs,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

TEST(ReportPdf, KeepsEveryCharacterWinAnsiOrNot)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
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
    EXPECT_TRUE(pdfText(target).contains(text)) << pdfText(target).toStdString();
    bool ok = false;
    const QString fonts = runReader(u"pdffonts"_s, {target}, &ok);
    EXPECT_TRUE(fonts.contains(u"DejaVuSans"_s)) << "embedded for what WinAnsi lacks";
}

TEST(ReportXlsx, RowsGoOnInTheNextSheetWhenOneIsFull)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    const ReportDefinition def = definitionOf(
        R"({"title": "Contagem", "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 250) SELECT I FROM N"}], "columns": [{"field": "I", "format": "integer"}], "totals": ["I"]})");
    QTemporaryDir dir;
    const QString target = dir.filePath(u"contagem.xlsx"_s);
    Binder binder;
    XlsxReportSink sink;
    sink.setRowsPerSheet(100); // the captions and 99 rows a sheet
    ASSERT_TRUE(run(def, db, sink, binder, target).ok);
    const QJsonObject book = readXlsx(target);
    EXPECT_EQ(book.keys(), (QStringList{u"Filtros"_s, u"Relatório"_s, u"Relatório (2)"_s,
                                        u"Relatório (3)"_s}));
    QList<double> values;
    for (const QString &sheet : {u"Relatório"_s, u"Relatório (2)"_s, u"Relatório (3)"_s}) {
        const QJsonArray rows = book[sheet].toArray();
        EXPECT_EQ(rows[0].toArray()[0].toString(), u"I"_s) << "captions atop every sheet";
        for (qsizetype r = 1; r < rows.size(); ++r)
            values.append(rows[r].toArray()[0].toDouble());
    }
    ASSERT_EQ(values.size(), 251) << "250 rows and the total";
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(values[i], i + 1);
}

TEST(ReportFileFormat, NamesAndExtensions)
{
    EXPECT_EQ(reportFormatFromName(u"PDF"_s), ReportFileFormat::Pdf);
    EXPECT_EQ(reportFormatFromName(u"htm"_s), ReportFileFormat::Html);
    EXPECT_EQ(reportFormatFromName(u"txt"_s), std::nullopt);
    EXPECT_EQ(reportFormatOfFile(u"/tmp/a.b/relatorio.XLSX"_s), ReportFileFormat::Xlsx);
    EXPECT_EQ(reportFormatOfFile(u"/tmp/relatorio"_s), std::nullopt);
}
