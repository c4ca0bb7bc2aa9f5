// The binding of the filters to a report query's parameters, case by case: each group is filled
// only when every one of its names is declared, with the value kinds and orders of the screen.
#include "support/ScreenFixture.h"

#include <components/TDateEditPlus.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/TDateTime.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TParams.h>
#include <vcl/TRadioButton.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Cli_omv07230;

namespace {

// Marker put into the parameters before the handler runs. Finding it afterwards proves that the
// handler left the parameter alone, which a null or empty value could not show.
const QString earlier = u"<earlier>"_s;

// One parameter as the query declares it. Its type matters, because some groups keep the declared
// type and others replace it.
struct Declared
{
    QString name;
    TFieldType type = ftString;
};

struct Expected
{
    QString name;
    QVariant value; // an invalid QVariant: the parameter keeps its earlier value
    TFieldType type = ftUnknown; // ftUnknown: not checked
};

// One row of the table: what the query declares, how the screen is changed, and what the
// parameters hold afterwards. A null arrange leaves the screen as the fixture set it up. A
// declared name without an entry in expected is simply not checked.
struct BindingCase
{
    const char *name;
    std::vector<Declared> declared;
    std::function<void(TfrmMovPed &)> arrange;
    std::vector<Expected> expected;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const BindingCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fraction is a part of a day added to midnight: 0.5 would be noon, and 86399.0 / 86400.0 is
// 23:59:59.
QVariant day(int y, int m, int d, double fraction = 0)
{
    return QVariant::fromValue(TDateTime::fromDate(QDate(y, m, d)) + fraction);
}
// A valid QVariant holding date zero, so it means that the handler must write this value. It is
// not the same as an empty QVariant, which means that the earlier value stays.
const QVariant zeroDate = QVariant::fromValue(TDateTime(0));

// The mask is removed before the text is set, so that codes of other shapes and lengths, such as
// A1 or twelve digits, reach the binding as written here.
void setFinal(TfrmMovPed &s, const QString &code)
{
    s.medProdFinal->SetEditMask(QString());
    s.medProdFinal->SetText(code);
}

class BindingTest : public ScreenFixture, public ::testing::WithParamInterface<BindingCase>
{
};

} // namespace

// Raises the dialog's parameter event directly, so the screen's handler runs without a query or a
// database. Each case builds its own TParams, then compares value, null state and, where asked,
// type.
TEST_P(BindingTest, FillsTheDeclaredGroups)
{
    const BindingCase &c = GetParam();
    // These lists live in a namespace and not in the screen, so a new screen does not reset them.
    // They are emptied before arrange, or the codes of an earlier case would leak into this one.
    stCliente.clear();
    stVendedor.clear();
    stLocalEntrega.clear();
    // Calling an empty std::function throws, hence the check for cases that pass nullptr.
    if (c.arrange)
        c.arrange(*screen);

    TParams params;
    for (const Declared &d : c.declared) {
        TParam *p = params.CreateParam(d.type, d.name);
        if (d.type != ftUnknown) // an earlier value would give an undeclared type its own
            p->SetValue(earlier);
    }
    // Starts as true and must still be true afterwards. The last test of the file passes false, so
    // together they show that the handler does not write either value to it.
    bool flag = true;
    screen->rpddPadrao->DoBeforeGetQueryParams(params, flag);

    EXPECT_TRUE(flag) << "the engine's Boolean is not the screen's";
    for (const Expected &e : c.expected) {
        SCOPED_TRACE(e.name.toStdString());
        TParam *p = params.FindParam(e.name);
        // Fatal because p is dereferenced right after. SCOPED_TRACE adds the parameter's name to a
        // failure, since one case can check several.
        ASSERT_NE(p, nullptr);
        // An invalid expected value asks for the marker to be still there. The null and type
        // checks below do not apply to such a parameter.
        if (!e.value.isValid()) {
            EXPECT_EQ(p->Value(), QVariant(earlier));
            continue;
        }
        // An empty text must still count as a value. Cases that expect QString() therefore also
        // prove that the parameter was not set to null.
        EXPECT_FALSE(p->IsNull());
        // Dates are compared after conversion to a calendar date and time, and other kinds through
        // QVariant. That makes the kind count too: the movement is expected as the text 1, the
        // order as the number 1.
        if (e.value.metaType() == QMetaType::fromType<TDateTime>()) {
            EXPECT_EQ(p->AsDateTime().toDateTime(), e.value.value<TDateTime>().toDateTime());
        } else {
            EXPECT_EQ(p->Value(), e.value);
        }
        if (e.type != ftUnknown) {
            EXPECT_EQ(p->DataType(), e.type);
        }
    }
}

// Rows with one name missing expect the marker in the names that are declared, which pins the rule
// that a group is filled whole or not at all. A final product is filled with z up to ten
// characters: A1 gains eight, an empty code becomes ten, and codes of ten or twelve characters
// pass unchanged. A date range with just its start filled counts as empty, so both ends get date
// zero and the flag gets T.
INSTANTIATE_TEST_SUITE_P(
    Groups, BindingTest,
    ::testing::Values(
        BindingCase{"NothingDeclaredNothingSet", {{u"P_OUTRO"_s}}, nullptr, {{u"P_OUTRO"_s, {}}}},
        BindingCase{"MovementLancamento",
                    {{u"P_IDSITATUHIST"_s, ftInteger}, {u"P_IGNORAR_SITATU"_s}},
                    nullptr,
                    {{u"P_IDSITATUHIST"_s, u"1"_s, ftInteger}, {u"P_IGNORAR_SITATU"_s, u"2345675"_s, ftString}}},
        BindingCase{"MovementLiquidacaoIsTheTextFortySix",
                    {{u"P_IDSITATUHIST"_s}, {u"P_IGNORAR_SITATU"_s}},
                    [](TfrmMovPed &s) { s.rbtLiquidacao->SetChecked(true); },
                    {{u"P_IDSITATUHIST"_s, u"46"_s}, {u"P_IGNORAR_SITATU"_s, u"12357"_s}}},
        BindingCase{"MovementEachButton",
                    {{u"P_IDSITATUHIST"_s}, {u"P_IGNORAR_SITATU"_s}},
                    [](TfrmMovPed &s) { s.rbtParcialmente->SetChecked(true); },
                    {{u"P_IDSITATUHIST"_s, u"7"_s}, {u"P_IGNORAR_SITATU"_s, u"123456"_s}}},
        BindingCase{"MovementNoneCheckedKeepsEarlier",
                    {{u"P_IDSITATUHIST"_s}, {u"P_IGNORAR_SITATU"_s}},
                    [](TfrmMovPed &s) { s.rbtLancamento->SetChecked(false); },
                    {{u"P_IDSITATUHIST"_s, {}}, {u"P_IGNORAR_SITATU"_s, {}}}},
        BindingCase{"MovementOneNameMissing",
                    {{u"P_IDSITATUHIST"_s}},
                    nullptr,
                    {{u"P_IDSITATUHIST"_s, {}}}},
        BindingCase{"SellerListWithoutAllFlagSetsNeither",
                    {{u"P_VENDEDORLISTA"_s}},
                    [](TfrmMovPed &s) { s.rbtLVendedor->SetChecked(true); stVendedor = u",7,"_s; },
                    {{u"P_VENDEDORLISTA"_s, {}}}},
        BindingCase{"SellersAll",
                    {{u"P_VENDEDORLISTA"_s}, {u"P_VENDEDORTODOS"_s}},
                    [](TfrmMovPed &) { stVendedor = u",7,"_s; },
                    {{u"P_VENDEDORLISTA"_s, QString()}, {u"P_VENDEDORTODOS"_s, u"T"_s}}},
        BindingCase{"SellersList",
                    {{u"P_VENDEDORLISTA"_s}, {u"P_VENDEDORTODOS"_s}},
                    [](TfrmMovPed &s) { s.rbtLVendedor->SetChecked(true); stVendedor = u",7,9,"_s; },
                    {{u"P_VENDEDORLISTA"_s, u",7,9,"_s}, {u"P_VENDEDORTODOS"_s, QString()}}},
        BindingCase{"ClientsAllForcesDeliveryAll",
                    {{u"P_CLIENTELISTA"_s}, {u"P_CLIENTETODOS"_s}, {u"P_NRLOCALENTRCLIENTE"_s}, {u"P_TNRLOCALENTRCLIENTE"_s}},
                    [](TfrmMovPed &) { stCliente = u",1,"_s; },
                    {{u"P_CLIENTELISTA"_s, QString()}, {u"P_CLIENTETODOS"_s, u"T"_s},
                     {u"P_NRLOCALENTRCLIENTE"_s, QString()}, {u"P_TNRLOCALENTRCLIENTE"_s, u"T"_s}}},
        BindingCase{"ClientListBlankIsSentAsItIs",
                    {{u"P_CLIENTELISTA"_s}, {u"P_CLIENTETODOS"_s}},
                    [](TfrmMovPed &s) { s.rbtLCliente->SetChecked(true); stCliente = u"  "_s; },
                    {{u"P_CLIENTELISTA"_s, u"  "_s}, {u"P_CLIENTETODOS"_s, QString()}}},
        BindingCase{"DeliveryList",
                    {{u"P_CLIENTELISTA"_s}, {u"P_CLIENTETODOS"_s}, {u"P_NRLOCALENTRCLIENTE"_s}, {u"P_TNRLOCALENTRCLIENTE"_s}},
                    [](TfrmMovPed &s) {
                        s.rbtLCliente->SetChecked(true);
                        stCliente = u",1,"_s;
                        s.rbtListaLocalEntrCli->SetChecked(true);
                        stLocalEntrega = u",3,4,"_s;
                    },
                    {{u"P_CLIENTELISTA"_s, u",1,"_s}, {u"P_NRLOCALENTRCLIENTE"_s, u",3,4,"_s},
                     {u"P_TNRLOCALENTRCLIENTE"_s, QString()}}},
        BindingCase{"DeliveryNeedsBothClientNames",
                    {{u"P_CLIENTELISTA"_s}, {u"P_NRLOCALENTRCLIENTE"_s}, {u"P_TNRLOCALENTRCLIENTE"_s}},
                    [](TfrmMovPed &s) { s.rbtListaLocalEntrCli->SetChecked(true); stLocalEntrega = u",3,"_s; },
                    {{u"P_CLIENTELISTA"_s, {}}, {u"P_NRLOCALENTRCLIENTE"_s, {}}, {u"P_TNRLOCALENTRCLIENTE"_s, {}}}},
        BindingCase{"InitialProductEmptyIsEmptyText",
                    {{u"P_PRODUTOINI"_s}},
                    nullptr,
                    {{u"P_PRODUTOINI"_s, QString()}}},
        BindingCase{"FinalProductFilledWithZ",
                    {{u"P_PRODUTOFIN"_s}},
                    [](TfrmMovPed &s) { setFinal(s, u"A1"_s); },
                    {{u"P_PRODUTOFIN"_s, u"A1zzzzzzzz"_s}}},
        BindingCase{"FinalProductEmptyIsTenZ",
                    {{u"P_PRODUTOFIN"_s}},
                    nullptr,
                    {{u"P_PRODUTOFIN"_s, u"zzzzzzzzzz"_s}}},
        BindingCase{"FinalProductOfTenUnchanged",
                    {{u"P_PRODUTOFIN"_s}},
                    [](TfrmMovPed &s) { setFinal(s, u"1234567890"_s); },
                    {{u"P_PRODUTOFIN"_s, u"1234567890"_s}}},
        BindingCase{"FinalProductOfTwelveUnchanged",
                    {{u"P_PRODUTOFIN"_s}},
                    [](TfrmMovPed &s) { setFinal(s, u"123456789012"_s); },
                    {{u"P_PRODUTOFIN"_s, u"123456789012"_s}}},
        BindingCase{"OrderDatesEmpty",
                    {{u"P_PERIODODE"_s}, {u"P_PERIODOATE"_s}, {u"P_PERIODOTODOS"_s}},
                    nullptr,
                    {{u"P_PERIODODE"_s, zeroDate, ftDateTime}, {u"P_PERIODOATE"_s, zeroDate, ftDateTime},
                     {u"P_PERIODOTODOS"_s, u"T"_s, ftString}}},
        BindingCase{"OrderDatesOnlyStartCountsAsEmpty",
                    {{u"P_PERIODODE"_s}, {u"P_PERIODOATE"_s}, {u"P_PERIODOTODOS"_s, ftFixedChar}},
                    [](TfrmMovPed &s) { s.depDe->SetText(u"05/01/2024"_s); },
                    {{u"P_PERIODODE"_s, zeroDate}, {u"P_PERIODOATE"_s, zeroDate},
                     {u"P_PERIODOTODOS"_s, u"T"_s, ftFixedChar}}},
        BindingCase{"OrderDatesSameDayEndAtLastSecond",
                    {{u"P_PERIODODE"_s}, {u"P_PERIODOATE"_s}, {u"P_PERIODOTODOS"_s}},
                    [](TfrmMovPed &s) {
                        // With the same day at both ends the start stays at midnight and the end
                        // moves to 23:59:59. Orders made during 5 January then fall inside the
                        // range instead of having to match midnight exactly.
                        s.depDe->SetText(u"05/01/2024"_s);
                        s.depAte->SetText(u"05/01/2024"_s);
                    },
                    {{u"P_PERIODODE"_s, day(2024, 1, 5), ftDateTime},
                     {u"P_PERIODOATE"_s, day(2024, 1, 5, 86399.0 / 86400.0), ftDateTime},
                     {u"P_PERIODOTODOS"_s, QString()}}},
        BindingCase{"OrderDatesTwoOfThreeDeclared",
                    {{u"P_PERIODODE"_s}, {u"P_PERIODOATE"_s}},
                    nullptr,
                    {{u"P_PERIODODE"_s, {}}, {u"P_PERIODOATE"_s, {}}}},
        BindingCase{"DeliveryDatesFlagIsAString",
                    {{u"P_ENTREGADE"_s}, {u"P_ENTREGAATE"_s}, {u"P_ENTREGATODOS"_s, ftFixedChar}},
                    [](TfrmMovPed &s) {
                        // The flag is declared as ftFixedChar and must come out as ftString, while
                        // the flag of the order dates keeps its declared ftFixedChar. The two date
                        // groups are not interchangeable in this respect.
                        s.depEntregaDe->SetText(u"01/02/2024"_s);
                        s.depEntregaAte->SetText(u"29/02/2024"_s);
                    },
                    {{u"P_ENTREGADE"_s, day(2024, 2, 1)},
                     {u"P_ENTREGAATE"_s, day(2024, 2, 29, 86399.0 / 86400.0)},
                     {u"P_ENTREGATODOS"_s, QString(), ftString}}},
        BindingCase{"DeliveryDatesEmpty",
                    {{u"P_ENTREGADE"_s}, {u"P_ENTREGAATE"_s}, {u"P_ENTREGATODOS"_s, ftFixedChar}},
                    nullptr,
                    {{u"P_ENTREGADE"_s, zeroDate}, {u"P_ENTREGAATE"_s, zeroDate},
                     {u"P_ENTREGATODOS"_s, u"T"_s, ftString}}},
        BindingCase{"BranchAsTyped",
                    {{u"P_CDFILIAL"_s}},
                    [](TfrmMovPed &s) { s.edtCdFilial->SetText(u"0002"_s); },
                    {{u"P_CDFILIAL"_s, u"0002"_s}}},
        BindingCase{"OrderNoIsOneKeepingTheType",
                    {{u"P_ORDEM"_s, ftSmallint}},
                    nullptr,
                    {{u"P_ORDEM"_s, 1, ftSmallint}}},
        BindingCase{"OrderYesIsTwoUndeclaredTakesInteger",
                    {{u"P_ORDEM"_s, ftUnknown}},
                    [](TfrmMovPed &s) { s.Sim->SetChecked(true); },
                    {{u"P_ORDEM"_s, 2, ftInteger}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The same TParams goes through the handler twice with a changed branch in between. A handler that
// kept the first value, or skipped a parameter already filled, would still give 0003 on the second
// reading.
TEST_F(ScreenFixture, BindingReadsTheFiltersAfreshOnEveryCall)
{
    TParams params;
    params.CreateParam(ftString, u"P_CDFILIAL"_s);
    bool flag = false;
    screen->edtCdFilial->SetText(u"0003"_s);
    screen->rpddPadrao->DoBeforeGetQueryParams(params, flag);
    EXPECT_EQ(params.ParamByName(u"P_CDFILIAL"_s)->AsString(), u"0003"_s);
    screen->edtCdFilial->SetText(u"0004"_s);
    screen->rpddPadrao->DoBeforeGetQueryParams(params, flag);
    EXPECT_EQ(params.ParamByName(u"P_CDFILIAL"_s)->AsString(), u"0004"_s);
    EXPECT_FALSE(flag);
}
