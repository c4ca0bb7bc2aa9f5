// ExistParam: the presence test the parameter binding guards every group with. It must agree
// with ParamByName, which the binding calls right after it.
#include <reports/ExistParam.h>
#include <vcl/Exceptions.h>
#include <vcl/TParams.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Asks ExistParam and ParamByName the same question about one collection and requires the same
// answer from both. Each case declares some parameters, then looks up one name: where ExistParam
// says yes, ParamByName must not throw, and where it says no, it must throw EDatabaseError. A
// disagreement would let a guarded lookup throw, or skip a parameter that is there.
struct ExistCase
{
    const char *label;
    QStringList declared;
    QString asked;
    bool exists;
};

void PrintTo(const ExistCase &c, std::ostream *os)
{
    *os << c.label;
}

class ExistParamTest : public ::testing::TestWithParam<ExistCase>
{
};

} // namespace

TEST_P(ExistParamTest, AnswersAsParamByNameFinds)
{
    const ExistCase &c = GetParam();
    TParams params;
    for (const QString &name : c.declared)
        params.CreateParam(ftString, name, ptInput);

    EXPECT_EQ(ExistParam(params, c.asked), c.exists);
    if (c.exists)
        EXPECT_NO_THROW(params.ParamByName(c.asked));
    else
        EXPECT_THROW(params.ParamByName(c.asked), EDatabaseError);
}

// Names match whole and without regard to case: a shared prefix is no match in either direction, a
// trailing blank counts as part of the name, and an empty name finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, ExistParamTest,
    ::testing::Values(
        ExistCase{"declared", {u"P_CDFILIAL"_s, u"P_ORDEM"_s}, u"P_ORDEM"_s, true},
        ExistCase{"otherCase", {u"P_CdFilial"_s}, u"P_CDFILIAL"_s, true},
        ExistCase{"missing", {u"P_CDFILIAL"_s}, u"P_ORDEM"_s, false},
        ExistCase{"prefixOfDeclared", {u"P_PERIODODE"_s}, u"P_PERIODO"_s, false},
        ExistCase{"declaredIsPrefix", {u"P_PERIODO"_s}, u"P_PERIODODE"_s, false},
        ExistCase{"trailingBlank", {u"P_ORDEM"_s}, u"P_ORDEM "_s, false},
        ExistCase{"emptyCollection", {}, u"P_ORDEM"_s, false},
        ExistCase{"emptyName", {u"P_ORDEM"_s}, QString(), false}),
    [](const ::testing::TestParamInfo<ExistCase> &info) { return std::string(info.param.label); });

TEST(ExistParam, FollowsTheCollectionAsAStatementRebuildsIt)
{
    TParams params;
    params.ParseSQL(u"SELECT 1 FROM PEDIDO WHERE CDFILIAL = :P_CDFILIAL AND NRPED > :P_NR"_s);
    EXPECT_TRUE(ExistParam(params, u"P_NR"_s));
    // The second statement no longer mentions P_NR, so parsing it must drop the parameter that the
    // first one created.
    params.ParseSQL(u"SELECT 1 FROM PEDIDO WHERE CDFILIAL = :P_CDFILIAL"_s);
    EXPECT_TRUE(ExistParam(params, u"P_CDFILIAL"_s));
    EXPECT_FALSE(ExistParam(params, u"P_NR"_s));
}
