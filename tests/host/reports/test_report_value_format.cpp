// Numbers as the columns write them: rounding half away from zero on the decimal digits, with
// the carry running through the whole part and the digit groups, and no "-0".
#include <reports/ReportValueFormat.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Checks how report values become column text. A row of the table gives a value, a count of
// decimals and the grouped text; the test formats the value directly, without grouping, and once
// more as a ReportDecimal holding just that value, and the three results must agree. A separate
// test follows a running sum from exact decimal arithmetic to double arithmetic and on past the
// double range.
struct Written
{
    const char *name;
    QVariant value;
    int decimals;
    QString grouped;
};

void PrintTo(const Written &c, std::ostream *os)
{
    *os << c.name;
}

std::string writtenName(const ::testing::TestParamInfo<Written> &info)
{
    return info.param.name;
}

class NumberWriting : public ::testing::TestWithParam<Written>
{
};

} // namespace

TEST_P(NumberWriting, GroupedAndPlainAndAsASum)
{
    const Written &w = GetParam();
    ReportFormat format;
    // Zero decimals pick the Integer kind, so 2.5 becomes "3" through the whole-number column;
    // another count goes through Number.
    format.kind = w.decimals == 0 ? ReportFormat::Kind::Integer : ReportFormat::Kind::Number;
    format.decimals = w.decimals;
    EXPECT_EQ(formatReportValue(w.value, format), w.grouped);
    // Dots occur in the expected text as group separators alone, the comma marking the decimals,
    // so removing them turns "1.000.000,00" into the plain "1000000,00".
    QString plain = w.grouped;
    plain.remove(u'.');
    EXPECT_EQ(formatReportPlainValue(w.value, format), plain);
    const auto sum = ReportDecimal::fromValue(w.value);
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(formatReportValue(*sum, format), w.grouped) << "a sum of this one value";
}

// The double nearest to 1.005 lies slightly below it, so "1,01" comes out only if rounding works
// on the digits 1.005 and not on the binary value. INT64_MIN has no positive counterpart in 64
// bits, so its sign cannot be handled by negating it as a qlonglong.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberWriting,
    ::testing::Values(
        Written{"CarryThroughTheGroups", QVariant(999999.995), 2, u"1.000.000,00"_s},
        Written{"CarryFromText", QVariant(u"9.995"_s), 2, u"10,00"_s},
        Written{"NegativeRoundsAwayFromZero", QVariant(-2.345), 2, u"-2,35"_s},
        Written{"NegativeZeroHasNoSign", QVariant(-0.004), 2, u"0,00"_s},
        Written{"SmallFractionRoundsToZero", QVariant(u"0.0000001"_s), 6, u"0,000000"_s},
        Written{"SmallFractionRoundsUp", QVariant(u"0.0000005"_s), 6, u"0,000001"_s},
        Written{"WholeNumberGainsDecimals", QVariant(qlonglong(1234567)), 3, u"1.234.567,000"_s},
        Written{"WholeNumberColumnRoundsHalfUp", QVariant(2.5), 0, u"3"_s},
        Written{"ExponentInText", QVariant(u"-1.5e3"_s), 2, u"-1.500,00"_s},
        Written{"DoubleTakenByItsDigits", QVariant(1.005), 2, u"1,01"_s},
        Written{"Int64Min", QVariant(qlonglong(INT64_MIN)), 0, u"-9.223.372.036.854.775.808"_s},
        Written{"UInt64Max", QVariant(qulonglong(UINT64_MAX)), 0, u"18.446.744.073.709.551.615"_s}),
    writtenName);

TEST(ReportDecimalSum, AddsExactlyAndGoesOnAsADoubleOutsideItsRange)
{
    ReportDecimal sum;
    // Adding 0.1 ten times in doubles gives 0.9999999999999999; twelve zeros after the point show
    // that the sum stayed decimal.
    for (int i = 0; i < 10; ++i)
        sum += *ReportDecimal::fromValue(QVariant(0.1));
    EXPECT_TRUE(sum.isExact());
    EXPECT_EQ(sum.toString(12), u"1.000000000000"_s);

    sum += *ReportDecimal::fromValue(QVariant(1e300));
    EXPECT_FALSE(sum.isExact());
    EXPECT_TRUE(sum.isFinite());
    EXPECT_DOUBLE_EQ(sum.toDouble(), 1e300);

    // The two additions reach about 3.4e308, beyond the largest double of about 1.8e308.
    sum += *ReportDecimal::fromValue(QVariant(1.7e308));
    sum += *ReportDecimal::fromValue(QVariant(1.7e308));
    EXPECT_FALSE(sum.isFinite()) << "a sum past the double range says so";

    // Text that is no number and NaN give an empty optional, not a zero that would vanish in a
    // sum.
    EXPECT_FALSE(ReportDecimal::fromValue(QVariant(u"abc"_s)).has_value());
    EXPECT_FALSE(ReportDecimal::fromValue(QVariant(std::nan(""))).has_value());
}
