// The command line every program reads the same way: values in both forms, help winning, and
// each refusal told in Portuguese.
#include <general/CommandLine.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// --config and --open take a value, --set takes one each time it is given, --quit takes none.
void declare(CommandLine &line)
{
    line.addValued(u"config"_s);
    line.addValued(u"open"_s);
    line.addValued(u"set"_s, CommandLine::Repeats::Yes);
    line.addFlag(u"quit"_s);
}

CommandLine::Outcome parse(CommandLine &line, const QStringList &arguments)
{
    declare(line);
    return line.parse(QStringList{u"programa"_s} + arguments);
}

TEST(CommandLine, TakesValuesInBothFormsAndKeepsEveryValueOfARepeatedOption)
{
    CommandLine line;
    ASSERT_EQ(parse(line, {u"--config"_s, u"a.ini"_s, u"--set=x=1"_s, u"--quit"_s, u"--set"_s,
                           u"-5"_s, u"--open=-"_s}),
              CommandLine::Outcome::Parsed)
        << line.error().toStdString();
    EXPECT_EQ(line.value(u"config"_s), u"a.ini"_s);
    EXPECT_EQ(line.values(u"set"_s), (QStringList{u"x=1"_s, u"-5"_s}))
        << "a negative number is a value, not an option";
    EXPECT_EQ(line.value(u"open"_s), u"-"_s);
    EXPECT_TRUE(line.isSet(u"quit"_s));
    EXPECT_TRUE(line.error().isEmpty());
}

// After "=" the text can only be the value, also when it starts with a dash (a file "-a.pdf").
TEST(CommandLine, AValueAfterAnEqualsSignIsTheValueEvenWhenItStartsWithADash)
{
    CommandLine line;
    ASSERT_EQ(parse(line, {u"--open=-a.pdf"_s, u"--set=-x=1"_s, u"--set"_s, u"b=2"_s}),
              CommandLine::Outcome::Parsed)
        << line.error().toStdString();
    EXPECT_EQ(line.value(u"open"_s), u"-a.pdf"_s);
    EXPECT_EQ(line.values(u"set"_s), (QStringList{u"-x=1"_s, u"b=2"_s}));
}

TEST(CommandLine, OptionsNotGivenAreNotSet)
{
    CommandLine line;
    ASSERT_EQ(parse(line, {}), CommandLine::Outcome::Parsed);
    EXPECT_FALSE(line.isSet(u"config"_s));
    EXPECT_FALSE(line.isSet(u"quit"_s));
    EXPECT_EQ(line.value(u"config"_s), QString());
    EXPECT_TRUE(line.values(u"set"_s).isEmpty());
}

struct HelpCase
{
    const char *name;
    QStringList arguments;
};

void PrintTo(const HelpCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineHelp : public ::testing::TestWithParam<HelpCase>
{
};

TEST_P(CommandLineHelp, WinsOverEverythingElse)
{
    CommandLine line;
    EXPECT_EQ(parse(line, GetParam().arguments), CommandLine::Outcome::Help);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineHelp,
    ::testing::Values(
        HelpCase{"Long", {u"--help"_s}}, HelpCase{"Short", {u"-h"_s}},
        HelpCase{"AfterAnUnknownOption", {u"--nada"_s, u"-h"_s}},
        HelpCase{"AfterARepeatedOption", {u"--open"_s, u"A"_s, u"--open"_s, u"B"_s, u"--help"_s}},
        HelpCase{"WhereAValueWasExpected", {u"--config"_s, u"--help"_s}},
        HelpCase{"AsTheValueOfARepeatedOption", {u"--set"_s, u"a=1"_s, u"--set"_s, u"-h"_s}}),
    [](const ::testing::TestParamInfo<HelpCase> &info) { return std::string(info.param.name); });

struct ErrorCase
{
    const char *name;
    QStringList arguments;
    const char16_t *error;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CommandLineErrors, AreToldInPortuguese)
{
    CommandLine line;
    EXPECT_EQ(parse(line, GetParam().arguments), CommandLine::Outcome::Failed);
    EXPECT_EQ(line.error(), QString::fromUtf16(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(
        ErrorCase{"UnknownLong", {u"--nada"_s}, u"Opção desconhecida: --nada."},
        ErrorCase{"UnknownShort", {u"-x"_s}, u"Opção desconhecida: -x."},
        ErrorCase{"UnknownBeforeItsValue", {u"--nada"_s, u"5"_s}, u"Opção desconhecida: --nada."},
        // Named as typed, not by its first letter.
        ErrorCase{"SingleDashWord", {u"-open"_s, u"A"_s}, u"Opção desconhecida: -open."},
        ErrorCase{"SingleDashFormOfAKnownFlag",
                  {u"--open"_s, u"A"_s, u"-quit"_s},
                  u"Opção desconhecida: -quit."},
        ErrorCase{"UnknownWithAValue", {u"--nada=5"_s}, u"Opção desconhecida: --nada."},
        ErrorCase{"Repeated",
                  {u"--open"_s, u"A"_s, u"--open=B"_s},
                  u"A opção --open foi dada mais de uma vez."},
        ErrorCase{"RepeatedFlag",
                  {u"--quit"_s, u"--quit"_s},
                  u"A opção --quit foi dada mais de uma vez."},
        ErrorCase{"MissingValue", {u"--open"_s}, u"A opção --open precisa de um valor."},
        ErrorCase{"MissingValueOfARepeatedOption",
                  {u"--set"_s, u"a=1"_s, u"--set"_s},
                  u"A opção --set precisa de um valor."},
        ErrorCase{"EmptyValue", {u"--config="_s}, u"A opção --config precisa de um valor."},
        // Not a file named "--quit", and not an "unexpected argument" for what followed.
        ErrorCase{"OptionWhereAValueIsExpected",
                  {u"--config"_s, u"--quit"_s, u"sobra"_s},
                  u"A opção --config precisa de um valor."},
        ErrorCase{"ShortOptionWhereAValueIsExpected",
                  {u"--open"_s, u"-x"_s},
                  u"A opção --open precisa de um valor."},
        ErrorCase{"FlagWithAValue", {u"--quit=1"_s}, u"A opção --quit não leva valor."},
        ErrorCase{
            "Positional", {u"--open"_s, u"A"_s, u"sobra"_s}, u"Argumento inesperado: 'sobra'."},
        ErrorCase{
            "AfterTheEndOfOptions", {u"--"_s, u"--open"_s}, u"Argumento inesperado: '--open'."}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST(CommandLine, GivesTheErrorAlsoAsAClauseToFollowTheProgramsName)
{
    CommandLine line;
    ASSERT_EQ(parse(line, {u"--open"_s, u"A"_s, u"--open"_s, u"B"_s}),
              CommandLine::Outcome::Failed);
    EXPECT_EQ(line.errorClause(), u"a opção --open foi dada mais de uma vez"_s);
}

} // namespace
