// The mask edit driven as a user drives it: typing, refused characters, backspace and delete,
// paste, clearing, Text with and without literals, and Change on every change, by code too.
#include <vcl/TMaskEdit.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// A shown, active window holding one focused mask edit with the product picture.
class MaskEditTest : public ::testing::Test
{
protected:
    // The order matters. Key events need an active window and a focused edit, and a failed ASSERT
    // here keeps the test body from running with keys that go nowhere.
    void SetUp() override
    {
        window.resize(300, 60);
        edit = new TMaskEdit(&window);
        edit->setObjectName(u"medProdIni"_s);
        edit->SetBounds(10, 10, 200, 22);
        // Set before OnChange is assigned, so the setup of the mask is never counted and changes
        // starts from 0 in each test.
        edit->SetEditMask(u"9.99.999;0;_"_s);
        edit->OnChange = [this](TObject *sender) {
            EXPECT_EQ(sender, edit);
            ++changes;
        };
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        // Focus may move the cursor or select text. Setting the position makes the first typed key
        // land in the first input position.
        edit->setCursorPosition(0);
    }

    QWidget window;
    // Owned by window as its Qt parent, which deletes it, so the fixture must not.
    TMaskEdit *edit = nullptr;
    int changes = 0;
};

TEST_F(MaskEditTest, TypedDigitsFillInputPositionsAndTextDropsLiterals)
{
    EXPECT_EQ(s(edit->EditText()), "_.__.___");
    // One key event is sent per character, so six digits give six changes. Skipping the dots adds
    // none.
    QTest::keyClicks(edit, u"123456"_s);
    EXPECT_EQ(s(edit->EditText()), "1.23.456");
    EXPECT_EQ(s(edit->Text()), "123456");
    EXPECT_EQ(edit->cursorPosition(), 8);
    EXPECT_EQ(changes, 6);

    // Full: a further digit changes nothing.
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(s(edit->EditText()), "1.23.456");
    EXPECT_EQ(changes, 6);
}

// A refused letter leaves the cursor where it was, so the next digit still fills the same
// position. Of the five keys three are accepted, and only those fire OnChange.
TEST_F(MaskEditTest, LettersAreRefusedInDigitPositions)
{
    QTest::keyClicks(edit, u"1a2b3"_s);
    EXPECT_EQ(s(edit->EditText()), "1.23.___");
    EXPECT_EQ(s(edit->Text()), "123");
    EXPECT_EQ(changes, 3);
}

TEST_F(MaskEditTest, BackspaceAndDeleteBlankPositions)
{
    QTest::keyClicks(edit, u"123456"_s);
    // The cursor is at 8 after typing. The two presses blank positions 7 and 6 and leave it at 6,
    // where the 9 typed next goes in.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(s(edit->EditText()), "1.23.4__");
    EXPECT_EQ(s(edit->Text()), "1234");
    QTest::keyClick(edit, Qt::Key_9);
    EXPECT_EQ(s(edit->EditText()), "1.23.49_");

    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(s(edit->EditText()), "_.23.49_");
    EXPECT_EQ(s(edit->Text()), " 2349") << "the unfilled first position stays a space";

    // Backspace just after a literal blanks the digit before it.
    edit->setCursorPosition(5);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(s(edit->EditText()), "_.2_.49_");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(MaskEditTest, ClearedEditHasEmptyText)
{
    QTest::keyClicks(edit, u"123456"_s);
    // Select all covers the literals too, yet the backspace blanks only the input positions and
    // the dots remain.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(s(edit->EditText()), "_.__.___");
    EXPECT_TRUE(edit->Text().isEmpty());

    edit->SetText(u"12"_s);
    // Counted from here because the earlier steps fired changes of their own. Clear itself must
    // add exactly one.
    const int before = changes;
    edit->Clear();
    EXPECT_EQ(s(edit->EditText()), "_.__.___");
    EXPECT_TRUE(edit->Text().isEmpty());
    EXPECT_EQ(changes, before + 1);
}

TEST_F(MaskEditTest, SetTextLaysValueOutAndFiresChange)
{
    edit->SetText(u"123456"_s);
    EXPECT_EQ(s(edit->EditText()), "1.23.456");
    EXPECT_EQ(s(edit->Text()), "123456");
    EXPECT_EQ(changes, 1);

    edit->SetText(u"123456"_s); // same text: no change
    EXPECT_EQ(changes, 1);

    // Cutting to six digits gives the display already shown, so this call fires nothing. That is
    // why the count below is 2 and not 3.
    edit->SetText(u"12345678"_s); // longer than the picture: cut
    EXPECT_EQ(s(edit->Text()), "123456");
    edit->SetText(u"98"_s);
    EXPECT_EQ(s(edit->EditText()), "9.8_.___");
    EXPECT_EQ(changes, 2);
}

TEST_F(MaskEditTest, TypingOverSelectionReplacesIt)
{
    edit->SetText(u"123456"_s);
    // QLineEdit takes a start and a length, not an end. These four positions are "1.23", and the
    // dot inside survives the replacement.
    edit->setSelection(0, 4);
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(s(edit->EditText()), "7.__.456");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(MaskEditTest, PasteGoesThroughTheMask)
{
    // The x fits no position and is dropped, while the dots are matched with the picture's own.
    QApplication::clipboard()->setText(u"1.2x3.456"_s);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s(edit->EditText()), "1.23.456");
    EXPECT_EQ(s(edit->Text()), "123456");

    // Start 5 and length 3 select the last group. Cutting must both copy the shown characters and
    // blank their positions, keeping the picture in place.
    edit->setSelection(5, 3);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(s(QApplication::clipboard()->text()), "456");
    EXPECT_EQ(s(edit->EditText()), "1.23.___");
}

TEST_F(MaskEditTest, KeyPressMayDropOrReplaceTheCharacter)
{
    // The handler sees the key before the mask does and gets it by reference. A null QChar drops
    // the key, and another character is entered in its place. Typing 15064 thus enters 1, 9, 6 and
    // 4.
    edit->OnKeyPress = [](TObject *, QChar &key) {
        if (key == u'5')
            key = QChar();
        else if (key == u'0')
            key = u'9';
    };
    QTest::keyClicks(edit, u"15064"_s);
    EXPECT_EQ(s(edit->EditText()), "1.96.4__");
}

TEST_F(MaskEditTest, ClickPastTheEntryResumesWhereItStops)
{
    edit->SetText(u"12"_s);
    // Four pixels from the right edge is well past the text. The display is "1.2_.___", so the
    // cursor must go to 3, the first unfilled position, and not to the end, where a digit would be
    // refused.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_3);
    EXPECT_EQ(s(edit->EditText()), "1.23.___");
}

TEST_F(MaskEditTest, NewMaskKeepsTheValueAndNoMaskIsAPlainEdit)
{
    edit->SetText(u"123456"_s);
    // The characters 123456 are laid out again under the new picture. As it saves literals, Text
    // now includes the dash.
    edit->SetEditMask(u"999-999;1;*"_s);
    EXPECT_EQ(s(edit->EditText()), "123-456");
    EXPECT_EQ(s(edit->Text()), "123-456");

    // The entered characters carry over, not the old literals.
    edit->SetEditMask(u"99.99.99;1;_"_s);
    EXPECT_EQ(s(edit->EditText()), "12.34.56");
    edit->SetEditMask(u"999-999;1;*"_s);

    // Removing the mask keeps the text as last read, dash included. From then on any character is
    // accepted, and Text and EditText are the same.
    edit->SetEditMask(QString());
    EXPECT_FALSE(edit->IsMasked());
    EXPECT_EQ(s(edit->Text()), "123-456");
    EXPECT_EQ(edit->MaxLength(), 32767);
    edit->Clear();
    QTest::keyClicks(edit, u"ab.c"_s);
    EXPECT_EQ(s(edit->Text()), "ab.c");
    EXPECT_EQ(s(edit->EditText()), "ab.c");
}

// The value is both what is set and what must be read back, so a row only works with a value that
// fits its picture. One that would be cut cannot pass.
struct RoundTripCase
{
    const char *name;
    const char *mask;
    const char *value;
    const char *editText;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskEditRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

// Setting and reading text needs neither a shown window nor focus, so this does without the
// MaskEditTest fixture.
TEST_P(MaskEditRoundTripTest, SetTextThenTextGivesTheValueBack)
{
    const RoundTripCase &c = GetParam();
    TMaskEdit edit;
    edit.SetEditMask(QString::fromUtf8(c.mask));
    edit.SetText(QString::fromUtf8(c.value));
    EXPECT_EQ(s(edit.EditText()), c.editText);
    EXPECT_EQ(s(edit.Text()), c.value);
}

// Spaces inside or at the start of a value stand for unfilled positions and must keep their place:
// "1  3" leaves positions 2 and 3 blank and puts the 3 at position 5, giving "1.__.3__".
const RoundTripCase roundTripCases[] = {
    {"product", "9.99.999;0;_", "123456", "1.23.456"},
    {"product_partial", "9.99.999;0;_", "1234", "1.23.4__"},
    {"cpf", "000.000.000-00;0;_", "12345678901", "123.456.789-01"},
    {"cnpj", "00.000.000/0000-00;0;_", "12345678000195", "12.345.678/0001-95"},
    {"keeps_literals", "(99) 9999-9999;1;_", "(11) 3456-7890", "(11) 3456-7890"},
    {"custom_blank", ">LL-999;0;*", "AB12", "AB-12*"},
    {"empty", "9.99.999;0;_", "", "_.__.___"},
    {"product_gaps_inside", "9.99.999;0;_", "1  3", "1.__.3__"},
    {"product_gap_first", "9.99.999;0;_", " 23456", "_.23.456"},
    {"leading_blanks", "!999;0;_", "12", "_12"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaskEditRoundTripTest, ::testing::ValuesIn(roundTripCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MaskEditTest, CaseMarksAndCharCaseConvertTypedLetters)
{
    edit->SetEditMask(u">LL-99;0;_"_s);
    // Changing the mask says nothing about where the cursor ends up, so it is put back at the
    // first position before typing.
    edit->setCursorPosition(0);
    // The 1 is refused by the second letter position, and b then fills it. The '>' mark turns both
    // letters into capitals.
    QTest::keyClicks(edit, u"a1b23"_s);
    EXPECT_EQ(s(edit->EditText()), "AB-23");
    EXPECT_EQ(s(edit->Text()), "AB23");

    edit->SetEditMask(u"ccc;0;_"_s);
    // Drops the characters carried over from the previous mask, which would otherwise fill the new
    // picture.
    edit->Clear();
    QTest::keyClicks(edit, u"xy"_s);
    // Applies to what is already entered as well as to later keys: xy becomes XY at once, and the
    // z typed next goes in as Z in the remaining position.
    edit->SetCharCase(ecUpperCase);
    EXPECT_EQ(s(edit->EditText()), "XY_");
    QTest::keyClicks(edit, u"z"_s);
    EXPECT_EQ(s(edit->Text()), "XYZ");
}

} // namespace
