// The data formats read back by real readers: CSV through Python's csv module (the fields of the
// groups leading every row, text that a spreadsheet would run as a formula neutralised, numbers
// untouched) and the layout of the XLSX sheets through openpyxl (frozen captions, the autofilter,
// the data sheets first and "Filtros" last).
#include "support/ReportRuns.h"

#include <reports/CsvReportSink.h>
#include <reports/XlsxReportSink.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// Checks CSV and XLSX output by writing real files and reading them back with Python. The cell and
// group tests drive a CsvReportSink by hand through writeCsv, which plays the part of the run:
// begin, the group keys that changed, the row, finish. The other tests execute a whole report
// against a demo database and look at the resulting file. The hand-driven tests give exact control
// over values and keys, while the full runs show that the sink receives the same things from a
// query.
struct CsvCellCase
{
    const char *name;
    QVariant value;
    ReportFormat::Kind kind;
    QString written; // the cell as the csv module reads it
};

void PrintTo(const CsvCellCase &c, std::ostream *os)
{
    *os << c.name;
}

class CsvCells : public ::testing::TestWithParam<CsvCellCase>
{
};

// One decimal is fixed here, which is why the expected cells read "-12,5" for -12.5 and "2,0" for
// 2.0. Two columns built by this share the field name "C" until a test sets its own.
ReportColumn columnOf(ReportFormat::Kind kind, const QString &caption = u"C"_s)
{
    ReportColumn c;
    c.field = u"C"_s;
    c.caption = caption;
    c.format.kind = kind;
    c.format.decimals = 1;
    return c;
}

// Writes the rows with the sink and returns the file as the csv module reads it, captions first.
// groupKeys runs parallel to rows, with one key per group level for each row.
QList<QStringList> writeCsv(const ReportDefinition &def, const QList<QVariantList> &rows,
                            const QList<QVariantList> &groupKeys = {})
{
    // The folder is deleted when this goes out of scope, so the file is read in the return
    // statement, while it still exists.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"celulas.csv"_s);
    CsvReportSink sink;
    QString error;
    EXPECT_TRUE(
        sink.begin(ReportRunInfo{&def, QString(), QDateTime::currentDateTime()}, path, &error))
        << error.toStdString();
    for (int r = 0; r < rows.size(); ++r) {
        // value(r) gives an empty list past the end, so a caller without groups can leave
        // groupKeys out and this loop does nothing.
        for (int g = 0; g < groupKeys.value(r).size(); ++g) {
            if (groupKeys.at(r).at(g).isValid()) // an invalid key: that group goes on
                sink.groupStarted(g, groupKeys.at(r).at(g));
        }
        // The row comes after its groups have been announced, since the sink puts the current keys
        // in front of it.
        sink.detail(rows.at(r));
    }
    EXPECT_TRUE(sink.finish(&error)) << error.toStdString();
    return readCsv(path);
}

// Sheets in workbook order: name, frozen cell, autofilter range and rows.
QJsonArray xlsxLayout(const QString &path)
{
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, sys, openpyxl\n"
         u"wb = openpyxl.load_workbook(sys.argv[1])\n"
         u"print(json.dumps([{'name': ws.title, 'freeze': ws.freeze_panes,\n"
         u"                   'filter': ws.auto_filter.ref, 'rows': ws.max_row,\n"
         u"                   'last': ws.cell(ws.max_row, 1).value} for ws in wb.worksheets]))\n"_s,
         path},
        &ok);
    // Output that is not JSON parses to an empty array, so a reader that failed shows up in the
    // caller's check of the sheet count.
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

} // namespace

TEST_P(CsvCells, TextThatWouldRunAsAFormulaIsNeutralisedNumbersNever)
{
    const CsvCellCase &c = GetParam();
    ReportDefinition def;
    def.title = u"Células"_s;
    // The fixed second column shows that the cell under test ended where it should: the "Equals"
    // value holds both ';' and quotes, and "fim" must still be read as the next field.
    def.columns = {columnOf(c.kind), columnOf(ReportFormat::Kind::Text)};
    const QList<QStringList> read = writeCsv(def, {{c.value, u"fim"_s}});
    // Captions and one row. A bare carriage return left unquoted could split the line in two and
    // would be caught here.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1], (QStringList{c.written, u"fim"_s}));
}

// The guard looks at the first character of text, so "a=b+c" passes unchanged while "-2+3" gains
// an apostrophe. A value that is a number stays a number even in a text column (-5), and text that
// reads as a number in a number column is formatted as one ("-12.5" becomes "-12,5").
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvCells,
    ::testing::Values(
        CsvCellCase{"Equals", u"=HYPERLINK(\"http://127.0.0.1/\";\"x\")"_s,
                    ReportFormat::Kind::Text, u"'=HYPERLINK(\"http://127.0.0.1/\";\"x\")"_s},
        CsvCellCase{"Plus", u"+55 11 5555"_s, ReportFormat::Kind::Text, u"'+55 11 5555"_s},
        CsvCellCase{"Minus", u"-2+3"_s, ReportFormat::Kind::Text, u"'-2+3"_s},
        CsvCellCase{"At", u"@SUM(A1:A9)"_s, ReportFormat::Kind::Text, u"'@SUM(A1:A9)"_s},
        CsvCellCase{"Tab", u"\t=1+1"_s, ReportFormat::Kind::Text, u"'\t=1+1"_s},
        CsvCellCase{"CarriageReturn", u"\r=1+1"_s, ReportFormat::Kind::Text, u"'\r=1+1"_s},
        CsvCellCase{"FormulaCharLater", u"a=b+c"_s, ReportFormat::Kind::Text, u"a=b+c"_s},
        CsvCellCase{"Empty", u""_s, ReportFormat::Kind::Text, u""_s},
        CsvCellCase{"NumberInTextColumn", qlonglong(-5), ReportFormat::Kind::Text, u"-5"_s},
        // A code column keeps text as it is, so the guard sees it too (text in a date column
        // never reaches a sink: the run refuses it).
        CsvCellCase{"TextInCodeColumn", u"=cmd|' /C calc'!A0"_s, ReportFormat::Kind::Code,
                    u"'=cmd|' /C calc'!A0"_s},
        CsvCellCase{"NegativeNumber", -12.5, ReportFormat::Kind::Number, u"-12,5"_s},
        CsvCellCase{"NegativeInteger", qlonglong(-3), ReportFormat::Kind::Integer, u"-3"_s},
        CsvCellCase{"NegativeNumberAsText", u"-12.5"_s, ReportFormat::Kind::Number, u"-12,5"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvGroups, EveryRowLeadsWithTheFieldsOfItsGroups)
{
    ReportDefinition def;
    def.title = u"Grupos"_s;
    def.columns = {columnOf(ReportFormat::Kind::Text, u"Produto"_s),
                   columnOf(ReportFormat::Kind::Number, u"Valor"_s)};
    // This field name is what ties the column to the product group below, which takes over its
    // caption.
    def.columns[0].field = u"CDPRODUTO"_s;
    def.columns[1].field = u"VALOR"_s;
    ReportGroup client;
    client.field = u"CDCLIENTE"_s; // not a column, no caption: the field's name
    ReportGroup order;
    order.field = u"NRPEDIDO"_s;
    order.caption = u"Pedido"_s;
    ReportGroup product;
    product.field = u"CDPRODUTO"_s; // a column: its caption and its format
    def.groups = {client, order, product};
    // The second row passes two invalid keys, so the sink has to repeat the client and order it
    // was last told, '=000001 and 10, while the product moves on to P2.
    const QList<QStringList> read =
        writeCsv(def, {{u"P1"_s, -1.5}, {u"P2"_s, 2.0}, {u"=P3"_s, 3.0}},
                 {{u"=000001"_s, qlonglong(10), u"P1"_s},
                  {QVariant(), QVariant(), u"P2"_s}, // only the innermost group changed
                  {u"000002"_s, qlonglong(-11), u"=P3"_s}});
    // Three group fields lead the two report columns, so the product appears twice, once as group
    // and once as column. Keys follow the same guard as cells: the text "=000001" gains an
    // apostrophe, the number -11 does not.
    EXPECT_EQ(read, (QList<QStringList>{
                        {u"CDCLIENTE"_s, u"Pedido"_s, u"Produto"_s, u"Produto"_s, u"Valor"_s},
                        {u"'=000001"_s, u"10"_s, u"P1"_s, u"P1"_s, u"-1,5"_s},
                        {u"'=000001"_s, u"10"_s, u"P2"_s, u"P2"_s, u"2,0"_s},
                        {u"000002"_s, u"-11"_s, u"'=P3"_s, u"'=P3"_s, u"3,0"_s}}));
}

// Runs the same grouped report on both engines, as values may arrive from their drivers as
// different types.
class CsvGroupedRun : public ::testing::TestWithParam<Engine>
{
};

TEST_P(CsvGroupedRun, HasItsGroupValuesOnEveryRowAndNoSubtotalLines)
{
    // The macro declares db and returns from the test when there is no database, so it has to
    // stand in the body of a void function.
    DATABASE_OR_SKIP(GetParam(), db);
    const ReportDefinition def = definitionOf(itemsByOrder);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"itens.csv"_s);
    Binder binder;
    CsvReportSink sink;
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QList<QStringList> rows = readCsv(target);
    // One caption line on top of the rows the run counted; a subtotal or total line would make the
    // file longer.
    ASSERT_EQ(rows.size(), result.rows + 1) << "no subtotal or total lines";
    EXPECT_EQ(rows[0].first(), u"Pedido"_s);
    // Field 0 is the group value the sink puts in front and field 1 comes from the row itself, so
    // a key left over from the previous order would differ here.
    for (qsizetype r = 1; r < rows.size(); ++r)
        ASSERT_EQ(rows[r][0], rows[r][1]) << "the order of row " << r;
}

INSTANTIATE_TEST_SUITE_P(Engines, CsvGroupedRun,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

TEST(XlsxLayout, CaptionsFrozenAndFilteredOnEveryDataSheetAndFiltrosLast)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    // The query counts from 1 to 250 without touching a table. T stands first so that column A is
    // text, where the label of the total line is looked for below.
    const ReportDefinition def = definitionOf(
        R"({"title": "Contagem", "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 250) SELECT I, 'x' || I AS T FROM N"}], "columns": [{"field": "T"}, {"field": "I", "format": "integer"}], "totals": ["I"]})");
    QTemporaryDir dir;
    const QString target = dir.filePath(u"contagem.xlsx"_s);
    Binder binder;
    XlsxReportSink sink;
    sink.setRowsPerSheet(100); // the captions and 99 rows a sheet
    ASSERT_TRUE(run(def, db, sink, binder, target).ok);
    const QJsonArray sheets = xlsxLayout(target);
    // Three data sheets and "Filtros"; on a mismatch the whole layout is printed.
    ASSERT_EQ(sheets.size(), 4) << QJsonDocument(sheets).toJson().toStdString();
    const auto sheet = [&](int i) { return sheets.at(i).toObject(); };
    EXPECT_EQ(sheet(0)[u"name"_s].toString(), u"Relatório"_s);
    EXPECT_EQ(sheet(1)[u"name"_s].toString(), u"Relatório (2)"_s);
    EXPECT_EQ(sheet(2)[u"name"_s].toString(), u"Relatório (3)"_s);
    EXPECT_EQ(sheet(3)[u"name"_s].toString(), u"Filtros"_s);
    // Freezing at A2 keeps what lies above row 2 in place, which is the caption row.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheet(i)[u"freeze"_s].toString(), u"A2"_s) << "sheet " << i;
    EXPECT_EQ(sheet(0)[u"filter"_s].toString(), u"A1:B100"_s);
    EXPECT_EQ(sheet(1)[u"filter"_s].toString(), u"A1:B100"_s);
    // 250 rows: 99 + 99 + 52, then the total, which stays out of the filter.
    EXPECT_EQ(sheet(2)[u"rows"_s].toInt(), 54);
    // "last" is column A of the sheet's last used row.
    EXPECT_EQ(sheet(2)[u"last"_s].toString(), u"Total geral"_s);
    // The captions and 52 rows end at row 53, and the total follows on row 54. A range that
    // reached 54 would sort and filter the total along with the data.
    EXPECT_EQ(sheet(2)[u"filter"_s].toString(), u"A1:B53"_s);
    // openpyxl gives None for a sheet without a filter or frozen cell, which arrives here as a
    // JSON null.
    EXPECT_TRUE(sheet(3)[u"filter"_s].isNull());
    EXPECT_TRUE(sheet(3)[u"freeze"_s].isNull());
}
