// The screen's six queries: how they are put together, and what they read from a real
// demo database built by omv-demo-db, on SQLite and (when a server is given) on PostgreSQL, with
// the same results on both.
#include "support/DemoDatabases.h"
#include "support/Engine.h"
#include "support/ScratchDatabases.h"
#include "support/ServerRequirement.h"

#include <data/MovPedQueries.h>

#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TADOConnection.h>
#include <vcl/TDataSource.h>
#include <vcl/TParams.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Stays null until the initialiser of registerDemoDatabases, further down, sets it before main
// runs. Call build() before reading its error, skip or connection members, as screenFor does.
DemoDatabases *demo = nullptr;

// The screen's queries over a data module configured for one engine.
struct Screen
{
    // The queries are made first and the module is configured after them. This order works because
    // the queries hold pointers to the module's connection objects, which Configure then sets up.
    explicit Screen(const TConnectionParams &params) : queries(&owner, module)
    {
        module.Configure(params);
    }
    // The order of these members matters: C++ initialises them as declared, and queries is built
    // from owner and module, so it has to come last.
    QObject owner;
    TdtmDBGeral module;
    MovPedQueries queries;
};

// Skips or fails when the engine's database is not there.
std::unique_ptr<Screen> screenFor(Engine engine)
{
    // Called on each use, because the error and skip texts read below only have meaning after a
    // build.
    demo->build();
    if (engine == Engine::Sqlite) {
        // EXPECT rather than ASSERT, because ASSERT expands to a bare return, which does not
        // compile in a function that returns a value. The failure is recorded here and the null
        // result then ends the test.
        EXPECT_TRUE(demo->sqliteError.isEmpty()) << demo->sqliteError.toStdString();
        return demo->sqliteError.isEmpty() ? std::make_unique<Screen>(demo->sqlite) : nullptr;
    }
    // Null without a recorded failure means only that PostgreSQL is to be skipped. The macro below
    // recognises the case by the same non-empty postgresSkip.
    if (!demo->postgresSkip.isEmpty())
        return nullptr;
    EXPECT_TRUE(demo->postgresError.isEmpty()) << demo->postgresError.toStdString();
    return demo->postgresError.isEmpty() ? std::make_unique<Screen>(demo->postgres) : nullptr;
}

// A macro and not a function, since its return has to leave the test body itself, and screen and q
// have to stay alive in the test's scope. A null screen with no skip text just returns, as
// screenFor has already recorded the failure. It declares fixed names, so it can be used once per
// scope.
#define SCREEN_OR_SKIP(engine)                                                                     \
    auto screen = screenFor(engine);                                                               \
    if (!screen) {                                                                                 \
        if (engine == Engine::Postgres && !demo->postgresSkip.isEmpty())                           \
            OMV_SKIP_OR_FAIL(demo->postgresSkip);                                                  \
        return;                                                                                    \
    }                                                                                              \
    MovPedQueries &q = screen->queries

// Every row of a query as text, columns in field order.
QList<QStringList> rowsOf(TADOIBQuery *query)
{
    // Closing first makes the query run again with its current parameter values, even if an
    // earlier call left it open. It is left open, at its end, on return.
    query->Close();
    query->Open();
    QList<QStringList> rows;
    for (query->First(); !query->Eof(); query->Next()) {
        QStringList row;
        for (int i = 0; i < query->FieldCount(); ++i)
            row.append(query->Fields(i)->AsString());
        rows.append(row);
    }
    return rows;
}

QStringList column(TADOIBQuery *query, const QString &field)
{
    // Matches the database column name (FieldName), not the object name: u"CDARVPROD" and not
    // u"qryProdutoCDARVPROD". A name that no field has gives an empty list. The call to rowsOf in
    // the loop head is evaluated once, so the query is reopened once.
    QStringList values;
    for (const QStringList &row : rowsOf(query)) {
        for (int i = 0; i < query->FieldCount(); ++i) {
            if (query->Fields(i)->FieldName() == field)
                values.append(row.at(i));
        }
    }
    return values;
}

// Takes a copy, so the caller can compare its own list with the sorted one. QString's operator<
// compares code units and no locale, so "Z" sorts before "a"; the orders the engines return are
// held to that rule.
QStringList sorted(QStringList values)
{
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

// A dynamic initialiser, run before main, because googletest needs its environments registered
// before RUN_ALL_TESTS. The returned 0 only gives the variable a value.
int registerDemoDatabases = [] {
    demo = new DemoDatabases;
    ::testing::AddGlobalTestEnvironment(demo); // gtest owns it from here
    return 0;
}();

// --- The definitions, as declared --------------------------------------------------------------

// The statements line by line and the fields' sizes, labels and origins are kept in the screen's
// golden file (tests/packages/omv07230/screen/golden, ScreenDefinitionGolden in test_screen).

TEST(MovPedDefinition, FieldsStandInOrderAndTheMembersAreTheNamedObjects)
{
    QObject owner;
    // The module is never configured in the definition tests: they look at the objects as
    // constructed and need no database.
    TdtmDBGeral module;
    MovPedQueries q(&owner, module);
    const auto names = [](TADOIBQuery *query) {
        QStringList result;
        for (int i = 0; i < query->FieldCount(); ++i)
            result.append(query->Fields(i)->objectName());
        return result;
    };
    EXPECT_EQ(names(q.qryProduto), (QStringList{u"qryProdutoCDARVPROD"_s, u"qryProdutoNMPRODUTO"_s,
                                                u"qryProdutoCDPRODUTO"_s}));
    EXPECT_EQ(names(q.qryCliente),
              (QStringList{u"qryClienteCDCLIENTE"_s, u"qryClienteIDTPIJURCLIE"_s,
                           u"qryClienteNRINSJURCLIE"_s, u"qryClienteNMFANTCLIE"_s}));
    EXPECT_EQ(names(q.qryValidaProd),
              (QStringList{u"qryValidaProdCDPRODUTO"_s, u"qryValidaProdCDARVPROD"_s,
                           u"qryValidaProdNMPRODUTO"_s, u"qryValidaProdCDNVPRODUTO"_s}));
    EXPECT_EQ(q.qryClienteNRINSJURCLIE->objectName(), u"qryClienteNRINSJURCLIE"_s);
    EXPECT_EQ(q.qryVendedorNMFANVEN->DataSet(), q.qryVendedor);
}

TEST(MovPedDefinition, EveryQueryCarriesTheCommonSettingsAndItsOwnDataSource)
{
    QObject owner;
    TdtmDBGeral module;
    MovPedQueries q(&owner, module);
    const std::pair<TADOIBQuery *, TDataSource *> pairs[] = {
        {q.qryFilial, q.dtsFilial__},   {q.qryPesqFilial, q.dtsPesqFilial__},
        {q.qryProduto, q.dtsProduto__}, {q.qryValidaProd, q.dtsValidaProd__},
        {q.qryCliente, q.dtsCliente__}, {q.qryVendedor, q.dtsVendedor__}};
    for (const auto &[query, source] : pairs) {
        SCOPED_TRACE(query->objectName().toStdString());
        EXPECT_EQ(source->DataSet(), query);
        EXPECT_EQ(query->DataSource(), source);
        // Derives the source's name from the query's: qryFilial loses its first three letters,
        // gains dts and the two underscores, and becomes dtsFilial__.
        EXPECT_EQ(source->objectName(), query->objectName().mid(3).prepend(u"dts"_s) + u"__"_s);
        // Constructing the queries must not open them; opening is left to the caller.
        EXPECT_FALSE(query->Active());
        EXPECT_TRUE(query->AutoCalcFields());
        EXPECT_EQ(query->ADOCacheSize(), 1);
        // The connection here, and the database and transaction checked below, must be the
        // module's own objects, so that configuring the module reaches all six queries.
        EXPECT_EQ(query->ADOConnection(), module.adcGeral);
        EXPECT_EQ(query->ADOCursorLocation(), clUseClient);
        EXPECT_EQ(query->ADOCursorType(), ctKeyset);
        EXPECT_FALSE(query->ADOEnableBCD());
        EXPECT_EQ(query->ADOExecuteOptions(), 0);
        EXPECT_FALSE(query->ADOFiltered());
        EXPECT_EQ(query->ADOLockType(), ltReadOnly);
        EXPECT_EQ(query->ADOMarshalOptions(), moMarshalAll);
        EXPECT_EQ(query->ADOMaxRecords(), 0);
        EXPECT_TRUE(query->ParamCheck());
        EXPECT_FALSE(query->ADOPrepared());
        EXPECT_FALSE(query->CachedUpdates());
        EXPECT_TRUE(query->Constraints().isEmpty());
        EXPECT_EQ(query->DataBase(), module.dtbGeral);
        EXPECT_FALSE(query->ObjectView());
        EXPECT_EQ(query->Transaction(), module.ibtGeral);
        EXPECT_EQ(query->parent(), &owner);
    }
}

TEST(MovPedDefinition, TheScreensHandlersAreBound)
{
    QObject owner;
    TdtmDBGeral module;
    std::vector<std::string> calls;
    MovPedQueryHandlers handlers;
    handlers.qryProdutoBeforeOpen = [&](TDataSet *) { calls.push_back("BeforeOpen"); };
    // The handler's name has a 1 after qryProduto, while the field it ends up on is
    // qryProdutoCDARVPROD.
    handlers.qryProduto1CDARVPRODGetText = [&](TField *, QString &text, bool) {
        calls.push_back("CDARVPROD");
        text = u"produto"_s;
    };
    handlers.qryCliente1NRINSJURCLIEGetText = [&](TField *, QString &text, bool) {
        calls.push_back("NRINSJURCLIE");
        text = u"cliente"_s;
    };
    MovPedQueries q(&owner, module, handlers);
    // Calls the bound handler directly, since really opening the query would need a database.
    q.qryProduto->BeforeOpen(q.qryProduto);
    EXPECT_EQ(q.qryProdutoCDARVPROD->DisplayText(), u"produto"_s);
    EXPECT_EQ(q.qryClienteNRINSJURCLIE->DisplayText(), u"cliente"_s);
    // One entry per trigger, in the order triggered, so a handler bound twice or to the wrong
    // field shows up here.
    EXPECT_EQ(calls, (std::vector<std::string>{"BeforeOpen", "CDARVPROD", "NRINSJURCLIE"}));
    // Handlers that were not supplied stay empty. qryValidaProd also has a CDARVPROD field, and it
    // must not pick up the one meant for qryProduto.
    EXPECT_FALSE(q.qryValidaProd->BeforeOpen);
    EXPECT_FALSE(q.qryValidaProdCDARVPROD->OnGetText);
}

// --- What they read ---------------------------------------------------------------------------

class MovPedData : public ::testing::TestWithParam<Engine>
{
};

TEST_P(MovPedData, PesqFilialFindsOneBranchAndNothingForAnUnknownCode)
{
    SCREEN_OR_SKIP(GetParam());
    const QList<QStringList> branches = rowsOf(q.qryFilial);
    ASSERT_GE(branches.size(), 2);
    // The second branch and not the first: a query that ignored its parameter would probably start
    // with the first one and so be noticed.
    const QStringList second = branches.at(1);

    q.qryPesqFilial->Close();
    q.qryPesqFilial->ParamByName(u"P_CDFILIAL"_s)->SetValue(QVariant(second.at(0)));
    q.qryPesqFilial->Open();
    ASSERT_FALSE(q.qryPesqFilial->IsEmpty());
    EXPECT_EQ(q.qryPesqFilialCDFILIAL->AsString(), second.at(0));
    EXPECT_EQ(q.qryPesqFilial->FieldByName(u"NMFILIAL"_s)->AsString(), second.at(1));
    EXPECT_EQ(q.qryPesqFilial->RecordCount(), 1);

    q.qryPesqFilial->Close();
    q.qryPesqFilial->ParamByName(u"P_CDFILIAL"_s)->SetValue(QVariant(u"ZZZZ"_s));
    q.qryPesqFilial->Open();
    EXPECT_TRUE(q.qryPesqFilial->IsEmpty());
    // Reading a field of an empty result gives an empty string and raises no error.
    EXPECT_EQ(q.qryPesqFilialNMFILIAL->AsString(), QString());
}

TEST_P(MovPedData, ValidaProdGivesTheProductsOfASharedTreeCodeInProductCodeOrder)
{
    SCREEN_OR_SKIP(GetParam());
    // Find a tree code that several products share, from the product list itself.
    QMap<QString, int> uses;
    for (const QString &code : column(q.qryProduto, u"CDARVPROD"_s))
        ++uses[code];
    QString shared;
    // QMap iterates in key order, so the pick is repeatable: with A used once, B three times and C
    // twice, the loop stops with B.
    for (auto it = uses.cbegin(); it != uses.cend() && shared.isEmpty(); ++it) {
        if (it.value() > 1)
            shared = it.key();
    }
    ASSERT_FALSE(shared.isEmpty()) << "the demo data has no shared product-tree code";

    q.qryValidaProd->Close();
    q.qryValidaProd->ParamByName(u"P_CDARVPROD"_s)->SetAsString(shared);
    q.qryValidaProd->Open();
    // Read while the cursor still stands on the first row after Open; the loop below moves it to
    // the end, and First() must bring the same name back.
    const QString firstName = q.qryValidaProdNMPRODUTO->AsString();
    QStringList codes;
    for (; !q.qryValidaProd->Eof(); q.qryValidaProd->Next()) {
        EXPECT_EQ(q.qryValidaProdCDARVPROD->AsString(), shared);
        codes.append(q.qryValidaProdCDPRODUTO->AsString());
    }
    // The count comes from the product list, so a product lost or repeated by this query would
    // break the equality.
    EXPECT_EQ(codes.size(), uses.value(shared));
    EXPECT_EQ(codes, sorted(codes));
    q.qryValidaProd->First();
    EXPECT_EQ(q.qryValidaProd->FieldByName(u"NMPRODUTO"_s)->AsString(), firstName);

    q.qryValidaProd->Close();
    q.qryValidaProd->ParamByName(u"P_CDARVPROD"_s)->SetAsString(u"nenhum"_s);
    q.qryValidaProd->Open();
    EXPECT_TRUE(q.qryValidaProd->IsEmpty());
    EXPECT_EQ(q.qryValidaProdNMPRODUTO->AsString(), QString());
}

TEST_P(MovPedData, ClienteListsTheClientsByRegistrationNumber)
{
    SCREEN_OR_SKIP(GetParam());
    const QStringList numbers = column(q.qryCliente, u"NRINSJURCLIE"_s);
    const QStringList codes = column(q.qryCliente, u"CDCLIENTE"_s);
    ASSERT_GE(numbers.size(), 2);
    EXPECT_EQ(numbers, sorted(numbers));
    // Guards the check above: if the client codes were in order too, a query sorted by code would
    // pass it just as well.
    EXPECT_NE(codes, sorted(codes)) << "the demo data cannot tell the two orders apart";
    q.qryCliente->Open();
    EXPECT_FALSE(q.qryClienteIDTPIJURCLIE->AsString().isEmpty()) << "hidden fields travel along";
}

TEST_P(MovPedData, TheListsComeInTheirDeclaredOrder)
{
    SCREEN_OR_SKIP(GetParam());
    const QStringList branches = column(q.qryFilial, u"CDFILIAL"_s);
    EXPECT_EQ(branches, sorted(branches));
    const QStringList sellers = column(q.qryVendedor, u"CDVENDEDOR"_s);
    ASSERT_FALSE(sellers.isEmpty());
    EXPECT_EQ(sellers, sorted(sellers));
    const QStringList products = column(q.qryProduto, u"CDARVPROD"_s);
    // Reading all the rows also crosses page boundaries, as the list opens with only its first
    // page fetched (see the paging test below).
    EXPECT_EQ(products.size(), 300);
    EXPECT_EQ(products, sorted(products));
}

TEST_P(MovPedData, TheProductListOpensOnItsFirstPage)
{
    SCREEN_OR_SKIP(GetParam());
    // Opened without rowsOf, which would walk to the end and leave nothing more to fetch.
    q.qryProduto->Open();
    EXPECT_EQ(q.qryProduto->FetchedCount(), q.qryProduto->PageSize());
    EXPECT_TRUE(q.qryProduto->CanFetchMore());
}

// The instantiated tests run as Engines/MovPedData, apart from the plain test below that uses the
// name MovPedData.
INSTANTIATE_TEST_SUITE_P(Engines, MovPedData, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST(MovPedData, BothEnginesGiveTheSameRows)
{
    // Builds before looking at postgresSkip. SCREEN_OR_SKIP does not fit here, as the test needs
    // two screens at once and the macro's names would clash.
    demo->build();
    if (!demo->postgresSkip.isEmpty())
        OMV_SKIP_OR_FAIL(demo->postgresSkip);
    auto onSqlite = screenFor(Engine::Sqlite);
    auto onPostgres = screenFor(Engine::Postgres);
    ASSERT_TRUE(onSqlite && onPostgres);
    MovPedQueries &a = onSqlite->queries;
    MovPedQueries &b = onPostgres->queries;
    // Rows are compared as text and in order, so the engines must agree on sorting and on how
    // values are formatted, not just on the data.
    EXPECT_EQ(rowsOf(a.qryFilial), rowsOf(b.qryFilial));
    EXPECT_EQ(rowsOf(a.qryProduto), rowsOf(b.qryProduto));
    EXPECT_EQ(rowsOf(a.qryCliente), rowsOf(b.qryCliente));
    EXPECT_EQ(rowsOf(a.qryVendedor), rowsOf(b.qryVendedor));
    // Only the first 40 codes, as each one costs a query on both engines. The list has one entry
    // per product, so a shared code can come up more than once.
    for (const QString &code : column(a.qryProduto, u"CDARVPROD"_s).mid(0, 40)) {
        a.qryValidaProd->Close();
        b.qryValidaProd->Close();
        a.qryValidaProd->ParamByName(u"P_CDARVPROD"_s)->SetAsString(code);
        b.qryValidaProd->ParamByName(u"P_CDARVPROD"_s)->SetAsString(code);
        EXPECT_EQ(rowsOf(a.qryValidaProd), rowsOf(b.qryValidaProd)) << code.toStdString();
    }
}
