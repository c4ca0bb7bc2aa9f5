// Where a driver's error points in a statement: the line PostgreSQL names, or the first place of
// the token SQLite or PostgreSQL quotes; and the check itself against a real PostgreSQL.
#include "support/ReportRuns.h"

#include <reports/ReportStatementCheck.h>

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ErrorLineCase
{
    // Also the suffix of the test's name, so it must be unique in its list and made of letters,
    // digits and underscores.
    const char *name;
    const char *message;
    // Counted from 1; 0 means that no line can be told from the message.
    int line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorLineCase &c, std::ostream *os)
{
    *os << c.name;
}

class DriverErrorLine : public ::testing::TestWithParam<ErrorLineCase>
{
};

const QString statement = u"SELECT P.NRPEDIDO, P.VRTOTAL\n  FORM PEDIDO P\n WHERE P.XCDFILIAL = :P_CDFILIAL\n"
                          u"   AND P.CDFILIAL = 'FORM'"_s;

} // namespace

TEST_P(DriverErrorLine, PointsAtTheLineOfTheStatement)
{
    EXPECT_EQ(lineOfDriverError(statement, QString::fromUtf8(GetParam().message)), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverErrorLine,
    ::testing::Values(
        ErrorLineCase{"sqliteNear", "near \"FORM\": syntax error", 2},
        ErrorLineCase{"sqliteNoSuchColumn", "no such column: P.XCDFILIAL", 3},
        ErrorLineCase{"postgresLine", "ERROR:  syntax error at or near \"FORM\"\nLINE 4: AND ...", 4},
        ErrorLineCase{"postgresLinhaInPortuguese",
                      "ERRO:  erro de sintaxe em ou próximo a \"FORM\"\nLINHA 2: FORM ...", 2},
        ErrorLineCase{"postgresColumn", "ERROR:  column p.xcdfilial does not exist", 0},
        ErrorLineCase{"postgresQuotedColumn", "ERROR:  column \"xcdfilial\" does not exist", 3},
        ErrorLineCase{"nothingNamed", "database is locked", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The same check on a real PostgreSQL server: the statements prepared on the report's read-only
// connection, the driver's message placed at the line of the statement it names.
namespace {

struct PostgresStatementCase
{
    const char *name;
    const char *sql;
    int line;          // 0: the statement prepares
    const char *driver; // a part of the driver's message
};

void PrintTo(const PostgresStatementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostgresStatementCheck : public ::testing::TestWithParam<PostgresStatementCase>
{
};

// Builds a definition from bare statements, with no parameters or columns declared, so the outcome
// rests on the SQL alone.
ReportDefinition definitionWith(const QStringList &statements)
{
    ReportDefinition def;
    def.title = u"Verificação"_s;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        ReportQueryDef query;
        // Names count from 1 and problem.query from 0: index 0 is "consulta1".
        query.name = u"consulta%1"_s.arg(i + 1);
        query.sql = statements.at(i);
        def.queries.append(query);
    }
    return def;
}

} // namespace

TEST_P(PostgresStatementCheck, ReportsTheDriversMessageAtItsLine)
{
    DATABASE_OR_SKIP(reporttest::Engine::Postgres, db);
    const PostgresStatementCase &c = GetParam();
    const ReportStatementProblem problem =
        checkReportStatements(definitionWith({QString::fromUtf8(c.sql)}), db);
    if (c.line == 0) {
        EXPECT_TRUE(problem.ok()) << problem.message.toStdString();
        // -1 stands for no failing query, since 0 is already the first one.
        EXPECT_EQ(problem.query, -1);
        // The checks below describe a failure and do not apply to a statement that prepares.
        return;
    }
    EXPECT_EQ(problem.query, 0) << problem.message.toStdString();
    EXPECT_EQ(problem.line, c.line) << problem.message.toStdString();
    EXPECT_TRUE(problem.message.startsWith(u"Consulta \"consulta1\", linha %1: "_s.arg(c.line)))
        << problem.message.toStdString();
    // Compared with case, and the expected parts are English, so the server has to send its
    // messages in English.
    EXPECT_TRUE(problem.message.contains(QString::fromUtf8(c.driver)))
        << problem.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Statements, PostgresStatementCheck,
    ::testing::Values(
        PostgresStatementCase{"syntaxErrorOnLine3",
                              "SELECT P.NRPEDIDO,\n       P.DTPEDIDO\n  FROM PEDIDO P =\n"
                              " WHERE P.CDFILIAL = :P_CDFILIAL",
                              3, "syntax error at or near \"=\""},
        PostgresStatementCase{"unknownColumnOnLine2",
                              "SELECT P.NRPEDIDO,\n       P.XDTENTREGA\n  FROM PEDIDO P\n"
                              " WHERE P.CDFILIAL = :P_CDFILIAL",
                              2, "p.xdtentrega does not exist"},
        PostgresStatementCase{"unknownTableOnLine3",
                              "SELECT P.NRPEDIDO\n  FROM PEDIDO P\n  JOIN PEDIDOX X ON X.NRPEDIDO = "
                              "P.NRPEDIDO\n WHERE P.CDFILIAL = :P_CDFILIAL",
                              3, "relation \"pedidox\" does not exist"},
        PostgresStatementCase{"goodStatementWithParameters",
                              "SELECT P.CDCLIENTE, P.NRPEDIDO, P.DTENTREGA\n  FROM PEDIDO P\n"
                              " WHERE P.CDFILIAL = :P_CDFILIAL\n"
                              "   AND :P_LISTA LIKE '%,' || P.CDCLIENTE || ',%'\n"
                              "   AND P.DTPEDIDO BETWEEN :P_DE AND :P_ATE\n ORDER BY 1, 2",
                              0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PostgresStatementCheckOfDefinitions, NamesTheQueryThatFailsAndRunsNothing)
{
    DATABASE_OR_SKIP(reporttest::Engine::Postgres, db);
    // Taken before the check so that the same count can be compared after it.
    const QList<QStringList> before =
        reporttest::select(db, u"SELECT COUNT(*) FROM FILIAL"_s);
    // The first query prepares; the second does not.
    const ReportStatementProblem problem = checkReportStatements(
        definitionWith({u"SELECT CDFILIAL FROM FILIAL\n WHERE CDFILIAL <> :P_CDFILIAL"_s,
                        u"SELECT NMFILIAL\n  FROM FILIAL\n WHERE CDFILIAL = :P_CDFILIAL\n"
                        u"   AND NMFILIAL ==> 'X'"_s}),
        db);
    EXPECT_EQ(problem.query, 1) << problem.message.toStdString();
    EXPECT_EQ(problem.line, 4) << problem.message.toStdString();
    EXPECT_TRUE(problem.message.startsWith(u"Consulta \"consulta2\", linha 4: "_s))
        << problem.message.toStdString();
    EXPECT_EQ(reporttest::select(db, u"SELECT COUNT(*) FROM FILIAL"_s), before);
}

TEST(PostgresStatementCheckOfDefinitions, EveryDemoDefinitionPrepares)
{
    DATABASE_OR_SKIP(reporttest::Engine::Postgres, db);
    // The demo folder is found through OMV_SOURCE_DIR, which has to be set for this test.
    const QDir demo(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports/Omv072"_s);
    const QStringList files = demo.entryList({u"*.json"_s}, QDir::Files);
    // Without this a wrong path would give an empty list, and the loop would pass having checked
    // nothing.
    ASSERT_FALSE(files.isEmpty()) << demo.path().toStdString();
    for (const QString &file : files) {
        const ReportLoadResult loaded = loadReportDefinition(demo.filePath(file));
        // A file that does not load ends the test here, while a statement that does not prepare is
        // only recorded below, with its file name, and the next files are still checked.
        ASSERT_TRUE(loaded.ok()) << loaded.error.message.toStdString();
        const ReportStatementProblem problem = checkReportStatements(loaded.definition, db);
        EXPECT_TRUE(problem.ok()) << file.toStdString() << ": " << problem.message.toStdString();
    }
}
