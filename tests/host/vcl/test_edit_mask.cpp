// The edit-mask engine: laying values out (FormatMaskText), Text with and without literals, and
// the typing rules, each as a table of cases.
#include <vcl/EditMask.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The tables hold UTF-8 bytes, so they are decoded here before use. An accented letter such as ç
// is two bytes in the table but becomes one QChar, which the layout and typing cases rely on,
// since a mask position holds one character.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Converts back to UTF-8 so that gtest compares by content with the table's const char * and
// prints readable text. A null and an empty QString both come out as "", so no case here can tell
// them apart.
std::string s(const QString &text)
{
    return text.toStdString();
}

// ---- FormatMaskText ------------------------------------------------------------------------

struct FormatCase
{
    const char *name;
    const char *mask;
    const char *value;
    const char *expected;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the same namespace as
// the case type. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormatMaskTextTest : public ::testing::TestWithParam<FormatCase>
{
};

// Calls the free function with the raw mask string, so each row covers both the parsing of the
// mask and the layout of the value.
TEST_P(FormatMaskTextTest, LaysValueOut)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(s(FormatMaskText(q(c.mask), q(c.value))), c.expected);
}

// A mask reads picture;save-literals;blank. With 0 in the second field the value holds input
// characters only, so "123456" in 9.99.999 gives "1.23.456". With 1 the value is matched position
// by position, literals included: in "12x34" the x sits where the dash belongs and is dropped,
// giving "12-34". Character classes are not checked on layout, which is why "1a2" passes through
// 000, though case marks are applied. A short value is padded at the end, or at the start when the
// picture opens with '!'.
const FormatCase formatCases[] = {
    {"product_code", "9.99.999;0;_", "123456", "1.23.456"},
    {"product_short_value_trailing_blanks", "9.99.999;0;_", "123", "1.23.___"},
    {"product_long_value_cut", "9.99.999;0;_", "12345678", "1.23.456"},
    {"product_empty_value", "9.99.999;0;_", "", "_.__.___"},
    {"cpf", "000.000.000-00;0;_", "12345678901", "123.456.789-01"},
    {"cnpj", "00.000.000/0000-00;0;_", "12345678000195", "12.345.678/0001-95"},
    {"time_separator", "99:99;0;_", "1230", "12:30"},
    {"date_separators", "99/99/9999;0;_", "01022024", "01/02/2024"},
    {"save1_full_text", "(99) 9999-9999;1;_", "(11) 3456-7890", "(11) 3456-7890"},
    {"save1_value_literals_ignored", "99-99;1;_", "12x34", "12-34"},
    {"save1_short_value", "99-99;1;_", "12-3", "12-3_"},
    {"save1_space_is_blank", "99-99;1;_", "1 -34", "1_-34"},
    {"save1_long_value_cut", "99-99;1;_", "12-345", "12-34"},
    {"no_fields_keeps_literals", "99/99", "12/34", "12/34"},
    {"empty_save_field_keeps_literals", "99-99;;*", "12-3", "12-3*"},
    {"custom_blank", "999;0;*", "1", "1**"},
    {"space_blank", "999;0; ", "12", "12 "},
    {"value_space_is_blank", "999;0;_", "1 3", "1_3"},
    {"upper_case_mark", ">LLL;0;_", "abc", "ABC"},
    {"lower_then_upper", "<ll>ll;0;_", "ABcd", "abCD"},
    {"no_case_mark_ends_upper", ">l<>l;0;_", "ab", "Ab"},
    {"upper_accented", ">LL;0;_", "çã", "ÇÃ"},
    {"case_marks_save1", ">LL-LL;1;_", "ab-cd", "AB-CD"},
    {"escaped_mask_chars", "\\A\\999;0;_", "12", "A912"},
    {"escaped_semicolon", "99\\;99;0;_", "1234", "12;34"},
    {"trailing_backslash", "99\\", "12", "12\\"},
    {"underscore_is_space", "99_99;0;_", "1234", "12 34"},
    {"leading_blanks", "!999;0;_", "12", "_12"},
    {"leading_blanks_keep_required", "!9990;0;_", "12", "__12"},
    {"leading_blanks_full_value", "!999;0;_", "123", "123"},
    {"classes_not_checked_on_layout", "000;0;_", "1a2", "1a2"},
    {"all_classes", "09#LlAaCc;0;_", "12-XyZ9!?", "12-XyZ9!?"},
    {"no_mask", "", "abc", "abc"},
    {"mask_fields_without_picture", ";0;_", "abc", "abc"},
};

// The case name becomes part of the gtest name, so it must be unique within the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormatMaskTextTest, ::testing::ValuesIn(formatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Text of a display -------------------------------------------------------------------

struct TextCase
{
    const char *name;
    const char *mask;
    const char *display;
    // What the program reads back, not what is on screen: literals may be gone and blanks appear
    // as spaces or not at all.
    const char *text;
    bool blank;
    // False only while a required position is unfilled. "1.23.___" is complete under 9.99.999
    // because every 9 is optional, while "123.456.789-0_" is not complete under a picture of
    // zeros.
    bool complete;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskTextTest : public ::testing::TestWithParam<TextCase>
{
};

// The three answers come from the same display and are independent. "___" under 000 is blank and
// incomplete, while "_.__.___" under 9.99.999 is blank and still complete, so neither flag can be
// derived from the other.
TEST_P(MaskTextTest, TextBlankAndComplete)
{
    const TextCase &c = GetParam();
    const EditMask mask(q(c.mask));
    EXPECT_EQ(s(mask.text(q(c.display))), c.text);
    EXPECT_EQ(mask.isBlank(q(c.display)), c.blank);
    EXPECT_EQ(mask.isComplete(q(c.display)), c.complete);
}

// Example for save-literals 0: "1.__.3__" loses its dots, then the two unfilled positions at the
// end, and the inner two become spaces, giving "1  3". Under '!' the trimming is at the start
// instead, so "_1_2_" gives "1 2 " with its last space kept. With save-literals 1 nothing is
// trimmed unless the whole display is blank, which gives "". A display shorter than the picture is
// first completed, so "12" under 99-99 reads as "12-  ".
const TextCase textCases[] = {
    {"save0_full", "9.99.999;0;_", "1.23.456", "123456", false, true},
    {"save0_partial", "9.99.999;0;_", "1.23.___", "123", false, true},
    // Save-literals 0: the literals go, unfilled positions at the end go (at the start under '!'),
    // and an unfilled position inside stays as a space, so no code turns into another.
    {"save0_gap_is_a_space", "9.99.999;0;_", "1._3.456", "1 3456", false, true},
    {"save0_gaps_inside_and_at_the_end", "9.99.999;0;_", "1.__.3__", "1  3", false, true},
    {"save0_gap_at_the_start", "9.99.999;0;_", "_.23.456", " 23456", false, true},
    {"save0_bang_drops_leading_gaps", "!999;0;_", "_12", "12", false, true},
    {"save0_bang_keeps_other_gaps", "!99999;0;_", "_1_2_", "1 2 ", false, true},
    {"save0_cleared_is_empty", "9.99.999;0;_", "_.__.___", "", true, true},
    {"save0_custom_blank", "999;0;*", "1**", "1", false, true},
    {"save0_underscore_literal_stripped", "99_99;0;_", "12 34", "1234", false, true},
    {"save0_any_class_space_kept", "ccc;0;_", "a b", "a b", false, true},
    {"save1_full", "99-99;1;_", "12-34", "12-34", false, true},
    {"save1_blanks_as_spaces", "99-99;1;_", "12-3_", "12-3 ", false, true},
    {"save1_cleared_is_empty", "99-99;1;_", "__-__", "", true, true},
    {"required_missing", "000.000.000-00;0;_", "123.456.789-0_", "1234567890", false, false},
    {"required_cleared", "000;0;_", "___", "", true, false},
    {"short_display_conformed", "99-99;1;_", "12", "12-  ", false, true},
    {"no_mask", "", "abc", "abc", false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaskTextTest, ::testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EditMaskFields, ParsesSaveLiteralsBlankAndFlags)
{
    // The picture 9.99.999 has eight positions, two of them dots, which leaves six for input.
    const EditMask product(u"9.99.999;0;_"_s);
    EXPECT_TRUE(product.isMasked());
    EXPECT_FALSE(product.saveLiterals());
    EXPECT_EQ(product.blank(), u'_');
    EXPECT_EQ(product.length(), 8);
    EXPECT_EQ(product.inputCount(), 6);

    // With no second and third field, literals are saved and the blank is '_'. The leading '!' is
    // a flag for the whole picture.
    const EditMask defaults(u"!99"_s);
    EXPECT_TRUE(defaults.saveLiterals());
    EXPECT_EQ(defaults.blank(), u'_');
    EXPECT_TRUE(defaults.leadingBlanks());

    // The blank may itself be the separator character. The last ';' must be taken as the third
    // field's content, not as the start of another field.
    const EditMask semicolonBlank(u"999;0;;"_s);
    EXPECT_EQ(semicolonBlank.blank(), u';');
    EXPECT_FALSE(semicolonBlank.saveLiterals());

    EXPECT_FALSE(EditMask().isMasked());
    EXPECT_FALSE(EditMask(u""_s).isMasked());
}

// Laying out the text of a display must rebuild that same display, otherwise a value read and set
// again would change.
TEST(EditMaskFields, TextRoundTripsThroughLayout)
{
    // The eleven digits fill the second picture exactly and are too many for the first, which
    // keeps six. They also land in the letter positions of >LL-99, since layout does not check
    // classes, so the display need not be one a user could type.
    for (const char *m :
         {"9.99.999;0;_", "000.000.000-00;0;_", "(99) 9999-9999;1;_", ">LL-99;0;*"}) {
        const EditMask mask(q(m));
        const QString display = mask.layout(q("12345678901"));
        EXPECT_EQ(s(mask.layout(mask.text(display))), s(display)) << m;
    }
}

// ---- Typing ------------------------------------------------------------------------------

enum class Op { Type, Backspace, Delete, Paste };

// One editing step: the display before it, the selection, the operation, and the display, cursor
// and verdict after it.
struct EditCase
{
    const char *name;
    const char *mask;
    const char *display;
    // Positions count literals too, and the end is exclusive: 0 to 4 in "1.23.456" covers "1.23".
    // Equal values mean a plain cursor with no selection.
    int selStart;
    int selEnd;
    Op op;
    const char *input; // the typed character or the pasted text
    // The new display with its literals and blank characters, unlike the field of the same name in
    // TextCase.
    const char *text;
    int cursor;
    // When false, the display must come back unchanged and the cursor at selStart, even if there
    // was a selection: a refused character must not erase what was selected.
    bool accepted;
};

void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskEditingTest : public ::testing::TestWithParam<EditCase>
{
};

// The mask keeps no editing state: display and selection go in, and a new display, cursor and
// verdict come out. Each row therefore stands alone.
TEST_P(MaskEditingTest, GivesTextAndCursor)
{
    const EditCase &c = GetParam();
    const EditMask mask(q(c.mask));
    const QString display = q(c.display);
    EditMask::EditResult r;
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when an operation is added.
    switch (c.op) {
    case Op::Type:
        // Only the first character of input is typed, so a Type row must not leave input empty.
        r = mask.typeChar(display, c.selStart, c.selEnd, q(c.input).at(0));
        break;
    case Op::Backspace:
        // Without a selection it steps left over literals: from 2 in "1.23.456" it passes the dot,
        // blanks position 0 and stops there. With a selection it blanks the input positions inside
        // and leaves the literals.
        r = mask.backspace(display, c.selStart, c.selEnd);
        break;
    case Op::Delete:
        // Skips literals to the right before blanking: from the dot at 1 it blanks position 2 and
        // leaves the cursor at 3.
        r = mask.deleteForward(display, c.selStart, c.selEnd);
        break;
    case Op::Paste:
        // Characters that fit nowhere are skipped, so "12a3" enters 1, 2 and 3. Literals in the
        // pasted text may be present or missing: "(11)3456-7890" still lands correctly although
        // the space is left out.
        r = mask.paste(display, c.selStart, c.selEnd, q(c.input));
        break;
    }
    EXPECT_EQ(s(r.text), c.text);
    EXPECT_EQ(r.cursor, c.cursor);
    EXPECT_EQ(r.accepted, c.accepted);
}

// All input positions here are optional digits, which is why a typed space or '_' blanks one.
// Under 000 the space is refused.
constexpr const char *product = "9.99.999;0;_";

// After an accepted character the cursor moves on to the next input position, past literals:
// typing 1 at 0 leaves it at 2, not on the dot. Typing over the selection 0 to 4 in "1.23.456"
// first blanks all of it and then enters the character, giving "7.__.456". In a c or C position a
// typed space counts as a real character, not as a blank.
const EditCase editCases[] = {
    {"type_first_skips_literal", product, "_.__.___", 0, 0, Op::Type, "1", "1.__.___", 2, true},
    {"type_on_literal_goes_to_next_input", product, "1.__.___", 1, 1, Op::Type, "2", "1.2_.___", 3,
     true},
    {"type_last_moves_to_end", product, "1.23.45_", 7, 7, Op::Type, "6", "1.23.456", 8, true},
    {"type_overwrites", product, "1.23.456", 0, 0, Op::Type, "9", "9.23.456", 2, true},
    {"type_letter_refused_in_digit", product, "1.__.___", 2, 2, Op::Type, "a", "1.__.___", 2,
     false},
    {"type_at_end_refused", product, "1.23.456", 8, 8, Op::Type, "7", "1.23.456", 8, false},
    {"type_replaces_selection", product, "1.23.456", 0, 4, Op::Type, "7", "7.__.456", 2, true},
    {"type_refused_keeps_selection_text", product, "1.23.456", 0, 4, Op::Type, "x", "1.23.456", 0,
     false},
    {"space_blanks_optional", product, "1.23.456", 2, 2, Op::Type, " ", "1._3.456", 3, true},
    {"blank_char_blanks_optional", product, "1.23.456", 2, 2, Op::Type, "_", "1._3.456", 3, true},
    {"space_refused_in_required", "000;0;_", "1__", 1, 1, Op::Type, " ", "1__", 1, false},
    {"required_digit_takes_digit", "000;0;_", "1__", 1, 1, Op::Type, "5", "15_", 2, true},
    {"upper_mark_converts", ">LL;0;_", "__", 0, 0, Op::Type, "a", "A_", 1, true},
    {"lower_mark_converts", "<LL;0;_", "__", 0, 0, Op::Type, "Q", "q_", 1, true},
    {"letter_takes_accented", "LL;0;_", "__", 0, 0, Op::Type, "ç", "ç_", 1, true},
    {"letter_refuses_digit", "LL;0;_", "__", 0, 0, Op::Type, "1", "__", 0, false},
    {"sign_accepted_by_hash", "#99;0;_", "___", 0, 0, Op::Type, "-", "-__", 1, true},
    {"sign_refused_by_digit", "999;0;_", "___", 0, 0, Op::Type, "-", "___", 0, false},
    {"letter_or_digit_takes_letter", "AA;0;_", "__", 0, 0, Op::Type, "b", "b_", 1, true},
    {"letter_or_digit_refuses_dash", "aa;0;_", "__", 0, 0, Op::Type, "-", "__", 0, false},
    {"any_takes_punctuation", "CC;0;_", "__", 0, 0, Op::Type, "/", "/_", 1, true},
    {"any_takes_space_as_char", "cc;0;_", "__", 0, 0, Op::Type, " ", " _", 1, true},
    {"underscore_literal_skipped", "99_99;0;_", "12 __", 2, 2, Op::Type, "3", "12 3_", 4, true},
    {"backspace_over_literal", product, "1.23.456", 2, 2, Op::Backspace, "", "_.23.456", 0, true},
    {"backspace_in_field", product, "1.23.456", 8, 8, Op::Backspace, "", "1.23.45_", 7, true},
    {"backspace_at_start_refused", product, "1.23.456", 0, 0, Op::Backspace, "", "1.23.456", 0,
     false},
    {"backspace_selection", product, "1.23.456", 2, 5, Op::Backspace, "", "1.__.456", 2, true},
    {"delete_from_literal", product, "1.23.456", 1, 1, Op::Delete, "", "1._3.456", 3, true},
    {"delete_at_end_refused", product, "1.23.456", 8, 8, Op::Delete, "", "1.23.456", 8, false},
    {"delete_selection", product, "1.23.456", 0, 8, Op::Delete, "", "_.__.___", 0, true},
    {"paste_with_literals", product, "_.__.___", 0, 0, Op::Paste, "1.23.456", "1.23.456", 8, true},
    {"paste_without_literals", product, "_.__.___", 0, 0, Op::Paste, "123456", "1.23.456", 8, true},
    {"paste_skips_misfits", product, "_.__.___", 0, 0, Op::Paste, "12a3", "1.23.___", 5, true},
    {"paste_cut_at_end", product, "_.__.___", 0, 0, Op::Paste, "123456789", "1.23.456", 8, true},
    {"paste_cpf", "000.000.000-00;0;_", "___.___.___-__", 0, 0, Op::Paste, "123.456.789-01",
     "123.456.789-01", 14, true},
    {"paste_literal_into_any_class", "cc-cc;1;_", "__-__", 0, 0, Op::Paste, "ab-cd", "ab-cd", 5,
     true},
    {"paste_phone_missing_space", "(99) 9999-9999;1;_", "(__) ____-____", 0, 0, Op::Paste,
     "(11)3456-7890", "(11) 3456-7890", 14, true},
    {"paste_nothing_fits", product, "_.__.___", 0, 0, Op::Paste, "abc", "_.__.___", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaskEditingTest, ::testing::ValuesIn(editCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
