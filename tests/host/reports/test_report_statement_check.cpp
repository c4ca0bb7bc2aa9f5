// Where a driver's error points in a statement: the line PostgreSQL names, or the first place of
// the token SQLite or PostgreSQL quotes.
#include <reports/ReportStatementCheck.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ErrorLineCase
{
    const char *name;
    const char *message;
    int line;
};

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
        ErrorLineCase{"postgresColumn", "ERROR:  column p.xcdfilial does not exist", 0},
        ErrorLineCase{"postgresQuotedColumn", "ERROR:  column \"xcdfilial\" does not exist", 3},
        ErrorLineCase{"nothingNamed", "database is locked", 0}),
    [](const auto &info) { return std::string(info.param.name); });
