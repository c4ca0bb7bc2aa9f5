// TADOIBQuery over real databases: the statement kept line by line, the parameter list that
// follows it, values that only ever travel bound, BeforeOpen on every open, declared fields,
// reading on demand, keyed lookups, and the errors of a query that cannot run.
#include "support/ErrorText.h"
#include "support/ServerRequirement.h"
#include "support/ProductDatabase.h"

#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>
#include <vcl/TDatabase.h>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList paramNames(const TParams &params)
{
    QStringList names;
    for (int i = 0; i < params.Count(); ++i)
        names.append(params.Items(i)->Name());
    return names;
}

int countRows(TDataSet &data)
{
    int rows = 0;
    for (data.First(); !data.Eof(); data.Next())
        ++rows;
    return rows;
}

} // namespace

TEST(ADOIBQueryStatement, LinesAreKeptExactlyAndJoinedByLineFeeds)
{
    TADOIBQuery query;
    const QStringList lines{u"SELECT"_s, u"   CDCLIENTE,  "_s, u"FROM"_s, u"   CLIENTE"_s,
                            QString()};
    for (const QString &line : lines)
        query.SQL().Add(line);
    EXPECT_EQ(query.SQL().lines(), lines);
    EXPECT_EQ(query.statement(), u"SELECT\n   CDCLIENTE,  \nFROM\n   CLIENTE\n"_s);

    query.SQL().SetText(query.statement());
    EXPECT_EQ(query.SQL().lines(), lines) << "SetText(Text()) gives the same lines back";
    query.SQL().SetText(u"SELECT 1\r\nFROM X"_s);
    EXPECT_EQ(query.SQL().lines(), (QStringList{u"SELECT 1"_s, u"FROM X"_s}));
}

TEST(ADOIBQueryStatement, ParamCheckRebuildsTheParametersFromEveryNewStatement)
{
    TADOIBQuery query;
    EXPECT_TRUE(query.ParamCheck());
    query.SQL().SetLines({u"SELECT * FROM PRODUTO"_s, u"WHERE CDNVPRODUTO = :P_CDNVPRODUTO"_s,
                          u"  AND CDFILIAL = :P_CDFILIAL OR :P_CDFILIAL = ''"_s});
    EXPECT_EQ(paramNames(query.Params()), (QStringList{u"P_CDNVPRODUTO"_s, u"P_CDFILIAL"_s}));
    EXPECT_EQ(&query.GetIBParams(), &query.Params());
    query.ParamByName(u"P_CDFILIAL"_s)->SetAsString(u"0001"_s);

    query.SQL().BeginUpdate();
    query.SQL().Clear();
    query.SQL().Add(u"SELECT * FROM PRODUTO WHERE CDFILIAL = :P_CDFILIAL"_s);
    query.SQL().EndUpdate();
    EXPECT_EQ(paramNames(query.Params()), (QStringList{u"P_CDFILIAL"_s}));
    EXPECT_EQ(query.ParamByName(u"p_cdfilial"_s)->AsString(), u"0001"_s)
        << "a parameter that stays keeps its value";
    EXPECT_EQ(query.GetIBParams().FindParam(u"P_CDNVPRODUTO"_s), nullptr);
    EXPECT_EQ(errorOf([&] { query.ParamByName(u"P_CDNVPRODUTO"_s); }),
              "TADOIBQuery: parâmetro 'P_CDNVPRODUTO' não encontrado.");

    query.SetParamCheck(false);
    query.SQL().SetText(u"SELECT * FROM PRODUTO"_s);
    EXPECT_EQ(paramNames(query.Params()), (QStringList{u"P_CDFILIAL"_s}))
        << "without ParamCheck the list stays as it was";
    query.SetParamCheck(true);
    EXPECT_EQ(query.Params().Count(), 0);
}

TEST(ADOIBQueryStatement, TheDefinitionSettingsAreHeldAsGiven)
{
    TADOIBQuery query;
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.ADOCacheSize(), 1);
    EXPECT_EQ(query.ADOCursorLocation(), clUseClient);
    EXPECT_EQ(query.ADOCursorType(), ctKeyset);
    EXPECT_EQ(query.ADOLockType(), ltReadOnly);
    EXPECT_EQ(query.ADOMarshalOptions(), moMarshalAll);
    EXPECT_EQ(query.ADOMaxRecords(), 0);
    EXPECT_FALSE(query.ADOEnableBCD());
    query.SetADOCursorType(ctStatic);
    query.SetADOExecuteOptions(eoAsyncFetch);
    EXPECT_EQ(query.ADOCursorType(), ctStatic);
    EXPECT_EQ(query.ADOExecuteOptions(), eoAsyncFetch);
    query.SetADOMaxRecords(-5);
    EXPECT_EQ(query.ADOMaxRecords(), 0) << "a negative limit reads all";
    EXPECT_EQ(query.Settings().cursorType, ctStatic) << "the accessors and the settings agree";
}

class ADOIBQueryTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        const QString problem = database.setUp(GetParam());
        if (!database.skipReason.isEmpty())
            OMV_SKIP_OR_FAIL(database.skipReason);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        connection = std::make_unique<TADOConnection>();
        connection->SetParams(database.params);
    }

    std::unique_ptr<TADOIBQuery> makeQuery(const QStringList &lines)
    {
        auto query = std::make_unique<TADOIBQuery>();
        query->setObjectName(u"qryTeste"_s);
        query->SetADOConnection(connection.get());
        query->SQL().SetLines(lines);
        return query;
    }

    ProductDatabase database;
    std::unique_ptr<TADOConnection> connection;
};

TEST_P(ADOIBQueryTest, ValuesTravelBoundAndNeverChangeTheStatement)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s, u"WHERE NMPRODUTO = :P_NOME"_s});
    query->ParamByName(u"P_NOME"_s)->SetAsString(trickyName());
    query->Open();
    ASSERT_FALSE(query->IsEmpty());
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"X0001"_s);
    EXPECT_EQ(countRows(*query), 1);

    auto count = makeQuery({u"SELECT COUNT(*) AS N FROM PRODUTO"_s});
    count->Open();
    EXPECT_EQ(count->FieldByName(u"N"_s)->AsInteger(), 1001) << "the table is still all there";
}

TEST_P(ADOIBQueryTest, ThePlaceholderTwiceIsBoundBothTimes)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s,
                            u"WHERE CDPRODUTO >= :P_COD AND CDPRODUTO <= :P_COD"_s});
    query->ParamByName(u"P_COD"_s)->SetAsString(u"P0042"_s);
    query->Open();
    EXPECT_EQ(countRows(*query), 1);
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"P0042"_s);
}

TEST_P(ADOIBQueryTest, DeclaredFieldsReadTheirColumnsAndAnEmptyResultIsEmpty)
{
    auto query = makeQuery({u"SELECT"_s, u"   CDPRODUTO,"_s, u"   CDARVPROD,"_s, u"   NMPRODUTO"_s,
                            u"FROM"_s, u"   PRODUTO"_s, u"WHERE"_s,
                            u"   CDARVPROD = :P_CDARVPROD"_s, u"ORDER BY"_s, u"   CDPRODUTO"_s});
    query->ParamByName(u"P_CDARVPROD"_s)->SetDataType(ftString);
    auto *name = new TADOIBStringField(query.get());
    name->SetFieldName(u"NMPRODUTO"_s);
    name->SetSize(50);
    name->SetDataSet(query.get());
    auto *code = new TADOIBStringField(query.get());
    code->SetFieldName(u"CDPRODUTO"_s);
    code->SetVisible(false);
    code->SetDataSet(query.get());

    query->ParamByName(u"P_CDARVPROD"_s)->SetValue(u"100001"_s);
    query->Open();
    EXPECT_EQ(query->FieldCount(), 2);
    QStringList codes;
    for (query->First(); !query->Eof(); query->Next())
        codes.append(code->AsString());
    EXPECT_EQ(codes, (QStringList{u"P0003"_s, u"P0004"_s, u"P0005"_s}));
    query->First();
    EXPECT_EQ(name->AsString(), u"Produto 3"_s);

    query->Close();
    query->ParamByName(u"P_CDARVPROD"_s)->SetValue(u"000000"_s);
    query->Open();
    EXPECT_TRUE(query->IsEmpty());
    EXPECT_EQ(name->AsString(), QString());

    query->Close();
    auto *missing = new TADOIBStringField(query.get());
    missing->SetFieldName(u"NMFANTCLIE"_s);
    missing->SetDataSet(query.get());
    EXPECT_EQ(errorOf([&] { query->Open(); }),
              "O campo 'NMFANTCLIE' declarado em qryTeste não está nos dados.");
    EXPECT_FALSE(query->Active());
}

TEST_P(ADOIBQueryTest, OpeningReadsOnePageAndTheRestOnDemand)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO ORDER BY CDPRODUTO"_s});
    query->Open();
    EXPECT_EQ(query->FetchedCount(), query->PageSize());
    EXPECT_TRUE(query->CanFetchMore());
    EXPECT_TRUE(query->Locate(u"CDPRODUTO"_s, u"P0150"_s));
    EXPECT_LT(query->FetchedCount(), 1001);
    EXPECT_EQ(query->RecordCount(), 1001);

    auto limited = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO ORDER BY CDPRODUTO"_s});
    limited->SetADOMaxRecords(150);
    limited->Open();
    EXPECT_EQ(limited->RecordCount(), 150);
}

TEST_P(ADOIBQueryTest, AnotherStatementOnTheConnectionDoesNotCutAResultShort)
{
    auto all = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO ORDER BY CDPRODUTO"_s});
    auto one = makeQuery({u"SELECT NMPRODUTO FROM PRODUTO WHERE CDPRODUTO = :P_COD"_s});
    all->Open();
    all->SetRecNo(50);
    one->ParamByName(u"P_COD"_s)->SetAsString(u"P0007"_s);
    one->Open();
    EXPECT_EQ(one->FieldByName(u"NMPRODUTO"_s)->AsString(), u"Produto 7"_s);
    EXPECT_EQ(all->FieldByName(u"CDPRODUTO"_s)->AsString(), u"P0049"_s);
    int rest = 0;
    for (; !all->Eof(); all->Next())
        ++rest;
    EXPECT_EQ(rest, 1001 - 49);
}

TEST_P(ADOIBQueryTest, BeforeOpenRunsOnEveryOpenAndCanSetTheParameters)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s,
                            u"WHERE CDNVPRODUTO = :P_CDNVPRODUTO AND CDARVPROD = :P_ARV"_s});
    int runs = 0;
    QString level = u"1"_s;
    query->BeforeOpen = [&](TDataSet *sender) {
        ++runs;
        auto *self = static_cast<TADOIBQuery *>(sender);
        if (TParam *param = self->GetIBParams().FindParam(u"P_CDNVPRODUTO"_s))
            param->SetValue(level);
    };
    query->ParamByName(u"P_ARV"_s)->SetAsString(u"100000"_s);
    query->Open();
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"P0000"_s);
    query->Close();
    level = u"2"_s;
    query->Open();
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"P0001"_s);
    query->Open(); // already open: no new run
    EXPECT_EQ(runs, 2);
}

TEST_P(ADOIBQueryTest, LookupKeyAsksTheDatabaseForTheOneRow)
{
    auto query = makeQuery({u"SELECT"_s, u"   CDARVPROD, NMPRODUTO, CDPRODUTO"_s, u"FROM"_s,
                            u"   PRODUTO"_s, u"WHERE CDNVPRODUTO = :P_CDNVPRODUTO"_s, u"ORDER BY"_s,
                            u"   CDARVPROD"_s, QString()});
    int runs = 0;
    query->BeforeOpen = [&](TDataSet *) {
        ++runs;
        query->ParamByName(u"P_CDNVPRODUTO"_s)->SetAsString(u"3"_s);
    };
    EXPECT_TRUE(query->LookupKey(u"CDARVPROD"_s, u"100000"_s)) << "P0002 is on level 3";
    EXPECT_FALSE(query->LookupKey(u"CDARVPROD"_s, u"999999"_s)) << "X0001 is on level 1";
    EXPECT_FALSE(query->LookupKey(u"CDARVPROD"_s, u"123"_s));
    EXPECT_EQ(runs, 3) << "every lookup binds what an open would bind";
    EXPECT_FALSE(query->Active()) << "the query's own result is not opened";

    EXPECT_EQ(errorOf([&] { query->LookupKey(u"CDARVPROD = CDARVPROD OR 1"_s, u"x"_s); }),
              "qryTeste: 'CDARVPROD = CDARVPROD OR 1' não é um nome de coluna para pesquisa.");
}

TEST_P(ADOIBQueryTest, AFailingOpenNamesTheQueryAndLeavesItClosed)
{
    auto refused = makeQuery({u"SELECT NADA FROM PRODUTO"_s});
    const std::string error = errorOf([&] { refused->Open(); });
    EXPECT_EQ(error.rfind("qryTeste: ", 0), 0u) << error;
    EXPECT_FALSE(refused->Active());

    auto undeclared = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s});
    undeclared->SetParamCheck(false);
    undeclared->SQL().SetText(u"SELECT CDPRODUTO FROM PRODUTO WHERE CDPRODUTO = :P_COD"_s);
    EXPECT_EQ(errorOf([&] { undeclared->Open(); }),
              "qryTeste: o parâmetro 'P_COD' da consulta não foi declarado.");

    auto orphan = makeQuery({u"SELECT 1"_s});
    orphan->SetADOConnection(nullptr);
    EXPECT_EQ(errorOf([&] { orphan->Open(); }),
              "qryTeste: a consulta não tem conexão com o banco de dados.");
    TDatabase database;
    database.SetConnection(connection.get());
    orphan->SetDataBase(&database);
    EXPECT_NO_THROW(orphan->Open()) << "without ADOConnection the query runs over DataBase";
}

TEST_P(ADOIBQueryTest, ANewStatementOrAClosedConnectionClosesTheQuery)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s});
    query->Open();
    query->SQL().Add(u"ORDER BY CDPRODUTO DESC"_s);
    EXPECT_FALSE(query->Active());
    query->Open();
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"X0001"_s);
    connection->Close();
    EXPECT_FALSE(query->Active());
    query->Open();
    EXPECT_TRUE(connection->Connected()) << "a query connects on demand";
}

INSTANTIATE_TEST_SUITE_P(Engines, ADOIBQueryTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);
