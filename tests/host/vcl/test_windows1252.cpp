// Texts as Windows-1252 bytes and their ordinal comparison.
#include <vcl/Windows1252.h>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

struct OrderCase
{
    const char *name;
    const char16_t *a;
    const char16_t *b;
    int sign; // of CompareStr(a, b)
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class CompareStrTest : public ::testing::TestWithParam<OrderCase>
{
};

// Reduces a result of any size to -1, 0 or 1: -5 gives 0 - 1 = -1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST_P(CompareStrTest, OrdersByTheBytes)
{
    const OrderCase &c = GetParam();
    const QString a = QString::fromUtf16(c.a);
    const QString b = QString::fromUtf16(c.b);
    EXPECT_EQ(sign(CompareStr(a, b)), c.sign);
    EXPECT_EQ(sign(CompareStr(b, a)), -c.sign) << "the reverse";
}

// Digits compare as characters, so "9" (0x39) comes after "10", which starts with 0x31. A
// character without a byte is compared as '?' (0x3F): "Ā" equals "?" and comes before "A" (0x41),
// so a result of 0 does not prove that two texts are the same.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareStrTest,
    ::testing::Values(
        // UTF-16 puts the euro sign (U+20AC) after "é" (U+00E9); its byte 0x80 comes before 0xE9.
        OrderCase{"EuroBeforeEAcute", u"€", u"é", -1},
        OrderCase{"OeLigatureBeforeNbsp", u"œ", u"\u00A0", -1},
        OrderCase{"DigitsAsText", u"9", u"10", 1},
        OrderCase{"UpperBeforeLower", u"B", u"a", -1},
        OrderCase{"PrefixFirst", u"10", u"101", -1},
        OrderCase{"EmptyFirst", u"", u"0", -1},
        OrderCase{"Equal", u"1ç3", u"1ç3", 0},
        OrderCase{"NoFormIsAQuestionMark", u"Ā", u"?", 0},
        OrderCase{"NoFormSortsAsAQuestionMark", u"Ā", u"A", -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Windows1252, BytesOfTheCodePage)
{
    bool ok = false;
    // The expected literal is split after \x80 because a hex escape takes in the hex digits that
    // follow it, and \x805 would be read as one escape.
    EXPECT_EQ(toWindows1252(u"Ação €5 “x” Ÿ"_s, &ok), QByteArray("A\xE7\xE3o \x80" "5 \x93x\x94 \x9F"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(toWindows1252(u"a\u0100b\U0001F600c"_s, &ok), QByteArray("a?b?c"))
        << "one '?' for each character without a form, a surrogate pair counting once";
    EXPECT_FALSE(ok);
    EXPECT_EQ(toWindows1252(u"\u0081"_s, &ok), QByteArray("?")) << "0x81 holds no character";
    EXPECT_FALSE(ok);
}

TEST(Windows1252, EachByteAndItsCharacter)
{
    int unassigned = 0;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t c = fromWindows1252(byte);
        // 0 marks a byte without a character, except for byte 0 itself, whose character is NUL.
        // The bytes that do have a character must map back to themselves.
        if (c == 0 && b != 0) {
            ++unassigned;
            continue;
        }
        EXPECT_EQ(windows1252Byte(c), byte) << "byte " << b;
    }
    EXPECT_EQ(unassigned, 5) << "0x81, 0x8D, 0x8F, 0x90 and 0x9D";
    EXPECT_EQ(fromWindows1252(0x80), U'€');
    EXPECT_EQ(fromWindows1252(0x9F), U'Ÿ');
    EXPECT_EQ(fromWindows1252(0xE7), U'ç');
    // Byte 0x85 exists but stands for another character, so the code point U+0085 must not pass
    // through by its number.
    EXPECT_EQ(windows1252Byte(U'\u0085'), std::nullopt) << "a C1 control has no byte";
    EXPECT_EQ(windows1252Byte(U'\U0001F600'), std::nullopt);
    EXPECT_EQ(windows1252Byte(U'\u0100'), std::nullopt);
}
