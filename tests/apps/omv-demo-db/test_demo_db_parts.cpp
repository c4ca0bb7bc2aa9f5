// Parts of omv-demo-db that carry rules of their own: the PostgreSQL connection string, the
// schema splitter and the two schema files, and the check-digit validator the other tests use.

#include "DemoDbTestSupport.h"
#include "DemoSchema.h"
#include "DemoTable.h"
#include "PgConnectionInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the parser table. A row that must parse has its whole result compared with expected,
// while a failing row only needs expected to occur somewhere in the error text.
struct ConnectionCase
{
    // Becomes the suffix of the test's name, so it must be unique within its table and hold only
    // letters and digits.
    const char *name;
    const char16_t *text;
    bool ok;
    const char16_t *expected; // describe() + " | " + connect options, or a part of the error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the row as raw bytes.
void PrintTo(const ConnectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class PgConnectionInfoParse : public ::testing::TestWithParam<ConnectionCase>
{
};

TEST_P(PgConnectionInfoParse, ReadsKeywordsOrSaysWhatIsWrong)
{
    const ConnectionCase &c = GetParam();
    QString error;
    const auto info = PgConnectionInfo::parse(QString::fromUtf16(c.text), &error);
    // Must stay an ASSERT: the lines below dereference info, which is empty when parsing failed.
    ASSERT_EQ(info.has_value(), c.ok) << error.toStdString();
    if (c.ok)
        EXPECT_EQ(info->describe() + u" | "_s + info->connectOptions,
                  QString::fromUtf16(c.expected));
    else
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.expected))) << error.toStdString();
}

// Rows come out as dbname, host, port, user whatever the input order: Plain gives host first and
// gets dbname first. Keywords outside those four leave describe() and become connect options,
// quoted and joined by ';', which is why SemicolonInOption has to fail. Port 70000 is all digits
// but above 65535, so it covers the range check that 54x does not reach.
INSTANTIATE_TEST_SUITE_P(
    Keywords, PgConnectionInfoParse,
    ::testing::Values(
        ConnectionCase{"Plain", u"host=127.0.0.1 port=5433 dbname=omv user=omv", true,
                       u"dbname=omv host=127.0.0.1 port=5433 user=omv | "},
        ConnectionCase{"SpacesAroundEquals", u"  dbname = demo   host =db.local ", true,
                       u"dbname=demo host=db.local | "},
        ConnectionCase{"QuotedValue", u"dbname='my db' user='o\\'brien'", true,
                       u"dbname=my db user=o'brien | "},
        ConnectionCase{"OtherKeywordsPassOn",
                       u"dbname=omv sslmode=require application_name='omv demo'", true,
                       u"dbname=omv | sslmode='require';application_name='omv demo'"},
        ConnectionCase{"PasswordRefused", u"dbname=omv password=x", false, u"--password-file"},
        ConnectionCase{"PortNotANumber", u"dbname=omv port=54x", false,
                       u"porta PostgreSQL inválida"},
        ConnectionCase{"PortOutOfRange", u"dbname=omv port=70000", false,
                       u"porta PostgreSQL inválida"},
        ConnectionCase{"NoEquals", u"dbname omv", false, u"esperado palavra=valor"},
        ConnectionCase{"UnclosedQuote", u"dbname='omv", false, u"aspas sem fechamento"},
        ConnectionCase{"SemicolonInOption", u"dbname=omv options='a;b'", false,
                       u"';' não é aceito"},
        ConnectionCase{"NoDatabase", u"host=127.0.0.1", false, u"sem dbname"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SplitCase
{
    const char *name;
    const char16_t *sql;
    // Compared whole and in order, each statement without its closing semicolon.
    QStringList statements;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SchemaSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SchemaSplit, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    EXPECT_EQ(DemoSchema::splitStatements(QString::fromUtf16(GetParam().sql)),
              GetParam().statements);
}

// A comment leaves one space behind: in BlockComment that space and the two around the comment
// make the three expected between SELECT and 1. Text that is blank once its comments are gone
// yields no statement, so OnlyComments expects an empty list in spite of its semicolon.
INSTANTIATE_TEST_SUITE_P(
    Statements, SchemaSplit,
    ::testing::Values(
        SplitCase{"Two",
                  u"CREATE TABLE A (X INT);\nCREATE TABLE B (Y INT);",
                  {u"CREATE TABLE A (X INT)"_s, u"CREATE TABLE B (Y INT)"_s}},
        SplitCase{"NoFinalSemicolon", u"SELECT 1", {u"SELECT 1"_s}},
        SplitCase{
            "SemicolonInString", u"SELECT 'a;b'; SELECT 2", {u"SELECT 'a;b'"_s, u"SELECT 2"_s}},
        SplitCase{"DoubledQuote", u"SELECT 'it''s; fine'", {u"SELECT 'it''s; fine'"_s}},
        SplitCase{"QuotedIdentifier", u"SELECT 1 AS \"x;y\"", {u"SELECT 1 AS \"x;y\""_s}},
        SplitCase{"LineComment", u"-- a; b\nSELECT 1; -- c;\n", {u"SELECT 1"_s}},
        SplitCase{"BlockComment", u"SELECT /* ; */ 1;", {u"SELECT   1"_s}},
        SplitCase{"DashesInString", u"SELECT '--x'", {u"SELECT '--x'"_s}},
        SplitCase{"OnlyComments", u"-- nothing\n/* here */;", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DemoSchemaFile, MarkerDividesBeforeAndAfterLoad)
{
    // The first line holds the marker text in the middle of another comment and must not divide
    // the file. If it did, CREATE TABLE A would land in afterLoad() and beforeLoad() would be
    // empty.
    const DemoSchema schema = DemoSchema::fromText(
        u"-- mention of -- omv:after-load inside a comment\nCREATE TABLE A (X INT);\n"
        u"-- omv:after-load\nCREATE INDEX I ON A (X);\n"_s);
    EXPECT_EQ(schema.beforeLoad(), QStringList{u"CREATE TABLE A (X INT)"_s});
    EXPECT_EQ(schema.afterLoad(), QStringList{u"CREATE INDEX I ON A (X)"_s});
}

// Each table of both schema files, as "TABLE: COL1 COL2 ..." in file order.
QStringList tablesAndColumns(const QStringList &statements)
{
    // Relies on splitStatements() having removed the semicolon, so that the last ')' ends the
    // text. The greedy body runs to that parenthesis, past inner ones such as those of a key, and
    // the dot has to match line breaks because a table spans several lines.
    const QRegularExpression table(u"^CREATE TABLE (\\w+) \\((.*)\\)$"_s,
                                   QRegularExpression::DotMatchesEverythingOption);
    // A column is a capitalised name at the start of a line, then a space and the capital that
    // opens its type. The schema files must therefore keep one column to a line: a second one on
    // the same line would not be seen, nor would a one-letter name.
    const QRegularExpression column(u"^\\s*([A-Z][A-Z0-9]+)\\s+[A-Z]"_s,
                                    QRegularExpression::MultilineOption);
    QStringList result;
    for (const QString &statement : statements) {
        const auto match = table.match(statement);
        // Statements that create no table, such as an index, are passed over.
        if (!match.hasMatch())
            continue;
        QStringList columns;
        for (auto it = column.globalMatch(match.captured(2)); it.hasNext();) {
            const QString name = it.next().captured(1);
            // A line such as "PRIMARY KEY (...)" has the same shape as a column, a word followed
            // by a capital, and has to be dropped by name.
            if (name != u"PRIMARY" && name != u"FOREIGN" && name != u"CHECK")
                columns.append(name);
        }
        result.append(match.captured(1) + u": "_s + columns.join(u' '));
    }
    return result;
}

// Takes the builder's own table and column lists as the reference, so a column added to only one
// of the builder, the SQLite schema or the PostgreSQL schema fails here.
TEST(DemoSchemaFile, BothEnginesHaveTheTablesAndColumnsTheBuilderWrites)
{
    QStringList expected;
    for (const DemoTable table : demoTablesInLoadOrder()) {
        QStringList columns;
        for (const DemoColumn &column : demoTableColumns(table))
            columns.append(column.name.toString());
        expected.append(demoTableName(table).toString() + u": "_s + columns.join(u' '));
    }
    for (const DemoEngine engine : {DemoEngine::Sqlite, DemoEngine::Postgres}) {
        const DemoSchema schema = DemoSchema::forEngine(SqlDialect(engine));
        QStringList tables = tablesAndColumns(schema.beforeLoad());
        tables.sort();
        QStringList sorted = expected;
        // Sorting lets the files list their tables in another order than the load order. Each
        // entry is a whole "TABLE: COL1 COL2" line, so the order of columns within a table still
        // counts.
        sorted.sort();
        EXPECT_EQ(tables, sorted) << SqlDialect(engine).driverName().toStdString();
        // Secondary indexes (and PostgreSQL's foreign keys) wait until the data is in.
        EXPECT_FALSE(schema.afterLoad().isEmpty());
        for (const QString &statement : schema.afterLoad())
            EXPECT_FALSE(statement.startsWith(u"CREATE TABLE"_s)) << statement.toStdString();
    }
}

struct CheckDigitCase
{
    const char *name;
    const char16_t *number;
    // Chooses the validator to call, not the kind of number: CnpjIsNotACpf hands a valid CNPJ to
    // validCpf().
    bool cpf;
    bool valid;
};

void PrintTo(const CheckDigitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CheckDigits : public ::testing::TestWithParam<CheckDigitCase>
{
};

// The validator the content tests rely on, against numbers worked out by hand.
TEST_P(CheckDigits, ValidatorKnowsGoodFromBad)
{
    const CheckDigitCase &c = GetParam();
    const QString number = QString::fromUtf16(c.number);
    EXPECT_EQ(c.cpf ? demodb::validCpf(number) : demodb::validCnpj(number), c.valid);
}

// For 529982247 the weights 10 down to 2 sum to 295, which leaves 9 modulo 11, so the first check
// digit is 11 - 9 = 2; the second is worked out over ten digits and gives 5. CpfFirstDigitZero
// covers the special case: its sum of 12 leaves 1, and 11 - 1 = 10 is written as 0. The
// wrong-check rows change one digit each, so both check digits are proved to be looked at.
INSTANTIATE_TEST_SUITE_P(
    KnownNumbers, CheckDigits,
    ::testing::Values(CheckDigitCase{"CpfValid", u"52998224725", true, true},
                      CheckDigitCase{"CpfFirstDigitZero", u"10000000108", true, true},
                      CheckDigitCase{"CpfWrongLastDigit", u"52998224724", true, false},
                      CheckDigitCase{"CpfWrongFirstCheck", u"52998224735", true, false},
                      CheckDigitCase{"CpfTooShort", u"5299822472", true, false},
                      CheckDigitCase{"CpfWithMask", u"529.982.247-25", true, false},
                      CheckDigitCase{"CnpjValid", u"11222333000181", false, true},
                      CheckDigitCase{"CnpjWrongLastDigit", u"11222333000182", false, false},
                      CheckDigitCase{"CnpjWrongFirstCheck", u"11222333000191", false, false},
                      CheckDigitCase{"CnpjIsNotACpf", u"11222333000181", true, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
