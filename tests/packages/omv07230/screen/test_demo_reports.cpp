// The demo report definitions of demo/reports/Omv072, run as the screen runs them: the screen's
// own parameter binding answers the engine's event, and the report runs on the demo database of
// each engine. The figures are checked against plain queries of the same data.
#include "support/ReportRuns.h"
#include "support/ScreenFixture.h"

#include <components/TDateEditPlus.h>
#include <reports/ReportStore.h>
#include <reports/ReportValueFormat.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

#include <QSet>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// EXPECT is used because ASSERT cannot leave a function that returns a value. After a failed load
// the caller still gets a definition and goes on with it.
ReportDefinition demoDefinition(const QString &title)
{
    const ReportStore store(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports"_s,
                            u"Omv072"_s);
    const ReportLoadResult loaded = store.load(title);
    EXPECT_TRUE(loaded.ok()) << loaded.error.message.toStdString();
    return loaded.definition;
}

// Each test sets the screen's fields, runs a demo definition into a recording sink and compares
// the recorded bands with a query written by hand. The query states the same filters without the
// screen's parameters, so an error in the binding shows up as a difference.
class DemoReports : public ScreenFixture, public ::testing::WithParamInterface<Engine>
{
protected:
    // Branch 0001, settled orders ("Liquidação": statuses 4 and 6), every product.
    void arrange()
    {
        screen->edtCdFilial->SetText(u"0001"_s);
        screen->rbtLiquidacao->SetChecked(true);
        // The masks are removed so that the short "0" and the empty text go in exactly as given.
        // The binding turns an empty final code into letters z, so the range runs from "0" past
        // every code made of digits.
        screen->medProdIni->SetEditMask(QString());
        screen->medProdIni->SetText(u"0"_s);
        screen->medProdFinal->SetEditMask(QString());
        screen->medProdFinal->SetText(QString());
    }

    ReportRunResult runDemo(const ReportDefinition &def, const TConnectionParams &db,
                            ReportSink &sink)
    {
        ReportRunRequest request;
        request.definition = &def;
        // The parameters are read from the screen at this moment, so every field and selection
        // string must be set before runDemo is called. The request keeps only a pointer to the
        // definition, which has to live until the run ends.
        request.parameters = bindReportParameters(def, db.driver, *screen->rpddPadrao);
        request.database = db;
        return runReport(request, sink);
    }
};

QStringList details(const RecordingSink &sink)
{
    // A recorded band is a text that starts with its kind: D for detail, H0 and F0 for the first
    // group's header and footer, S for the summary. The anchor keeps out bands that merely contain
    // "D " somewhere.
    return sink.bands.filter(QRegularExpression(u"^D "_s));
}

} // namespace

// This test uses the plain fixture because it only reads definitions and needs no engine, so it
// runs once.
TEST_F(ScreenFixture, DemoReportsTogetherUseEveryParameterOfTheScreen)
{
    QSet<QString> declared;
    for (const QString &title : {u"Pedidos por cliente (analítico)"_s, u"Resumo por vendedor"_s,
                                 u"Pedidos por data de entrega"_s}) {
        for (const ReportQueryDef &q : demoDefinition(title).queries) {
            for (const ReportParameterDecl &p : q.parameters)
                declared.insert(p.name);
        }
    }
    const QSet<QString> screenParameters{
        u"P_IDSITATUHIST"_s,   u"P_IGNORAR_SITATU"_s,      u"P_VENDEDORLISTA"_s,
        u"P_VENDEDORTODOS"_s,  u"P_CLIENTELISTA"_s,        u"P_CLIENTETODOS"_s,
        u"P_NRLOCALENTRCLIENTE"_s, u"P_TNRLOCALENTRCLIENTE"_s, u"P_PRODUTOINI"_s,
        u"P_PRODUTOFIN"_s,     u"P_PERIODODE"_s,           u"P_PERIODOATE"_s,
        u"P_PERIODOTODOS"_s,   u"P_ENTREGADE"_s,           u"P_ENTREGAATE"_s,
        u"P_ENTREGATODOS"_s,   u"P_CDFILIAL"_s,            u"P_ORDEM"_s};
    // Comparing whole sets fails in both directions: when a report declares a name the screen does
    // not have, and when none of the three reports uses one of the 18 listed names.
    EXPECT_EQ(declared, screenParameters);
}

TEST_P(DemoReports, OrdersByClientListTheItemsOfThePickedClients)
{
    DATABASE_OR_SKIP(GetParam(), db);
    arrange();
    screen->rbtLCliente->SetChecked(true);
    // The keys stand between commas, with one at each end too, so a search for ",000001," cannot
    // match part of a longer key.
    Cli_omv07230::stCliente = u",000001,000009,"_s;
    const ReportDefinition def = demoDefinition(u"Pedidos por cliente (analítico)"_s);
    RecordingSink sink;
    const ReportRunResult result = runDemo(def, db, sink);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    // One row per client with the number of items and their total value, in client order. The
    // report must reach the same figures through its own groups.
    const QList<QStringList> expected = select(
        db, u"SELECT P.CDCLIENTE, COUNT(*), SUM(I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO) FROM PEDIDO P "
            u"JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
            u"WHERE P.CDFILIAL = '0001' AND P.IDSITATUPED IN ('4', '6') "
            u"AND P.CDCLIENTE IN ('000001', '000009') GROUP BY P.CDCLIENTE ORDER BY P.CDCLIENTE"_s);
    ASSERT_EQ(expected.size(), 2);
    // The report prints one detail band per item, so the two clients' item counts add up to the
    // number of bands.
    EXPECT_EQ(details(sink).size(), expected[0][1].toInt() + expected[1][1].toInt());
    const QStringList clientFooters = sink.bands.filter(u"F0 Total do cliente"_s);
    ASSERT_EQ(clientFooters.size(), 2);
    EXPECT_TRUE(clientFooters[0].startsWith(u"F0 Total do cliente 000001|"_s));
    // The total is the footer's last cell and has two decimals: a sum of 1234.5 must end the band
    // as "|1234.50".
    EXPECT_TRUE(clientFooters[0].endsWith(u"|%1"_s.arg(expected[0][2].toDouble(), 0, 'f', 2)))
        << clientFooters[0].toStdString();
    EXPECT_TRUE(sink.bands.first().startsWith(u"H0 Cliente: 000001 - "_s));
}

TEST_P(DemoReports, SummaryBySellerCountsTheOrdersOfThePeriod)
{
    DATABASE_OR_SKIP(GetParam(), db);
    arrange();
    // Both ends of the period belong to it. The plain query therefore stops before 2025-01-01,
    // which also keeps orders placed during 31 December.
    screen->depDe->SetText(u"01/01/2023"_s);
    screen->depAte->SetText(u"31/12/2024"_s);
    const ReportDefinition def = demoDefinition(u"Resumo por vendedor"_s);
    RecordingSink sink;
    const ReportRunResult result = runDemo(def, db, sink);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QList<QStringList> expected = select(
        db, u"SELECT P.CDVENDEDOR, COUNT(DISTINCT P.NRPEDIDO) FROM PEDIDO P "
            u"WHERE P.CDFILIAL = '0001' AND P.IDSITATUPED IN ('4', '6') "
            u"AND P.DTPEDIDO >= '2023-01-01' AND P.DTPEDIDO < '2025-01-01' "
            u"GROUP BY P.CDVENDEDOR ORDER BY P.CDVENDEDOR"_s);
    ASSERT_FALSE(expected.isEmpty());
    const QStringList rows = details(sink);
    // Both lists are in seller order, so after this size check they can be compared index by
    // index.
    ASSERT_EQ(rows.size(), expected.size());
    int orders = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // mid(2) drops the "D " prefix. In "D 0001|NAME|12" the cells are then the seller's code,
        // the name and the number of orders; the name is not compared.
        const QStringList cells = rows[i].mid(2).split(u'|');
        EXPECT_EQ(cells[0], expected[i][0]);
        EXPECT_EQ(cells[2], expected[i][1]);
        orders += expected[i][1].toInt();
    }
    // The summary leaves its first two cells empty and prints the grand total with two decimals,
    // so 57 orders must give "S ||57.00|".
    EXPECT_TRUE(sink.bands.last().startsWith(u"S ||%1.00|"_s.arg(orders)))
        << sink.bands.last().toStdString();
}

TEST_P(DemoReports, OrdersByDeliveryDateKeepTheBoundaryDays)
{
    DATABASE_OR_SKIP(GetParam(), db);
    arrange();
    const QList<QStringList> days = select(
        db, u"SELECT MIN(DTENTREGA), MAX(DTENTREGA) FROM PEDIDO WHERE CDFILIAL = '0001' "
            u"AND IDSITATUPED IN ('4', '6') AND DTENTREGA >= '2023-01-01'"_s);
    // The earliest delivery day is taken from the data rather than fixed, so an order does exist
    // on the lower boundary. The dereference relies on the query having found a date.
    const QDate first = reportDateTime(days[0][0])->date();
    const QDate last = first.addDays(120);
    screen->depEntregaDe->SetText(first.toString(u"dd/MM/yyyy"_s));
    screen->depEntregaAte->SetText(last.toString(u"dd/MM/yyyy"_s));
    screen->Sim->SetChecked(true); // alphabetical
    const ReportDefinition def = demoDefinition(u"Pedidos por data de entrega"_s);
    RecordingSink sink;
    const ReportRunResult result = runDemo(def, db, sink);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    // SQLite compares these dates as text. There "2023-05-01T00:00:00" sorts after "2023-05-01",
    // so the upper bound gets "T23" to keep the last day in. PostgreSQL gets real date values and
    // needs no such suffix.
    const QList<QStringList> expected = select(
        db, u"SELECT COUNT(*) FROM PEDIDO P WHERE P.CDFILIAL = '0001' "
            u"AND P.IDSITATUPED IN ('4', '6') AND P.DTENTREGA >= ? AND P.DTENTREGA <= ?"_s,
        {GetParam() == Engine::Sqlite ? QVariant(first.toString(Qt::ISODate))
                                      : QVariant(first),
         GetParam() == Engine::Sqlite ? QVariant(last.toString(Qt::ISODate) + u"T23"_s)
                                      : QVariant(last)});
    // With one order or none, the count below would say little about the range.
    ASSERT_GT(expected[0][0].toInt(), 1);
    EXPECT_EQ(details(sink).size(), expected[0][0].toInt());
    EXPECT_TRUE(sink.bands.first().contains(first.toString(u"dd/MM/yyyy"_s)))
        << "the first delivery day is in: " << sink.bands.first().toStdString();
}

// A definition that takes the branch from the screen and gives its own seller list and order
// period: neither group is whole (no P_VENDEDORTODOS, no P_PERIODOTODOS), so the binding skips
// them and the definition's values are what the database receives, whatever the screen holds.
TEST_P(DemoReports, ADefinitionsOwnValuesReachTheDatabase)
{
    DATABASE_OR_SKIP(GetParam(), db);
    arrange();
    // The screen holds values that disagree with the definition on purpose: seller 0001 in 2024
    // against seller 0002 in the first half of 2023. If the binding overwrote the definition's own
    // values, other orders would come back.
    screen->rbtLVendedor->SetChecked(true);
    Cli_omv07230::stVendedor = u",0001,"_s;
    screen->depDe->SetText(u"01/01/2024"_s);
    screen->depAte->SetText(u"31/12/2024"_s);
    // Only P_CDFILIAL comes without a value, so it is the one the screen has to supply. The seller
    // test looks for the row's code between commas: ",0002," LIKE "%,0002,%" is true for seller
    // 0002 alone.
    const ReportDefinition def = definitionOf(R"({"title": "Próprios", "queries": [{
        "sql": "SELECT P.NRPEDIDO, P.CDVENDEDOR FROM PEDIDO P WHERE P.CDFILIAL = :P_CDFILIAL AND :P_VENDEDORLISTA LIKE '%,' || P.CDVENDEDOR || ',%' AND P.DTPEDIDO BETWEEN :P_PERIODODE AND :P_PERIODOATE ORDER BY P.NRPEDIDO",
        "parameters": [{"name": "P_CDFILIAL", "type": "string"},
                       {"name": "P_VENDEDORLISTA", "type": "string", "value": ",0002,"},
                       {"name": "P_PERIODODE", "type": "datetime", "value": "2023-01-01"},
                       {"name": "P_PERIODOATE", "type": "datetime", "value": "2023-06-30T23:59:59"}]}],
        "columns": [{"field": "NRPEDIDO", "format": "integer"}, {"field": "CDVENDEDOR"}]})");
    RecordingSink sink;
    const ReportRunResult result = runDemo(def, db, sink);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QList<QStringList> expected = select(
        db, u"SELECT P.NRPEDIDO FROM PEDIDO P WHERE P.CDFILIAL = '0001' AND P.CDVENDEDOR = '0002' "
            u"AND P.DTPEDIDO >= '2023-01-01' AND P.DTPEDIDO < '2023-07-01' ORDER BY P.NRPEDIDO"_s);
    // An empty expectation would also match a report that printed nothing, so the data must have
    // such orders.
    ASSERT_FALSE(expected.isEmpty());
    QStringList orders;
    for (const QStringList &row : expected)
        orders.append(u"D "_s + row[0] + u"|0002"_s);
    // Both statements sort by order number, so the comparison covers the sequence of the bands as
    // well as their content. Each one reads like "D 15|0002".
    EXPECT_EQ(details(sink), orders);
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoReports, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);
