// Parameters, date-times and name/value lists as the report binding and the options use them.
#include <vcl/Exceptions.h>
#include <vcl/TDateTime.h>
#include <vcl/TParams.h>
#include <vcl/TStringList.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// One way of setting a value, applied to a parameter of a declared type, with the type and value
// that must result.
struct KindCase
{
    const char *name;
    TFieldType declared;
    // Holds the setter call itself, so that one test body can cover setters with different
    // argument types.
    std::function<void(TParam &)> set;
    TFieldType expectedType;
    QVariant expectedValue;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParamKindTest : public ::testing::TestWithParam<KindCase>
{
};

// The last check holds for every row, including the one that sets a null QString: a parameter that
// has been given a value is not null, even if that value is empty.
TEST_P(ParamKindTest, ValueKindsKeepOrSetTheDeclaredType)
{
    const KindCase &c = GetParam();
    TParam param(u"P_X"_s, c.declared);
    c.set(param);
    EXPECT_EQ(param.DataType(), c.expectedType);
    EXPECT_EQ(param.Value(), c.expectedValue);
    EXPECT_FALSE(param.IsNull());
}

// SetText and SetValue keep a declared type and choose one only when it is ftUnknown. SetAsString
// and SetAsDateTime replace it. The value is not converted to the declared type: "46" set as text
// on an ftInteger parameter stays a string.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ParamKindTest,
    ::testing::Values(
        KindCase{"TextKeepsDeclaredInteger", ftInteger, [](TParam &p) { p.SetText(u"46"_s); },
                 ftInteger, QVariant(u"46"_s)},
        KindCase{"TextOnUnknownBecomesString", ftUnknown, [](TParam &p) { p.SetText(u"T"_s); },
                 ftString, QVariant(u"T"_s)},
        KindCase{"EmptyTextIsNotNull", ftString, [](TParam &p) { p.SetText(QString()); },
                 ftString, QVariant(QString())},
        KindCase{"StringSetsString", ftDateTime, [](TParam &p) { p.SetAsString(u"T"_s); },
                 ftString, QVariant(u"T"_s)},
        KindCase{"DateTimeSetsDateTime", ftString,
                 [](TParam &p) { p.SetAsDateTime(TDateTime(45000.5)); }, ftDateTime,
                 QVariant::fromValue(TDateTime(45000.5))},
        KindCase{"IntegerValueKeepsDeclaredString", ftString,
                 [](TParam &p) { p.SetValue(2); }, ftString, QVariant(2)},
        KindCase{"IntegerValueOnUnknownBecomesInteger", ftUnknown,
                 [](TParam &p) { p.SetValue(1); }, ftInteger, QVariant(1)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Params, EmptyTextStaysNonNull)
{
    TParam param(u"P"_s, ftString);
    param.SetText(QString());
    EXPECT_FALSE(param.IsNull());
    EXPECT_EQ(param.boundValue().toString(), QString());
    // The comparison above cannot show this, because Qt treats a null and an empty QString as
    // equal.
    EXPECT_FALSE(param.boundValue().toString().isNull()) << "a driver would bind it as NULL";
    param.Clear();
    EXPECT_TRUE(param.boundValue().isNull()) << "only a parameter without a value is NULL";
}

TEST(Params, ParamByNameIgnoresCaseAndRaisesForMissing)
{
    TParams params;
    params.CreateParam(ftString, u"P_CDFILIAL"_s);
    // The lookup ignores case, but the name keeps the spelling it was created with. FindParam
    // returns nullptr for a missing name, where ParamByName throws.
    EXPECT_EQ(params.ParamByName(u"p_cdfilial"_s)->Name(), u"P_CDFILIAL"_s);
    EXPECT_EQ(params.FindParam(u"P_OUTRO"_s), nullptr);
    EXPECT_THROW(params.ParamByName(u"P_OUTRO"_s), EDatabaseError);
}

TEST(Params, ParseSqlFollowsPlaceholdersAndKeepsSurvivors)
{
    TParams params;
    params.ParseSQL(u"SELECT * FROM T WHERE A = :P_A AND B = :P_B"_s);
    ASSERT_EQ(params.Count(), 2);
    params.ParamByName(u"P_B"_s)->SetAsString(u"x"_s);
    // The quoted :P_Q, the ::text cast and :P_C in the comment are not placeholders. P_B occurs
    // twice but gives one parameter, which keeps its value "x". P_A is gone, and P_D is new and
    // has no value yet.
    params.ParseSQL(u"SELECT ':P_Q', X::text -- :P_C\nFROM T WHERE B = :P_B OR C = :P_D OR B2 = :P_B"_s);
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Items(0)->Name(), u"P_B"_s);
    EXPECT_EQ(params.Items(0)->AsString(), u"x"_s);
    EXPECT_EQ(params.Items(1)->Name(), u"P_D"_s);
    EXPECT_TRUE(params.Items(1)->IsNull());
}

TEST(DateTime, DayNumbersStartAt18991230)
{
    EXPECT_EQ(TDateTime::fromDate(QDate(1899, 12, 30)).value(), 0.0);
    // Whole numbers count days, and the fraction is the time of day, so a plain date has no
    // fraction.
    EXPECT_EQ(TDateTime::fromDate(QDate(2024, 1, 5)).value(), 45296.0);
    EXPECT_EQ(TDateTime(0).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(DateTime, EndOfDayIsTheLastWholeSecond)
{
    // The time is added as a fraction of a day. The result must be exactly 23:59:59 with no
    // milliseconds, and must not round up into the next day.
    const TDateTime end = TDateTime::fromDate(QDate(2024, 1, 5)) + TDateTime::endOfDay();
    EXPECT_EQ(end.toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(23, 59, 59)));
}

TEST(StringList, SettingEmptyValueRemovesTheLine)
{
    TStringList list;
    list.SetValues(u"stCliente"_s, u",1,2,"_s);
    list.SetValues(u"stVendedor"_s, u",9,"_s);
    // Setting a name that exists replaces its line in place, so stCliente stays first instead of
    // moving to the end.
    list.SetValues(u"stCliente"_s, u",3,"_s);
    EXPECT_EQ(list.lines(), (QStringList{u"stCliente=,3,"_s, u"stVendedor=,9,"_s}));
    // Removes the whole line instead of leaving "stVendedor=". Reading the name afterwards gives
    // an empty string, and lookups ignore case.
    list.SetValues(u"stVendedor"_s, QString());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Values(u"stVendedor"_s), QString());
    EXPECT_EQ(list.Values(u"STCLIENTE"_s), u",3,"_s);
}
