// The counts a run reports to the user: Brazilian thousands separators, singular for one, no page
// count for formats without pages.
#include <reports/ReportRunCounts.h>

#include <gtest/gtest.h>

namespace {

struct CountsCase
{
    const char *name;
    qint64 rows;
    int pages;
    const char *text;
};

void PrintTo(const CountsCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunCounts : public ::testing::TestWithParam<CountsCase>
{
};

TEST_P(RunCounts, ReadAsTheUserSaysThem)
{
    EXPECT_EQ(reportRunCounts(GetParam().rows, GetParam().pages).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RunCounts,
    ::testing::Values(CountsCase{"Large", 104668, 5202, "104.668 linhas, 5.202 páginas"},
                      CountsCase{"One", 1, 1, "1 linha, 1 página"},
                      CountsCase{"NoRowsOnePage", 0, 1, "0 linhas, 1 página"},
                      CountsCase{"WithoutPages", 2500000, 0, "2.500.000 linhas"},
                      CountsCase{"OneRowWithoutPages", 1, 0, "1 linha"}),
    [](const ::testing::TestParamInfo<CountsCase> &info) { return std::string(info.param.name); });

} // namespace
