// The text routines the validators and the parameter binding rely on: EmptyString (blank texts,
// cleared masks), Ajusta (stored form of a code), Replicate and PictPess.
#include <components/Ajusta.h>
#include <components/EmptyString.h>
#include <components/Environment.h>
#include <components/PictPess.h>
#include <components/Replicate.h>

#include <vcl/EditMask.h>
#include <vcl/TMaskEdit.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Checks the text routines with tables of inputs and a few direct calls. A table is a struct of
// named cases fed to a parameterised fixture, whose one test compares the routine's answer with
// the expectation in the row. The mask edit test passes the edit's own output to EmptyString, and
// the PictPess tests pass its masks on to FormatMaskText. One test changes the pictures in the
// shared Environment and puts both back at its end, because the other PictPess test expects the
// masks that apply when none is set.
std::string s(const QString &text)
{
    return text.toStdString();
}

struct EmptyCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    QString text;
    bool empty;
};

// GoogleTest prints a row through this operator; without it a failure would show the bytes of the
// struct.
std::ostream &operator<<(std::ostream &out, const EmptyCase &c)
{
    return out << c.name;
}

class EmptyStringTable : public ::testing::TestWithParam<EmptyCase>
{
};

TEST_P(EmptyStringTable, TellsBlankFromSignificant)
{
    EXPECT_EQ(EmptyString(GetParam().text), GetParam().empty) << s(GetParam().text);
}

// The blank rows hold only white space, underscores, commas and the separators of the masks. One
// other character is enough to make a text significant: "05/01/    " has digits left, and "%" and
// "*" count as content too.
INSTANTIATE_TEST_SUITE_P(
    Texts, EmptyStringTable,
    ::testing::Values(
        EmptyCase{"nothing", u""_s, true},
        EmptyCase{"blanks", u"    "_s, true},
        EmptyCase{"tabs_and_line_break", u" \t\t\n "_s, true},
        EmptyCase{"cleared_date_display", u"__/__/____"_s, true},
        EmptyCase{"cleared_date_with_spaces", u"  /  /    "_s, true},
        EmptyCase{"cleared_product_display", u"_.__.___"_s, true},
        EmptyCase{"cleared_product_with_spaces", u" .  .   "_s, true},
        EmptyCase{"cleared_cpf", u"___.___.___-__"_s, true},
        EmptyCase{"cleared_cnpj", u"__.___.___/____-__"_s, true},
        EmptyCase{"cleared_phone", u"(__) ____-____"_s, true},
        EmptyCase{"cleared_time", u"__:__"_s, true},
        EmptyCase{"one_underscore", u"_"_s, true},
        EmptyCase{"empty_list_commas", u",,"_s, true},
        EmptyCase{"digit_zero", u"0"_s, false},
        EmptyCase{"letter", u"a"_s, false},
        EmptyCase{"digit_among_blanks", u"  /  /   1"_s, false},
        EmptyCase{"partial_date", u"05/01/    "_s, false},
        EmptyCase{"percent", u"%"_s, false},
        EmptyCase{"star", u"*"_s, false},
        EmptyCase{"list_string", u",K1,K2,"_s, false},
        EmptyCase{"accented_letter", u" ç "_s, false}),
    [](const ::testing::TestParamInfo<EmptyCase> &info) { return std::string(info.param.name); });

// What a cleared mask edit reports as Text must count as empty, for any picture.
TEST(EmptyString, ClearedMaskEditTextIsEmpty)
{
    // The second field of a picture says whether Text keeps the literals (1) or drops them (0),
    // and the third is the blank character. The pictures mix these, so Text after Clear comes in
    // several forms.
    for (const QString &mask : {u"9.99.999;0;_"_s, u"9.99.999;1;_"_s, u"99/99/9999;1;_"_s,
                                u"000.000.000-00;1; "_s, u"00.000.000/0000-00;0;_"_s}) {
        TMaskEdit edit;
        edit.SetEditMask(mask);
        // Filled first, so that the checks after Clear cannot pass on an edit that never took any
        // text.
        edit.SetText(u"123"_s);
        ASSERT_FALSE(EmptyString(edit.Text())) << s(mask);
        edit.Clear();
        EXPECT_TRUE(EmptyString(edit.Text())) << s(mask) << ": " << s(edit.Text());
        // EditText is the text as displayed, with literals and blanks, even where Text leaves them
        // out.
        EXPECT_TRUE(EmptyString(edit.EditText())) << s(mask) << ": " << s(edit.EditText());
    }
}

struct AjustaCase
{
    const char *name;
    QString text;
    // The least length of a code made of digits only; longer codes are not cut to it.
    int width;
    QString stored;
};

std::ostream &operator<<(std::ostream &out, const AjustaCase &c)
{
    return out << c.name;
}

class AjustaTable : public ::testing::TestWithParam<AjustaCase>
{
};

TEST_P(AjustaTable, GivesTheStoredForm)
{
    EXPECT_EQ(s(Ajusta(GetParam().text, GetParam().width)), s(GetParam().stored));
}

// "  12 " at width 4 is trimmed to "12" and gets two zeros, giving "0012". " a1 " has a letter, so
// it is trimmed and upper-cased to "A1" but not padded. A blank text must stay empty and not
// become "0000", which would be a code.
INSTANTIATE_TEST_SUITE_P(
    Codes, AjustaTable,
    ::testing::Values(AjustaCase{"one_digit_padded", u"1"_s, 4, u"0001"_s},
                      AjustaCase{"three_digits_padded", u"123"_s, 4, u"0123"_s},
                      AjustaCase{"full_width_kept", u"0001"_s, 4, u"0001"_s},
                      AjustaCase{"blanks_trimmed_then_padded", u"  12 "_s, 4, u"0012"_s},
                      AjustaCase{"longer_digits_kept", u"123456"_s, 4, u"123456"_s},
                      AjustaCase{"letters_upper_cased_not_padded", u"sp1"_s, 4, u"SP1"_s},
                      AjustaCase{"mixed_trimmed_upper_cased", u" a1 "_s, 4, u"A1"_s},
                      AjustaCase{"longer_letters_kept", u"abcdef"_s, 4, u"ABCDEF"_s},
                      AjustaCase{"percent_kept", u"1%"_s, 4, u"1%"_s},
                      AjustaCase{"empty_stays_empty", u""_s, 4, u""_s},
                      AjustaCase{"blank_gives_empty", u"   "_s, 4, u""_s},
                      AjustaCase{"zero_width", u"7"_s, 0, u"7"_s},
                      AjustaCase{"other_width", u"42"_s, 6, u"000042"_s}),
    [](const ::testing::TestParamInfo<AjustaCase> &info) { return std::string(info.param.name); });

TEST(Replicate, RepeatsOrGivesEmptyForNoCount)
{
    EXPECT_EQ(s(Replicate(u"z"_s, 8)), "zzzzzzzz");
    EXPECT_EQ(s(Replicate(u"ab"_s, 3)), "ababab");
    EXPECT_EQ(s(Replicate(u"z"_s, 1)), "z");
    // A count of zero or less gives an empty text and is no error.
    EXPECT_TRUE(Replicate(u"z"_s, 0).isEmpty());
    EXPECT_TRUE(Replicate(u"z"_s, -2).isEmpty());
    EXPECT_TRUE(Replicate(u""_s, 5).isEmpty());
}

TEST(PictPess, MaskFollowsThePersonType)
{
    EXPECT_EQ(s(PictPess(u"F"_s)), "000.000.000-00;0;_");
    EXPECT_EQ(s(PictPess(u"J"_s)), "00.000.000/0000-00;0;_");
    // Lower case and a trailing blank do not matter: "j " gets the same mask as "J".
    EXPECT_EQ(s(PictPess(u"j "_s)), "00.000.000/0000-00;0;_");
    EXPECT_TRUE(PictPess(u"X"_s).isEmpty());
    EXPECT_TRUE(PictPess(u""_s).isEmpty());
    // The masks lay stored numbers out as the pickers show them.
    EXPECT_EQ(s(FormatMaskText(PictPess(u"F"_s), u"12345678901"_s)), "123.456.789-01");
    EXPECT_EQ(s(FormatMaskText(PictPess(u"J"_s), u"12345678000199"_s)), "12.345.678/0001-99");
    // An unknown type has an empty mask, and an empty mask leaves the number as it is.
    EXPECT_EQ(s(FormatMaskText(PictPess(u"?"_s), u"12345"_s)), "12345");
}

TEST(PictPess, TheSettingsPicturesComeFirst)
{
    Environment &env = Environment::current();
    const QVariant cpf = env.value(Environment::CpfPictureKey);
    const QVariant cnpj = env.value(Environment::CnpjPictureKey);
    // Differs from the built-in mask by having no dots, so the answer shows which of the two was
    // used.
    env.setValue(Environment::CpfPictureKey, u"000000000-00;0;_"_s);
    // An empty picture counts as none, so "J" falls back to the built-in mask while "f" takes the
    // one set above.
    env.setValue(Environment::CnpjPictureKey, QString());
    EXPECT_EQ(s(PictPess(u"f"_s)), "000000000-00;0;_");
    EXPECT_EQ(s(PictPess(u"J"_s)), "00.000.000/0000-00;0;_") << "no CNPJ picture set";
    env.setValue(Environment::CpfPictureKey, cpf);
    env.setValue(Environment::CnpjPictureKey, cnpj);
}

} // namespace
