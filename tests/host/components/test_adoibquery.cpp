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

// Keeps the list order, so the comparisons below also check that parameters stand in the order in
// which the statement first names them.
QStringList paramNames(const TParams &params)
{
    QStringList names;
    for (int i = 0; i < params.Count(); ++i)
        names.append(params.Items(i)->Name());
    return names;
}

// Rewinds first, so the count does not depend on where the cursor stood. It leaves the dataset at
// Eof, so a caller that needs a certain row must move there again.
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
    // Five lines, the last one empty. Joining puts a line feed between lines and none after the
    // last, so the final line feed expected below comes from that empty line. Indentation and the
    // two blanks after "CDCLIENTE," must survive.
    const QStringList lines{u"SELECT"_s, u"   CDCLIENTE,  "_s, u"FROM"_s, u"   CLIENTE"_s,
                            QString()};
    for (const QString &line : lines)
        query.SQL().Add(line);
    EXPECT_EQ(query.SQL().lines(), lines);
    EXPECT_EQ(query.statement(), u"SELECT\n   CDCLIENTE,  \nFROM\n   CLIENTE\n"_s);

    // The text ends in a line feed, so splitting it has to give back a fifth, empty line; dropping
    // it would return four.
    query.SQL().SetText(query.statement());
    EXPECT_EQ(query.SQL().lines(), lines) << "SetText(Text()) gives the same lines back";
    // A carriage return with its line feed counts as one break, and no carriage return may stay at
    // the end of "SELECT 1".
    query.SQL().SetText(u"SELECT 1\r\nFROM X"_s);
    EXPECT_EQ(query.SQL().lines(), (QStringList{u"SELECT 1"_s, u"FROM X"_s}));
}

TEST(ADOIBQueryStatement, ParamCheckRebuildsTheParametersFromEveryNewStatement)
{
    TADOIBQuery query;
    EXPECT_TRUE(query.ParamCheck());
    // P_CDFILIAL stands twice in the statement but gets one entry in the list, so one assignment
    // serves both places.
    query.SQL().SetLines({u"SELECT * FROM PRODUTO"_s, u"WHERE CDNVPRODUTO = :P_CDNVPRODUTO"_s,
                          u"  AND CDFILIAL = :P_CDFILIAL OR :P_CDFILIAL = ''"_s});
    EXPECT_EQ(paramNames(query.Params()), (QStringList{u"P_CDNVPRODUTO"_s, u"P_CDFILIAL"_s}));
    EXPECT_EQ(&query.GetIBParams(), &query.Params());
    query.ParamByName(u"P_CDFILIAL"_s)->SetAsString(u"0001"_s);

    // Between Clear and Add the statement has no placeholders. Holding the change back until
    // EndUpdate means the list is rebuilt from the finished statement only, so P_CDFILIAL counts
    // as staying and keeps its "0001".
    query.SQL().BeginUpdate();
    query.SQL().Clear();
    query.SQL().Add(u"SELECT * FROM PRODUTO WHERE CDFILIAL = :P_CDFILIAL"_s);
    query.SQL().EndUpdate();
    EXPECT_EQ(paramNames(query.Params()), (QStringList{u"P_CDFILIAL"_s}));
    // The lower-case name finds the parameter too: lookups by name ignore case.
    EXPECT_EQ(query.ParamByName(u"p_cdfilial"_s)->AsString(), u"0001"_s)
        << "a parameter that stays keeps its value";
    // The two lookups differ on an unknown name: FindParam returns null, for callers that can do
    // without the parameter, while ParamByName throws.
    EXPECT_EQ(query.GetIBParams().FindParam(u"P_CDNVPRODUTO"_s), nullptr);
    EXPECT_EQ(errorOf([&] { query.ParamByName(u"P_CDNVPRODUTO"_s); }),
              "TADOIBQuery: parâmetro 'P_CDNVPRODUTO' não encontrado.");

    query.SetParamCheck(false);
    query.SQL().SetText(u"SELECT * FROM PRODUTO"_s);
    EXPECT_EQ(paramNames(query.Params()), (QStringList{u"P_CDFILIAL"_s}))
        << "without ParamCheck the list stays as it was";
    // Switching ParamCheck back on rebuilds the list at once from the current statement, without
    // waiting for the next change. That statement has no placeholders, so the leftover P_CDFILIAL
    // goes.
    query.SetParamCheck(true);
    EXPECT_EQ(query.Params().Count(), 0);
}

// The first checks read the defaults of an untouched query. No connection or statement is needed
// to read or change these settings.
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

// Each test in this fixture runs once per engine, with its own database set-up and connection, so
// what one test changes on its connection does not reach the next.
class ADOIBQueryTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        const QString problem = database.setUp(GetParam());
        // The skip reason is looked at before the problem text, so an engine with a reason to be
        // skipped goes to OMV_SKIP_OR_FAIL and does not fail on the assertion below.
        if (!database.skipReason.isEmpty())
            OMV_SKIP_OR_FAIL(database.skipReason);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        // The connection only gets its parameters here and is not opened; the first query that
        // opens connects it.
        connection = std::make_unique<TADOConnection>();
        connection->SetParams(database.params);
    }

    std::unique_ptr<TADOIBQuery> makeQuery(const QStringList &lines)
    {
        auto query = std::make_unique<TADOIBQuery>();
        // The object name is what the error texts checked below begin with or mention, so changing
        // it breaks those expectations.
        query->setObjectName(u"qryTeste"_s);
        // The query gets a plain pointer to the fixture's connection. Queries are locals of the
        // test body and are gone before the fixture's members are destroyed.
        query->SetADOConnection(connection.get());
        query->SQL().SetLines(lines);
        return query;
    }

    ProductDatabase database;
    // Members are destroyed in reverse order, so the connection goes before the database declared
    // above it.
    std::unique_ptr<TADOConnection> connection;
};

TEST_P(ADOIBQueryTest, ValuesTravelBoundAndNeverChangeTheStatement)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s, u"WHERE NMPRODUTO = :P_NOME"_s});
    query->ParamByName(u"P_NOME"_s)->SetAsString(trickyName());
    query->Open();
    ASSERT_FALSE(query->IsEmpty());
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"X0001"_s);
    // Exactly one row matches, so the whole text was compared as a value; none of it was read as
    // SQL that could widen the condition.
    EXPECT_EQ(countRows(*query), 1);

    auto count = makeQuery({u"SELECT COUNT(*) AS N FROM PRODUTO"_s});
    count->Open();
    EXPECT_EQ(count->FieldByName(u"N"_s)->AsInteger(), 1001) << "the table is still all there";
}

TEST_P(ADOIBQueryTest, ThePlaceholderTwiceIsBoundBothTimes)
{
    // With the same value at both ends, the range P0042 to P0042 holds one code. If either place
    // went without its value, the result would not be that single row.
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s,
                            u"WHERE CDPRODUTO >= :P_COD AND CDPRODUTO <= :P_COD"_s});
    query->ParamByName(u"P_COD"_s)->SetAsString(u"P0042"_s);
    query->Open();
    EXPECT_EQ(countRows(*query), 1);
    // countRows has run to Eof, yet the field still reads P0042: past the end the dataset stays on
    // its last row.
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"P0042"_s);
}

TEST_P(ADOIBQueryTest, DeclaredFieldsReadTheirColumnsAndAnEmptyResultIsEmpty)
{
    auto query = makeQuery({u"SELECT"_s, u"   CDPRODUTO,"_s, u"   CDARVPROD,"_s, u"   NMPRODUTO"_s,
                            u"FROM"_s, u"   PRODUTO"_s, u"WHERE"_s,
                            u"   CDARVPROD = :P_CDARVPROD"_s, u"ORDER BY"_s, u"   CDPRODUTO"_s});
    query->ParamByName(u"P_CDARVPROD"_s)->SetDataType(ftString);
    // The query is passed as the field's owner, so the test keeps a bare pointer and never deletes
    // it.
    auto *name = new TADOIBStringField(query.get());
    name->SetFieldName(u"NMPRODUTO"_s);
    name->SetSize(50);
    name->SetDataSet(query.get());
    auto *code = new TADOIBStringField(query.get());
    code->SetFieldName(u"CDPRODUTO"_s);
    // Visibility does not affect reading: the hidden field still delivers its codes in the loop
    // below and counts in FieldCount.
    code->SetVisible(false);
    code->SetDataSet(query.get());

    query->ParamByName(u"P_CDARVPROD"_s)->SetValue(u"100001"_s);
    query->Open();
    // The statement selects three columns, but once fields are declared only those exist.
    // CDARVPROD has none, so the count is 2.
    EXPECT_EQ(query->FieldCount(), 2);
    QStringList codes;
    for (query->First(); !query->Eof(); query->Next())
        codes.append(code->AsString());
    EXPECT_EQ(codes, (QStringList{u"P0003"_s, u"P0004"_s, u"P0005"_s}));
    // The loop ended on P0005; without going back, the name would be that of the last row and not
    // "Produto 3".
    query->First();
    EXPECT_EQ(name->AsString(), u"Produto 3"_s);

    // The query must be closed before the new value can take effect, because Open on an open query
    // does nothing.
    query->Close();
    query->ParamByName(u"P_CDARVPROD"_s)->SetValue(u"000000"_s);
    query->Open();
    EXPECT_TRUE(query->IsEmpty());
    // With no row to stand on, the field reads as empty and does not keep the name from the
    // previous result.
    EXPECT_EQ(name->AsString(), QString());

    query->Close();
    // A declared field whose column the result lacks makes the whole open fail, and the query ends
    // up closed, not half open.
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
    // P0150 is the 151st row. Locate fetches further pages until it meets the row and then stops,
    // so the fetched count stays below the 1001 rows of the table.
    EXPECT_TRUE(query->Locate(u"CDPRODUTO"_s, u"P0150"_s));
    EXPECT_LT(query->FetchedCount(), 1001);
    // RecordCount gives the size of the full result, however few rows had been fetched before the
    // call.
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
    // Record numbers start at 1 and codes at P0000, so record 50 is P0049.
    all->SetRecNo(50);
    one->ParamByName(u"P_COD"_s)->SetAsString(u"P0007"_s);
    one->Open();
    EXPECT_EQ(one->FieldByName(u"NMPRODUTO"_s)->AsString(), u"Produto 7"_s);
    EXPECT_EQ(all->FieldByName(u"CDPRODUTO"_s)->AsString(), u"P0049"_s);
    int rest = 0;
    // There is no First here: counting goes on from record 50, which includes that row, so 1001 -
    // 49 = 952 rows must remain although another statement ran in between.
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
    // The handler runs before the values are bound, so what it sets applies to the open in
    // progress. It captures level by reference, and the change to "2" below therefore reaches the
    // second open.
    query->BeforeOpen = [&](TDataSet *sender) {
        ++runs;
        auto *self = static_cast<TADOIBQuery *>(sender);
        if (TParam *param = self->GetIBParams().FindParam(u"P_CDNVPRODUTO"_s))
            param->SetValue(level);
    };
    // Set once, outside the handler: the value outlasts Close and serves both opens.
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
    // The statement ends in an ORDER BY and an empty line, so the lookup has to add its key
    // condition to a statement that does not simply end after WHERE.
    auto query = makeQuery({u"SELECT"_s, u"   CDARVPROD, NMPRODUTO, CDPRODUTO"_s, u"FROM"_s,
                            u"   PRODUTO"_s, u"WHERE CDNVPRODUTO = :P_CDNVPRODUTO"_s, u"ORDER BY"_s,
                            u"   CDARVPROD"_s, QString()});
    int runs = 0;
    query->BeforeOpen = [&](TDataSet *) {
        ++runs;
        query->ParamByName(u"P_CDNVPRODUTO"_s)->SetAsString(u"3"_s);
    };
    // The query's own condition still applies in a lookup. Key 100000 has a row on level 3 and is
    // found; 999999 exists too, but only on level 1, so it is not.
    EXPECT_TRUE(query->LookupKey(u"CDARVPROD"_s, u"100000"_s)) << "P0002 is on level 3";
    EXPECT_FALSE(query->LookupKey(u"CDARVPROD"_s, u"999999"_s)) << "X0001 is on level 1";
    EXPECT_FALSE(query->LookupKey(u"CDARVPROD"_s, u"123"_s));
    EXPECT_EQ(runs, 3) << "every lookup binds what an open would bind";
    EXPECT_FALSE(query->Active()) << "the query's own result is not opened";

    // A column name cannot be bound like a value; it has to become part of the SQL text. Anything
    // but a plain name is therefore refused before it gets there.
    EXPECT_EQ(errorOf([&] { query->LookupKey(u"CDARVPROD = CDARVPROD OR 1"_s, u"x"_s); }),
              "qryTeste: 'CDARVPROD = CDARVPROD OR 1' não é um nome de coluna para pesquisa.");
}

TEST_P(ADOIBQueryTest, AFailingOpenNamesTheQueryAndLeavesItClosed)
{
    auto refused = makeQuery({u"SELECT NADA FROM PRODUTO"_s});
    const std::string error = errorOf([&] { refused->Open(); });
    // Only the start is compared, since the rest is the database's own message and differs between
    // engines.
    EXPECT_EQ(error.rfind("qryTeste: ", 0), 0u) << error;
    EXPECT_FALSE(refused->Active());

    auto undeclared = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO"_s});
    // The first statement has no placeholders, so the list is empty, and with ParamCheck off the
    // new one adds nothing to it. Opening must then report P_COD by name.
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
    // Adding a line changes the statement, which closes the open result. Descending order puts
    // X0001 first, which shows that the next open uses the new text.
    query->SQL().Add(u"ORDER BY CDPRODUTO DESC"_s);
    EXPECT_FALSE(query->Active());
    query->Open();
    EXPECT_EQ(query->FieldByName(u"CDPRODUTO"_s)->AsString(), u"X0001"_s);
    connection->Close();
    EXPECT_FALSE(query->Active());
    query->Open();
    EXPECT_TRUE(connection->Connected()) << "a query connects on demand";
}

// A statement with values is prepared once and run again with each new value (on PostgreSQL a
// fresh PREPARE is one more wait on a distant server); one without values is not prepared at all.
// Closing the connection under an open query, or losing the server's session, costs nothing but
// a new PREPARE.
TEST_P(ADOIBQueryTest, AStatementWithValuesIsPreparedOnceAndRunAgain)
{
    auto query = makeQuery({u"SELECT CDPRODUTO FROM PRODUTO WHERE CDPRODUTO = :P_COD"_s});
    auto lookup = makeQuery(
        {u"SELECT CDARVPROD, CDPRODUTO FROM PRODUTO"_s, u"WHERE CDNVPRODUTO = :P_CDNVPRODUTO"_s});
    // Set once for all rounds: the lookups only vary the key.
    lookup->ParamByName(u"P_CDNVPRODUTO"_s)->SetAsString(u"3"_s);
    // One round runs the query four times and the lookup twice, and returns the six outcomes as
    // one line, so rounds on different sessions can be compared as a whole.
    const auto runs = [&] {
        QStringList found;
        for (const char *code : {"P0007", "P0042", "P9999", "X0001"}) {
            query->ParamByName(u"P_COD"_s)->SetAsString(QString::fromLatin1(code));
            query->Open();
            found.append(query->IsEmpty() ? u"-"_s
                                          : query->FieldByName(u"CDPRODUTO"_s)->AsString());
            // Without this the next Open would do nothing, and the new code would never be run.
            query->Close();
        }
        found.append(lookup->LookupKey(u"CDARVPROD"_s, u"100000"_s) ? u"sim"_s : u"não"_s);
        found.append(lookup->LookupKey(u"CDARVPROD"_s, u"999999"_s) ? u"sim"_s : u"não"_s);
        return found.join(u' ');
    };
    // P9999 is not in the table and gives "-"; 999999 is on level 1 while the lookup asks for
    // level 3, hence the final "não".
    const QString expected = u"P0007 P0042 - X0001 sim não"_s;
    EXPECT_EQ(runs().toStdString(), expected.toStdString());

    if (GetParam() == Engine::Postgres) {
        // The session's own list of prepared statements: the query's and the lookup's, once each.
        auto prepared = makeQuery({u"SELECT COUNT(*) AS N FROM pg_prepared_statements"_s});
        prepared->Open();
        // Six runs have left two statements. The counting query has no values, so it is not
        // prepared and does not count itself.
        EXPECT_EQ(prepared->FieldByName(u"N"_s)->AsInteger(), 2);
        prepared->Close();
    }

    // Open while its connection closes, then on a fresh session.
    query->ParamByName(u"P_COD"_s)->SetAsString(u"P0001"_s);
    // Left open on purpose, so that closing the connection has to close a prepared query that is
    // in use.
    query->Open();
    connection->Close();
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(runs().toStdString(), expected.toStdString()) << "after the connection was closed";

    if (GetParam() == Engine::Postgres) {
        // The server ends the session under the kept statements: the next run opens a new one.
        auto other = std::make_unique<TADOConnection>();
        // A second connection has its own session, so ending the first one does not cut off the
        // query that asks for it.
        other->SetParams(database.params);
        // This runs on the fixture's connection, so the number it returns is that of the session
        // holding the prepared statements.
        auto pid = makeQuery({u"SELECT pg_backend_pid() AS PID"_s});
        pid->Open();
        const QString backend = pid->FieldByName(u"PID"_s)->AsString();
        pid->Close();
        auto terminate = std::make_unique<TADOIBQuery>();
        terminate->SetADOConnection(other.get());
        terminate->SQL().SetLines({u"SELECT pg_terminate_backend(:P_PID) AS ENDED"_s});
        terminate->ParamByName(u"P_PID"_s)->SetAsInteger(backend.toInt());
        terminate->Open();
        // Only the first letter is compared, in lower case, so "t", "true" and "True" all pass as
        // the server's yes.
        ASSERT_EQ(terminate->FieldByName(u"ENDED"_s)->AsString().toLower().left(1), u"t"_s);
        EXPECT_EQ(runs().toStdString(), expected.toStdString()) << "after the session was lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ADOIBQueryTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);
