// What the binding sets, read back through a real query on SQLite (the demo database) and on
// PostgreSQL: every empty value reaches SQL as the empty text, never as NULL.
#include "support/Engine.h"
#include "support/ScratchDatabases.h"
#include "support/ServerRequirement.h"
#include "support/ScreenFixture.h"

#include <components/TADOIBQuery.h>
#include <components/TDateEditPlus.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/TADOConnection.h>
#include <vcl/TEdit.h>
#include <vcl/TField.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Cli_omv07230;

namespace {

// What a parameter holds when it reaches SQL: "null", or its text between brackets.
struct Seen
{
    QString name;
    QString inSql;
};

// A case is a screen setup and the texts SQL must then report. A nullptr arrange leaves the screen
// as the fixture opened it, which is how the "All" and "Empty" defaults are checked.
struct ReachCase
{
    const char *name;
    std::function<void(TfrmMovPed &)> arrange;
    std::vector<Seen> seen;
    QStringList alsoDeclared = {}; // in the statement so that the group is filled; not checked
};

// GoogleTest finds this overload by argument lookup and prints the case name on a failure, instead
// of the raw bytes of the struct.
void PrintTo(const ReachCase &c, std::ostream *os)
{
    *os << c.name;
}

// One column per parameter: "null" for SQL NULL, "[text]" otherwise, so the empty text is "[]".
QStringList probeStatement(const ReachCase &c)
{
    QStringList columns;
    // In SQL, joining text with NULL gives NULL, so COALESCE turns only a NULL parameter into
    // 'null'. An empty text comes back as "[]" and ",7," as "[,7,]". The CAST gives the bare
    // parameter a type, which PostgreSQL needs before it can join it.
    for (const Seen &s : c.seen)
        columns.append(u"COALESCE('[' || CAST(:%1 AS VARCHAR(200)) || ']', 'null') AS %1"_s.arg(s.name));
    // These parameters get a plain column of their own, because a parameter must stand in the
    // statement to be declared. The test never reads these columns.
    for (const QString &name : c.alsoDeclared)
        columns.append(u"CAST(:%1 AS VARCHAR(200)) AS %1"_s.arg(name));
    return {u"SELECT"_s, columns.join(u",\n"_s)};
}

// The two date cases check only the P_PERIODOTODOS and P_ENTREGATODOS flags, and pass these four
// names along so that both date groups are complete in the statement.
const QStringList dateEnds{u"P_PERIODODE"_s, u"P_PERIODOATE"_s, u"P_ENTREGADE"_s,
                           u"P_ENTREGAATE"_s};

class BindingReachesSql : public ScreenFixture,
                          public ::testing::WithParamInterface<std::tuple<Engine, ReachCase>>
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        TConnectionParams params;
        if (std::get<0>(GetParam()) == Engine::Sqlite) {
            params.driver = u"QSQLITE"_s;
            params.databaseName = qEnvironmentVariable("OMV_TEST_DB");
        } else {
            // The PostgreSQL server is optional for a run: without one, whyNot carries the reason
            // to the macro. The macro has to leave SetUp, since the line after it dereferences the
            // result.
            QString whyNot;
            const auto server = scratch::postgresFromEnvironment(&whyNot);
            if (!server)
                OMV_SKIP_OR_FAIL(whyNot);
            params = *server;
        }
        connection.SetParams(params);
    }

    // The query is a local of the test body, so it is destroyed before this member and never
    // outlives the connection it points to.
    TADOConnection connection;
};

} // namespace

TEST_P(BindingReachesSql, EmptyValuesAreEmptyTextsNotNull)
{
    const ReachCase &c = std::get<1>(GetParam());
    // An empty std::function must not be called, as that throws, hence the test before the call.
    if (c.arrange) // the selection strings start empty: the fixture's module end step empties them
        c.arrange(*screen);

    TADOIBQuery query;
    query.setObjectName(u"qryRelatorio"_s);
    query.SetADOConnection(&connection);
    // The order matters: setting the statement declares the parameters, the binding then fills
    // those it finds declared, and only then is the query opened. Binding before the statement
    // would find nothing to fill.
    query.SQL().SetLines(probeStatement(c));
    bool flag = true;
    screen->rpddPadrao->DoBeforeGetQueryParams(query.Params(), flag);
    query.Open();
    // A SELECT without FROM gives exactly one row on both engines, and the fields below are read
    // from that row.
    ASSERT_FALSE(query.IsEmpty());
    for (const Seen &s : c.seen)
        EXPECT_EQ(query.FieldByName(s.name)->AsString(), s.inSql) << s.name.toStdString();
}

// Nine cases on two engines give 18 tests. In ProductGapsStayInPlace the typed "1.__.3__" loses
// its dots, the two blanks in the middle stay as spaces and the trailing ones go, which leaves "1
// 3".
INSTANTIATE_TEST_SUITE_P(
    Engines, BindingReachesSql,
    ::testing::Combine(
        ::testing::Values(Engine::Sqlite, Engine::Postgres),
        ::testing::Values(
            ReachCase{"SellersAll", nullptr,
                      {{u"P_VENDEDORLISTA"_s, u"[]"_s}, {u"P_VENDEDORTODOS"_s, u"[T]"_s}}},
            ReachCase{"SellersList",
                      [](TfrmMovPed &s) { s.rbtLVendedor->SetChecked(true); stVendedor = u",7,"_s; },
                      {{u"P_VENDEDORLISTA"_s, u"[,7,]"_s}, {u"P_VENDEDORTODOS"_s, u"[]"_s}}},
            ReachCase{"ClientsAndDeliveryAll", nullptr,
                      {{u"P_CLIENTELISTA"_s, u"[]"_s}, {u"P_CLIENTETODOS"_s, u"[T]"_s},
                       {u"P_NRLOCALENTRCLIENTE"_s, u"[]"_s}, {u"P_TNRLOCALENTRCLIENTE"_s, u"[T]"_s}}},
            ReachCase{"ClientsAndDeliveryListed",
                      [](TfrmMovPed &s) {
                          // Each list needs both its radio button and its selection string. The
                          // list parameter then carries the string with its commas, and the
                          // matching "all" flag changes from T to the empty text.
                          s.rbtLCliente->SetChecked(true);
                          stCliente = u",1,"_s;
                          s.rbtListaLocalEntrCli->SetChecked(true);
                          stLocalEntrega = u",3,"_s;
                      },
                      {{u"P_CLIENTELISTA"_s, u"[,1,]"_s}, {u"P_CLIENTETODOS"_s, u"[]"_s},
                       {u"P_NRLOCALENTRCLIENTE"_s, u"[,3,]"_s}, {u"P_TNRLOCALENTRCLIENTE"_s, u"[]"_s}}},
            ReachCase{"DatesFilled",
                      [](TfrmMovPed &s) {
                          s.depDe->SetText(u"05/01/2024"_s);
                          s.depAte->SetText(u"06/01/2024"_s);
                          s.depEntregaDe->SetText(u"07/01/2024"_s);
                          s.depEntregaAte->SetText(u"08/01/2024"_s);
                      },
                      {{u"P_PERIODOTODOS"_s, u"[]"_s}, {u"P_ENTREGATODOS"_s, u"[]"_s}},
                      dateEnds},
            ReachCase{"DatesEmpty", nullptr,
                      {{u"P_PERIODOTODOS"_s, u"[T]"_s}, {u"P_ENTREGATODOS"_s, u"[T]"_s}},
                      dateEnds},
            ReachCase{"ProductsEmptyUnderThePicture",
                      [](TfrmMovPed &s) {
                          // The 0 in the second part of the mask keeps the dots out of the stored
                          // text. A failed ASSERT here leaves only the lambda, so the test body
                          // would still go on.
                          ASSERT_EQ(s.medProdIni->EditMask(), u"9.99.999;0;_"_s);
                          // An empty initial code stays empty, while an empty final code is bound
                          // as ten letters z, which sort after any code made of digits and so
                          // leave the range open at the top.
                          s.medProdIni->Clear();
                          s.medProdFinal->Clear();
                      },
                      {{u"P_PRODUTOINI"_s, u"[]"_s}, {u"P_PRODUTOFIN"_s, u"[zzzzzzzzzz]"_s}}},
            ReachCase{"ProductGapsStayInPlace",
                      [](TfrmMovPed &s) { s.medProdIni->SetEditText(u"1.__.3__"_s); },
                      {{u"P_PRODUTOINI"_s, u"[1  3]"_s}}},
            ReachCase{"BranchEmpty", [](TfrmMovPed &s) { s.edtCdFilial->Clear(); },
                      {{u"P_CDFILIAL"_s, u"[]"_s}}})),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, and each name
        // must be unique in the suite, so a new case needs a name of its own in that form.
        return std::string(engineLabel(std::get<0>(info.param))) + "_" +
               std::get<1>(info.param).name;
    });
