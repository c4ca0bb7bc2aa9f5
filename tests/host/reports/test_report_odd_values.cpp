// Odd values through real definitions and every file format, read back by real readers: whole
// numbers at the ends of 64 bits, very large doubles, doubles rounded by their digits, text and
// non-finite numbers in number columns, dates that do not exist, codes; and sums in decimal, the
// same cents on SQLite and PostgreSQL.
#include "support/ReportRuns.h"
#include "support/ScratchDatabases.h"

#include <reports/ReportFileFormat.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// The fixture databases: SQLite keeps each value as it was written (a column without affinity);
// PostgreSQL has a table per type. ITENS holds 32 amounts that add up to 161060.96.
class OddValueDatabases : public ::testing::Environment
{
public:
    // gtest calls this after the last test has run. Dropping the database object here, and not in
    // the destructor, means it goes before gtest destroys its environments at process exit.
    void TearDown() override { postgres.reset(); }

    // Builds the SQLite file on the first call and hands out the same parameters afterwards. A
    // build error is kept in sqliteError, so each test that asks for the database fails with that
    // text and gets nullopt; the caller then has only to return.
    std::optional<TConnectionParams> sqlite()
    {
        // The flag goes up before the work, so a build that failed halfway is not tried again: its
        // CREATE TABLE would stop at a table that exists already and hide the first error.
        if (!sqliteBuilt) {
            sqliteBuilt = true;
            // The folder is made at the first use, not when the environment is constructed, which
            // happens before main. It has to live as long as the environment, since the tests open
            // the file by its path.
            dir.emplace();
            sqliteParams.driver = u"QSQLITE"_s;
            sqliteParams.databaseName = dir->filePath(u"valores.sqlite"_s);
            // V in VALORES has no declared type, so '12.50' stays text and 45000 stays an integer.
            // V in ITENS has numeric affinity, and SQLite keeps 5033.15 there as a binary double,
            // not as a decimal.
            sqliteError = scratch::execute(
                sqliteParams, QStringList{u"CREATE TABLE VALORES (CASO TEXT, SEQ INTEGER, V)"_s,
                                          u"CREATE TABLE ITENS (V NUMERIC(12, 2))"_s} +
                                  amounts());
        }
        EXPECT_TRUE(sqliteError.isEmpty()) << sqliteError.toStdString();
        if (!sqliteError.isEmpty())
            return std::nullopt;
        return sqliteParams;
    }

    // nullopt with *skip set when no server is configured.
    std::optional<TConnectionParams> postgresDb(QString *skip)
    {
        // Built once, like the SQLite file, with three outcomes kept for later calls: a skip text,
        // an error text, or a database ready to use.
        if (!postgresBuilt) {
            postgresBuilt = true;
            const auto server = scratch::postgresFromEnvironment(&postgresSkip);
            if (server) {
                // The object is kept in a member because later tests read its params(); it is
                // released in TearDown.
                postgres = std::make_unique<scratch::PostgresDatabase>(*server);
                postgresError = postgres->error();
                if (postgresError.isEmpty()) {
                    // A PostgreSQL column converts what is put in it, so each type under test
                    // needs a table of its own. VALORES_NUMERIC has no precision: with the
                    // NUMERIC(12, 2) of ITENS, 0.005 would be rounded before the report read it.
                    QStringList statements{u"CREATE TABLE ITENS (V NUMERIC(12, 2))"_s};
                    for (const char *type : {"NUMERIC", "FLOAT8", "BIGINT", "TEXT"})
                        statements.append(
                            u"CREATE TABLE VALORES_%1 (CASO TEXT, SEQ INTEGER, V %1)"_s.arg(
                                QLatin1StringView(type)));
                    postgresError = scratch::execute(postgres->params(), statements + amounts());
                }
            }
        }
        *skip = postgresSkip;
        // The skip text is looked at before the error: having no server is not a failure, while a
        // server that refused the statements is.
        if (!postgresSkip.isEmpty())
            return std::nullopt;
        EXPECT_TRUE(postgresError.isEmpty()) << postgresError.toStdString();
        if (!postgresError.isEmpty())
            return std::nullopt;
        return postgres->params();
    }

    // 31 times 5033.15 is 156027.65, and 5033.31 brings it to 161060.96. The last amount is 16
    // cents above the others, and 0.16 / 32 is 0.005, so the average falls exactly on half a cent:
    // 5033.155. Changing one amount loses that tie.
    static QStringList amounts()
    {
        QStringList out;
        for (int i = 0; i < 31; ++i)
            out.append(u"INSERT INTO ITENS VALUES (5033.15)"_s);
        out.append(u"INSERT INTO ITENS VALUES (5033.31)"_s);
        return out;
    }

    bool sqliteBuilt = false, postgresBuilt = false;
    std::optional<QTemporaryDir> dir;
    TConnectionParams sqliteParams;
    QString sqliteError, postgresSkip, postgresError;
    std::unique_ptr<scratch::PostgresDatabase> postgres;
};

// The function's static makes one environment, registered once, however often it is called. It is
// held by a plain pointer because gtest deletes it; a smart pointer here would delete it a second
// time.
OddValueDatabases &databases()
{
    static OddValueDatabases *d = [] {
        auto *created = new OddValueDatabases;
        ::testing::AddGlobalTestEnvironment(created); // gtest owns it from here
        return created;
    }();
    return *d;
}
// Runs the registration while the program's globals are initialised, since gtest wants its
// environments before RUN_ALL_TESTS. The comma drops the reference and leaves 0 as the value.
const int registered = (databases(), 0);

// One case: the column's format, the rows as SQL literals, and either what every output shows or
// the refusal. On PostgreSQL, pgType names the table (the column's type).
struct OddValue
{
    // Does three jobs: the suffix of the test's name, so letters and digits only and no
    // duplicates; the value of CASO that marks the case's rows; and the value bound to P_CASO.
    const char *name;
    Engine engine;
    const char *pgType;
    const char *format;
    // Pasted into the INSERT as they stand, so a text brings its own quotes: 1.5 is a number,
    // 'abc' between quotes is a text. Their order gives SEQ, and with it the row number in a
    // refusal.
    QStringList rows;
    // Rounding follows the decimal digits, halves away from zero. 2.675 shows as 2,68 although the
    // nearest double lies a little below 2.675, and 0.125 shows as 0,13 where rounding to even
    // would give 0,12.
    QStringList shown; // per row, as the PDF and the HTML write it
    // Decimal comma as in shown, but without the thousands dots: 100000000000000000000,00 for
    // 1e20.
    QStringList csv;   // per row, the CSV cell
    // A number here asks for a number cell and a string for a text or a date. The code '00123'
    // stays a string, as a number cell would lose its zeros.
    QJsonArray xlsx;   // per row, the cell as openpyxl reads it
    // Sum of the values before rounding: 1.001 and 0.004 show as 1,00 and 0,00, yet their total is
    // 1,01, from 1.005. Empty means that the test checks no sum.
    QString total;     // the shown total, for the number formats
    double xlsxTotal = 0;
    // False for 1e300 alone: with 301 digits, 100 dots and the two decimals it takes 404
    // characters, more than the column can hold.
    bool fitsPage = true; // the PDF column can hold the text
    // A text here turns the case into one that must be refused; empty means that the values must
    // be shown.
    QString problem;      // the refusal: what is wrong with the value...
    int problemRow = 0;   // ...and in which row
};

// gtest finds this by the type of its argument and prints the name in its messages in place of the
// bytes of the struct.
void PrintTo(const OddValue &c, std::ostream *os)
{
    *os << c.name;
}

// Leaves problem empty, which is what marks the case as shown. The values are given by position,
// so a field added to OddValue has to be added here and in refuses at the same place.
OddValue shows(const char *name, Engine engine, const char *pgType, const char *format,
               QStringList rows, QStringList shown, QStringList csv, QJsonArray xlsx,
               QString total = {}, double xlsxTotal = 0, bool fitsPage = true)
{
    return OddValue{name, engine, pgType,    format,   rows, shown, csv,
                    xlsx, total,  xlsxTotal, fitsPage, {},   0};
}

// Leaves the expected outputs empty; the test stops at the refusal before it would read them. row
// counts from 1, in the order of rows.
OddValue refuses(const char *name, Engine engine, const char *pgType, const char *format,
                 QStringList rows, QString problem, int row)
{
    return OddValue{name, engine, pgType, format, rows, {}, {}, {}, {}, 0, true, problem, row};
}

std::string oddValueName(const ::testing::TestParamInfo<OddValue> &info)
{
    return info.param.name;
}

// 2^63 - 1. A double has 53 bits for its digits and cannot hold it, so the exact text in the
// output shows that the value was not passed through one.
const QString int64Max = u"9223372036854775807"_s;
// A 1 and 300 zeros, the digits of 1e300 as it is written. The double itself is not exactly that
// power of ten; the expected text takes its shortest digits and fills up with zeros.
const QString huge = u"1"_s + QString(300, u'0');
// Puts a dot before a digit when the digits left, that one included, are a multiple of three. For
// 12345 that is at i = 2, where 3 are left, giving 12.345; i > 0 keeps 123 from starting with a
// dot. Takes digits only: a minus sign would be counted as one.
QString grouped(const QString &digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u'.';
        out += digits.at(i);
    }
    return out;
}

// int64Max and huge must stay above this list, because globals of one file are initialised in the
// order they are written. Int64MaxTwiceSumsExactly adds up to 18446744073709551614, past a signed
// 64-bit integer, so its total cannot be kept in one. SQLite reads 9e999 as infinity, which is how
// the refusals of infinite numbers get their value. On PostgreSQL, 12345678901234567890.12 and
// 0.005 sum to a value ending in 0.125, shown with 13 cents; a double would have lost the cents
// long before.
const QList<OddValue> oddValues{
    shows("Int64MaxExact", Engine::Sqlite, "", "integer", {int64Max},
          {u"9.223.372.036.854.775.807"_s}, {int64Max}, {9223372036854775807.0},
          u"9.223.372.036.854.775.807"_s, 9223372036854775807.0),
    shows("Int64MinExact", Engine::Sqlite, "", "integer", {u"-9223372036854775807 - 1"_s},
          {u"-9.223.372.036.854.775.808"_s}, {u"-9223372036854775808"_s}, {-9223372036854775808.0},
          u"-9.223.372.036.854.775.808"_s, -9223372036854775808.0),
    shows("Int64MaxTwiceSumsExactly", Engine::Sqlite, "", "integer", {int64Max, int64Max},
          {u"9.223.372.036.854.775.807"_s, u"9.223.372.036.854.775.807"_s}, {int64Max, int64Max},
          {9223372036854775807.0, 9223372036854775807.0}, u"18.446.744.073.709.551.614"_s,
          18446744073709551614.0),
    shows("Double1e300Printed", Engine::Sqlite, "", "number:2", {u"1e300"_s},
          {grouped(huge) + u",00"_s}, {huge + u",00"_s}, {1e300}, grouped(huge) + u",00"_s, 1e300,
          false),
    shows("Double1e20Printed", Engine::Sqlite, "", "number:2", {u"1e20"_s},
          {u"100.000.000.000.000.000.000,00"_s}, {u"100000000000000000000,00"_s}, {1e20},
          u"100.000.000.000.000.000.000,00"_s, 1e20),
    shows("DoublesRoundByTheirDigits", Engine::Sqlite, "", "number:2", {u"2.675"_s, u"0.125"_s},
          {u"2,68"_s, u"0,13"_s}, {u"2,68"_s, u"0,13"_s}, {2.675, 0.125}, u"2,80"_s, 2.8),
    shows("SumIsDecimal", Engine::Sqlite, "", "number:2", {u"1.001"_s, u"0.004"_s},
          {u"1,00"_s, u"0,00"_s}, {u"1,00"_s, u"0,00"_s}, {1.001, 0.004}, u"1,01"_s, 1.005),
    shows("NumberAsTextIsRead", Engine::Sqlite, "", "number:2", {u"'12.50'"_s, u"' -3 '"_s},
          {u"12,50"_s, u"-3,00"_s}, {u"12,50"_s, u"-3,00"_s}, {12.5, -3.0}, u"9,50"_s, 9.5),
    refuses("TextInNumberColumn", Engine::Sqlite, "", "number:2", {u"1.5"_s, u"'abc'"_s},
            u"não é um número"_s, 2),
    refuses("CommaDecimalTextInIntegerColumn", Engine::Sqlite, "", "integer", {u"'1,5'"_s},
            u"não é um número"_s, 1),
    refuses("InfinityInNumberColumn", Engine::Sqlite, "", "number:2", {u"9e999"_s},
            u"não é um número finito"_s, 1),
    refuses("MinusInfinityInIntegerColumn", Engine::Sqlite, "", "integer",
            {u"1"_s, u"2"_s, u"-9e999"_s}, u"não é um número finito"_s, 3),
    refuses("InfinityInCodeColumn", Engine::Sqlite, "", "code", {u"9e999"_s},
            u"não é um número finito"_s, 1),
    refuses("MonthAndDayOutOfRange", Engine::Sqlite, "", "date", {u"'2024-13-45'"_s},
            u"não é uma data válida"_s, 1),
    refuses("DayPastTheMonth", Engine::Sqlite, "", "date", {u"'2024-02-29'"_s, u"'2023-02-29'"_s},
            u"não é uma data válida"_s, 2),
    refuses("HourOutOfRange", Engine::Sqlite, "", "datetime", {u"'2024-03-05 25:00:00'"_s},
            u"não é uma data válida"_s, 1),
    refuses("NumberInDateColumn", Engine::Sqlite, "", "date", {u"45000"_s},
            u"não é uma data válida"_s, 1),
    shows("LeapDayIsADate", Engine::Sqlite, "", "date", {u"'2024-02-29'"_s}, {u"29/02/2024"_s},
          {u"29/02/2024"_s}, {u"29/02/2024"_s}),
    shows("CodeKeepsItsDigits", Engine::Sqlite, "", "code", {u"1234567"_s, u"'00123'"_s, u"42.0"_s},
          {u"1234567"_s, u"00123"_s, u"42"_s}, {u"1234567"_s, u"00123"_s, u"42"_s},
          {1234567.0, u"00123"_s, 42.0}),
    shows("NumericKeepsEveryDigit", Engine::Postgres, "NUMERIC", "number:2",
          {u"12345678901234567890.12"_s, u"0.005"_s},
          {u"12.345.678.901.234.567.890,12"_s, u"0,01"_s},
          {u"12345678901234567890,12"_s, u"0,01"_s}, {12345678901234567890.12, 0.005},
          u"12.345.678.901.234.567.890,13"_s, 12345678901234567890.125),
    shows("BigintMaxExact", Engine::Postgres, "BIGINT", "integer", {int64Max},
          {u"9.223.372.036.854.775.807"_s}, {int64Max}, {9223372036854775807.0},
          u"9.223.372.036.854.775.807"_s, 9223372036854775807.0),
    refuses("NaNNumeric", Engine::Postgres, "NUMERIC", "number:2", {u"1"_s, u"'NaN'"_s},
            u"não é um número"_s, 2),
    refuses("NaNDouble", Engine::Postgres, "FLOAT8", "number:2", {u"'NaN'"_s},
            u"não é um número finito"_s, 1),
    refuses("InfinityDouble", Engine::Postgres, "FLOAT8", "integer", {u"'-Infinity'"_s},
            u"não é um número finito"_s, 1),
    refuses("TextInNumberColumnPostgres", Engine::Postgres, "TEXT", "number:2", {u"'R$ 10'"_s},
            u"não é um número"_s, 1),
};

QByteArray definitionFor(const OddValue &c)
{
    // Has to agree with the cases: one that expects a total must have an integer or a number
    // format, or the definition asks for no sum and the test looks for one.
    const bool summed =
        QByteArray(c.format) == "integer" || QByteArray(c.format).startsWith("number");
    const QString table =
        c.engine == Engine::Sqlite ? u"VALORES"_s : u"VALORES_"_s + QLatin1StringView(c.pgType);
    // SEQ stands first so that the column summed is not the first one; the label and the sum then
    // share the last row, as the HTML check expects. The landscape page and the width of 200 make
    // room for long values such as 1e20.
    return u"{\"title\": \"Valores\", \"page\": {\"orientation\": \"landscape\"},"
           u" \"queries\": [{\"sql\": \"SELECT SEQ, V FROM %1 WHERE CASO = :P_CASO ORDER BY SEQ\","
           u" \"parameters\": [{\"name\": \"P_CASO\", \"type\": \"string\"}]}],"
           u" \"columns\": [{\"field\": \"SEQ\", \"caption\": \"Seq\", \"width\": 15, \"format\": "
           u"\"integer\"},"
           u" {\"field\": \"V\", \"caption\": \"Valor\", \"width\": 200, \"format\": \"%2\"}],"
           u" \"totals\": [%3]}"_s
               .arg(table, QLatin1StringView(c.format), summed ? u"\"V\""_s : QString())
               .toUtf8();
}

// Gives nullopt in two cases the caller tells apart by *skip: with a text there is no server,
// without one the failure has been recorded already.
std::optional<TConnectionParams> databaseOf(const OddValue &c, QString *skip)
{
    std::optional<TConnectionParams> db =
        c.engine == Engine::Sqlite ? databases().sqlite() : databases().postgresDb(skip);
    if (!db)
        return db;
    // The case's rows, written once.
    const QString table =
        c.engine == Engine::Sqlite ? u"VALORES"_s : u"VALORES_"_s + QLatin1StringView(c.pgType);
    // Rows from an earlier call for the same case go first, so a second call does not double them.
    // Other cases in the same table are not touched.
    QStringList statements{
        u"DELETE FROM %1 WHERE CASO = '%2'"_s.arg(table, QLatin1StringView(c.name))};
    // SEQ counts from 1 and the statement orders by it, which makes the n-th literal the n-th row
    // of the report and lets problemRow name it.
    for (int i = 0; i < c.rows.size(); ++i)
        statements.append(u"INSERT INTO %1 VALUES ('%2', %3, %4)"_s.arg(
            table, QLatin1StringView(c.name), QString::number(i + 1), c.rows.at(i)));
    const QString error = scratch::execute(*db, statements);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return db;
}

// One complete run: a new dialog, parameter binding and sink each time, so the four formats of a
// case share only the definition and the database.
ReportRunResult runTo(const ReportDefinition &def, const TConnectionParams &db,
                      const QString &caseName, ReportFileFormat format, const QString &target)
{
    TReportDesignerDialog dialog;
    // Answers the parameter in code. A statement without P_CASO finds no such parameter and
    // nothing is set, which is why SameCents can pass an empty case name.
    dialog.BeforeGetQueryParams = [&](TObject *, TParams &params, bool &) {
        if (TParam *p = params.FindParam(u"P_CASO"_s))
            p->SetText(caseName);
    };
    // The request keeps only the definition's address, so def has to outlive runReport; here it
    // belongs to the caller.
    ReportRunRequest request;
    request.definition = &def;
    request.parameters = bindReportParameters(def, db.driver, dialog);
    request.database = db;
    request.target = target;
    const std::unique_ptr<ReportSink> sink = createReportFileSink(format);
    return runReport(request, *sink, nullptr);
}

// Every row of the report sheet of a workbook: [[cell, ...], ...].
QJsonArray xlsxRows(const QString &path)
{
    // Dates come back from openpyxl as datetime objects, which JSON lacks, so the script writes
    // them as dd/mm/yyyy. Output that is not JSON becomes an empty array, and the row count in the
    // test then fails.
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, sys, datetime, openpyxl\n"
         u"wb = openpyxl.load_workbook(sys.argv[1])\n"
         u"def cell(v):\n"
         u"    if isinstance(v, datetime.datetime): return v.strftime('%d/%m/%Y')\n"
         u"    return v\n"
         u"print(json.dumps([[cell(v) for v in row] for row in wb['Relatório'].iter_rows(values_only=True)]))\n"_s,
         path},
        &ok);
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

// Every row of the table of an HTML report, the texts of its cells.
QJsonArray htmlRows(const QString &path)
{
    // The parser delivers text with its entities decoded and possibly in pieces, hence s.cell +=
    // d. Outside td and th the cell is None, so blanks between tags are not collected.
    bool ok = false;
    const QString json =
        runReader(u"/usr/bin/python3"_s,
                  {u"-c"_s,
                   u"import json, sys\nfrom html.parser import HTMLParser\n"
                   u"class P(HTMLParser):\n"
                   u"    def __init__(s):\n"
                   u"        super().__init__(); s.rows=[]; s.cell=None\n"
                   u"    def handle_starttag(s, t, a):\n"
                   u"        if t == 'tr': s.rows.append([])\n"
                   u"        if t in ('td', 'th'): s.cell=''\n"
                   u"    def handle_endtag(s, t):\n"
                   u"        if t in ('td', 'th'): s.rows[-1].append(s.cell); s.cell=None\n"
                   u"    def handle_data(s, d):\n"
                   u"        if s.cell is not None: s.cell += d\n"
                   u"p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                   u"print(json.dumps(p.rows))\n"_s,
                   path},
                  &ok);
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

QString pdfText(const QString &path)
{
    // -layout keeps the cells of one report row on one line of text, which the check of the
    // total's line relies on; the final dash sends the text to standard output.
    bool ok = false;
    return runReader(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}, &ok);
}

class OddValues : public ::testing::TestWithParam<OddValue>
{
protected:
    QTemporaryDir dir;
};

} // namespace

// Runs the case once per format. A shown case is read back and compared cell by cell; a refused
// one must fail in each format with the same column and row and leave no file.
TEST_P(OddValues, EveryFormatShowsTheValueOrTheRunNamesColumnAndRow)
{
    const OddValue &c = GetParam();
    QString skip;
    const auto db = databaseOf(c, &skip);
    // No database and no skip text means that the helper has already recorded a failure, so there
    // is nothing more to report.
    if (!db) {
        if (!skip.isEmpty())
            OMV_SKIP_OR_FAIL(skip);
        return;
    }
    const ReportDefinition def = definitionOf(definitionFor(c));
    // Taken from the expected total, not from the format, so date and code cases skip the sum
    // checks.
    const bool summed = !c.total.isEmpty();

    for (const ReportFileFormat format : {ReportFileFormat::Pdf, ReportFileFormat::Xlsx,
                                          ReportFileFormat::Csv, ReportFileFormat::Html}) {
        const QString target = dir.filePath(u"valores."_s + reportFormatExtension(format));
        SCOPED_TRACE(target.toStdString());
        const ReportRunResult result = runTo(def, *db, QString::fromLatin1(c.name), format, target);
        if (!c.problem.isEmpty()) {
            ASSERT_FALSE(result.ok) << "a value the column cannot show is refused";
            // The message must give the caption, the field and the row counted from 1: 'abc' is
            // the second row of its case and has to be reported as linha 2.
            EXPECT_TRUE(
                result.error.contains(u"coluna \"Valor\" (campo V), linha %1"_s.arg(c.problemRow)))
                << result.error.toStdString();
            EXPECT_TRUE(result.error.contains(c.problem)) << result.error.toStdString();
            EXPECT_FALSE(QFile::exists(target)) << "no output is written";
            // On to the next format: each one has to refuse, not just the first.
            continue;
        }
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_EQ(result.rows, c.rows.size());
        switch (format) {
        case ReportFileFormat::Pdf: {
            const QString text = pdfText(target);
            EXPECT_TRUE(text.contains(u"Valores"_s)) << "the PDF reads";
            // Leaves the sum out as well: the total of the single row 1e300 is just as long.
            if (!c.fitsPage)
                break;
            for (const QString &shown : c.shown)
                EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n"
                                                  << text.toStdString();
            if (summed) {
                // Only the line that starts at the label is searched. In a case with one row the
                // total equals the value, and a search of the whole text would find the detail
                // row.
                const qsizetype at = text.indexOf(u"Total geral"_s);
                ASSERT_GE(at, 0);
                EXPECT_TRUE(text.mid(at).section(u'\n', 0, 0).contains(c.total))
                    << text.mid(at).toStdString();
            }
            break;
        }
        case ReportFileFormat::Html: {
            const QJsonArray rows = htmlRows(target);
            // The header, the rows and the summary row.
            ASSERT_EQ(rows.size(), 1 + c.rows.size() + 1);
            // Row 0 holds the captions and cell 0 the SEQ, so value i is in row 1 + i, cell 1. The
            // summary row counted above is there even when no column is summed.
            for (int i = 0; i < c.shown.size(); ++i)
                EXPECT_EQ(rows[1 + i].toArray()[1].toString(), c.shown.at(i));
            if (summed) {
                EXPECT_EQ(rows.last().toArray(), (QJsonArray{u"Total geral"_s, c.total}));
            }
            break;
        }
        case ReportFileFormat::Csv: {
            const QList<QStringList> rows = readCsv(target);
            // One row less than the HTML and the workbook: the CSV has captions and details but no
            // summary row.
            ASSERT_EQ(rows.size(), 1 + c.rows.size());
            for (int i = 0; i < c.csv.size(); ++i)
                EXPECT_EQ(rows[1 + i].value(1), c.csv.at(i));
            break;
        }
        case ReportFileFormat::Xlsx: {
            const QJsonArray rows = xlsxRows(target);
            ASSERT_EQ(rows.size(), 1 + c.rows.size() + 1);
            // A cell keeps 16 significant digits of a double: numbers compare as doubles.
            for (int i = 0; i < c.xlsx.size(); ++i) {
                const QJsonValue cell = rows[1 + i].toArray()[1];
                // isDouble separates a number cell from a text that looks like one, so a number
                // written as text fails here before any comparison.
                if (c.xlsx.at(i).isDouble()) {
                    ASSERT_TRUE(cell.isDouble()) << "row " << i + 1 << " is a number cell";
                    // Allows a distance of 4 representable values, because 16 digits do not always
                    // bring back the same double; that takes 17.
                    EXPECT_DOUBLE_EQ(cell.toDouble(), c.xlsx.at(i).toDouble()) << "row " << i + 1;
                } else {
                    EXPECT_EQ(cell, c.xlsx.at(i)) << "row " << i + 1;
                }
            }
            if (summed) {
                EXPECT_DOUBLE_EQ(rows.last().toArray()[1].toDouble(), c.xlsxTotal);
            }
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OddValues, ::testing::ValuesIn(oddValues), oddValueName);

// The same 32 amounts on both engines: their sum and the statement's average come out in the
// same cents (161060.96 / 32 is 5033.155, which rounds up).
class SameCents : public ::testing::TestWithParam<Engine>
{
protected:
    QTemporaryDir dir;
};

// Two definitions over ITENS. In the first the statement does the arithmetic, and the report must
// round the PostgreSQL decimal and the SQLite double 5033.155 to the same 5033,16; in the second
// the report itself adds up the 32 rows.
TEST_P(SameCents, SumAndAverageOfTheStatementMatchOnBothEngines)
{
    QString skip;
    const auto db =
        GetParam() == Engine::Sqlite ? databases().sqlite() : databases().postgresDb(&skip);
    if (!db) {
        if (!skip.isEmpty())
            OMV_SKIP_OR_FAIL(skip);
        return;
    }
    const ReportDefinition def = definitionOf(R"({"title": "Média",
      "queries": [{"sql": "SELECT COUNT(*) AS QT, SUM(V) AS VRTOTAL, SUM(V) / COUNT(*) AS VRMEDIO FROM ITENS"}],
      "columns": [{"field": "QT", "format": "integer"}, {"field": "VRTOTAL", "format": "number:2"},
                  {"field": "VRMEDIO", "format": "number:2"}]})");
    // The constant text column takes the first place, so the label and the sum of V stay on one
    // row.
    const ReportDefinition items = definitionOf(R"({"title": "Itens",
      "queries": [{"sql": "SELECT 'item' AS ITEM, V FROM ITENS"}],
      "columns": [{"field": "ITEM"}, {"field": "V", "format": "number:2"}], "totals": ["V"]})");

    const QString csv = dir.filePath(u"media.csv"_s);
    ReportRunResult result = runTo(def, *db, {}, ReportFileFormat::Csv, csv);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Row 1 is the one after the captions. The CSV writes 161060,96 where the PDF below writes
    // 161.060,96.
    EXPECT_EQ(readCsv(csv).value(1), (QStringList{u"32"_s, u"161060,96"_s, u"5033,16"_s}));

    const QString pdf = dir.filePath(u"media.pdf"_s);
    result = runTo(def, *db, {}, ReportFileFormat::Pdf, pdf);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"161.060,96"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"5.033,16"_s)) << text.toStdString();

    const QString html = dir.filePath(u"itens.html"_s);
    result = runTo(items, *db, {}, ReportFileFormat::Html, html);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(htmlRows(html).last().toArray(), (QJsonArray{u"Total geral"_s, u"161.060,96"_s}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SameCents, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);
