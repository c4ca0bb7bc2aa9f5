// What a standby says of itself, read as both drivers give it, and whether a run may read there.
#include <vcl/StandbyFreshness.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FreshnessCase
{
    const char *name;
    const char16_t *inRecovery;
    const char16_t *replayed; // epoch seconds as text; empty for null
    const char16_t *now;
    // 0 turns the limit off, even when the lag is unknown.
    int maxLagSeconds;
    qint64 expectedLag; // -1: unknown
    const char16_t *refusal;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FreshnessCase.
void PrintTo(const FreshnessCase &c, std::ostream *os)
{
    *os << c.name;
}

class StandbyFreshnessRule : public ::testing::TestWithParam<FreshnessCase>
{
};

} // namespace

TEST_P(StandbyFreshnessRule, LagAndRefusal)
{
    const FreshnessCase &c = GetParam();
    const std::optional<StandbyFreshness> freshness = StandbyFreshness::fromColumns(
        QString::fromUtf16(c.inRecovery), QString::fromUtf16(c.replayed),
        QString::fromUtf16(c.now));
    ASSERT_TRUE(freshness.has_value());
    const std::optional<qint64> lag = freshness->lagSeconds();
    // A replay time two seconds after the clock gives 0, not -2, so -1 is free to mean unknown.
    EXPECT_EQ(lag.value_or(-1), c.expectedLag);
    EXPECT_EQ(freshness->refusal(c.maxLagSeconds), QString::fromUtf16(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandbyFreshnessRule,
    ::testing::Values(
        FreshnessCase{"WithinTheLimit", u"t", u"1800000000.25", u"1800000100.9", 300, 100, u""},
        FreshnessCase{"ExactlyAtTheLimit", u"true", u"1800000000", u"1800000300", 300, 300, u""},
        FreshnessCase{"PastTheLimit", u"t", u"1800000000", u"1800000301.5", 300, 301,
                      u"a réplica está 301 s atrás do servidor principal (limite de 300 s)"},
        FreshnessCase{"NoLimit", u"t", u"1700000000", u"1800000000", 0, 100000000, u""},
        // The standby's clock a little behind the primary's: no negative lag.
        FreshnessCase{"ClockBehind", u"t", u"1800000002", u"1800000000", 300, 0, u""},
        FreshnessCase{"NothingReplayed", u"t", u"", u"1800000000", 300, -1,
                      u"a réplica ainda não recebeu nenhuma transação desde que iniciou"},
        FreshnessCase{"NothingReplayedNoLimit", u"t", u"", u"1800000000", 0, -1, u""},
        // Promoted, it is a primary: as current as its clock.
        FreshnessCase{"Promoted", u"f", u"1700000000", u"1800000000", 300, 0, u""}),
    [](const ::testing::TestParamInfo<FreshnessCase> &info) { return info.param.name; });

// Three columns are refused in turn: a recovery flag that is neither true nor false, a replay time
// that is not a number, and an empty clock. An empty replay time is no error by itself, as the
// cases above show.
TEST(StandbyFreshness, UnexpectedColumnsAreNotRead)
{
    EXPECT_FALSE(StandbyFreshness::fromColumns(u"talvez"_s, u""_s, u"1800000000"_s));
    EXPECT_FALSE(StandbyFreshness::fromColumns(u"t"_s, u"ontem"_s, u"1800000000"_s));
    EXPECT_FALSE(StandbyFreshness::fromColumns(u"t"_s, u""_s, u""_s));
}

TEST(StandbyFreshness, DataUntilIsWrittenInTheGivenZone)
{
    // 2027-01-15 12:00:00 UTC
    const qint64 at = 1800014400000;
    // The instant is in milliseconds since the epoch. São Paulo is three hours behind UTC on that
    // date, so 12:00 becomes 09:00.
    EXPECT_EQ(dataUntilText(at, QTimeZone::utc()), u"Dados até 15/01/2027 12:00:00"_s);
    EXPECT_EQ(dataUntilText(at, QTimeZone("America/Sao_Paulo")),
              u"Dados até 15/01/2027 09:00:00"_s);
}
