// SQL_Pesquisa_Produto on SQLite and PostgreSQL: the statement declares both parameters, runs
// unchanged on both engines with bound values only, and lists the last level alone for a branch
// flagged "S" and every level up to the picture's for any other flag.
#include "support/ProductDatabase.h"

#include <components/TADOIBQuery.h>
#include <querylib/SQL_Pesquisa_Produto.h>
#include <vcl/TADOConnection.h>
#include <vcl/TField.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FlagCase
{
    const char *name;
    QString flag;
    int levels;
    int rows;
};

void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProductSearchStatement
    : public ::testing::TestWithParam<std::tuple<Engine, FlagCase>>
{};

TEST_P(ProductSearchStatement, ListsTheLevelsTheFlagAllows)
{
    const auto &[engine, c] = GetParam();
    ProductDatabase database;
    const QString error = database.setUp(engine);
    if (!database.skipReason.isEmpty())
        GTEST_SKIP() << database.skipReason.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    TADOConnection connection;
    connection.SetParams(database.params);
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SQL().SetText(u"SELECT 1"_s);

    const QString branch = u"0'1"_s;
    const QString text = SQL_Pesquisa_Produto(branch, c.flag, &query, false);
    EXPECT_EQ(query.statement(), text);
    EXPECT_FALSE(text.contains(branch)) << "the branch is bound, never written";
    ASSERT_NE(query.GetIBParams().FindParam(u"P_CDNVPRODUTO"_s), nullptr);
    ASSERT_NE(query.GetIBParams().FindParam(u"P_CDFILIAL"_s), nullptr);
    query.ParamByName(u"P_CDNVPRODUTO"_s)->SetValue(c.levels);
    query.ParamByName(u"P_CDFILIAL"_s)->SetText(branch);
    query.Open();
    EXPECT_EQ(query.RecordCount(), c.rows);
    query.First();
    EXPECT_EQ(query.FieldByName(u"CDFILIAL"_s)->AsString().toStdString(), "0'1");
    for (const char *column : {"CDARVPROD", "NMPRODUTO", "CDPRODUTO"})
        EXPECT_NE(query.FindField(QString::fromLatin1(column)), nullptr) << column;

    // Only the text: the query keeps its statement.
    query.Close();
    SQL_Pesquisa_Produto(branch, u"S"_s, &query, true);
    EXPECT_EQ(query.statement(), text);
}

// 1,000 products at levels 1, 2, 3 in turn, and one more at level 1.
INSTANTIATE_TEST_SUITE_P(
    Flags, ProductSearchStatement,
    ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres),
                       ::testing::Values(FlagCase{"BlockedLastLevelOnly", u"S"_s, 3, 333},
                                         FlagCase{"NotBlockedEveryLevel", u"N"_s, 3, 1001},
                                         FlagCase{"NoParametersRowUpToTwo", u""_s, 2, 668})),
    [](const auto &info) {
        return std::string(engineLabel(std::get<0>(info.param))) +
               std::get<1>(info.param).name;
    });

} // namespace
