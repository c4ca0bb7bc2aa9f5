// The VCL event semantics of the controls: radio click, change, key press, enter/exit, disabled
// boxes, buttons that take no focus.
#include "support/MessageRecorder.h"
#include "support/TextInsertion.h"

#include <vcl/Exceptions.h>
#include <vcl/TEdit.h>
#include <vcl/TForm.h>
#include <vcl/TGroupBox.h>
#include <vcl/TMainForm.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSpeedButton.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A form with two edits, a box with two radio buttons and a speed button, shown and active.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.resize(400, 300);
        first = make<TEdit>(&form, u"first"_s, 10);
        second = make<TEdit>(&form, u"second"_s, 40);
        box = make<TGroupBox>(&form, u"box"_s, 70);
        box->resize(200, 80);
        yes = make<TRadioButton>(box, u"yes"_s, 20);
        no = make<TRadioButton>(box, u"no"_s, 45);
        // A QTest click without a position lands in the middle of the control, 75 pixels in. The
        // long captions put text under that point.
        yes->SetCaption(u"Sim sim sim sim sim sim"_s);
        no->SetCaption(u"Não não não não não não"_s);
        yes->SetChecked(true);
        button = make<TSpeedButton>(&form, u"button"_s, 160);
        form.show();
        // Focus is given only once the window is active, since hasFocus stays false in an inactive
        // one. Tests start with `first` focused.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        first->SetFocus();
        ASSERT_TRUE(first->hasFocus());
    }

    // Places a control at the given height within its parent, 150 by 22 pixels. The parent widget
    // owns it, so callers keep plain pointers and delete nothing.
    template<class T>
    static T *make(QWidget *parent, const QString &name, int top)
    {
        auto *w = new T(parent);
        w->setObjectName(name);
        w->SetBounds(10, top, 150, 22);
        return w;
    }

    TForm form;
    TEdit *first = nullptr;
    TEdit *second = nullptr;
    TGroupBox *box = nullptr;
    TRadioButton *yes = nullptr;
    TRadioButton *no = nullptr;
    TSpeedButton *button = nullptr;
};

} // namespace

TEST_F(ControlsTest, RadioClickRunsWhenCheckedByUserOrCodeButNotWhenAlreadyChecked)
{
    int yesClicks = 0, noClicks = 0;
    yes->OnClick = [&](TObject *) { ++yesClicks; };
    no->OnClick = [&](TObject *) { ++noClicks; };

    QTest::mouseClick(yes, Qt::LeftButton); // already checked
    EXPECT_EQ(yesClicks, 0);
    QTest::mouseClick(no, Qt::LeftButton);
    EXPECT_EQ(noClicks, 1);
    EXPECT_FALSE(yes->Checked());
    // Checking by code counts as a click. The total of exactly 1 also shows that `yes` ran no
    // click when the click on `no` unchecked it.
    yes->SetChecked(true); // by code
    EXPECT_EQ(yesClicks, 1);
    EXPECT_FALSE(no->Checked());
}

TEST_F(ControlsTest, RadioCanBeUncheckedByCodeLeavingNoneChecked)
{
    // Qt refuses to uncheck the checked button of an exclusive group through setChecked(false), so
    // SetChecked needs more than a plain call to it.
    yes->SetChecked(false);
    EXPECT_FALSE(yes->Checked());
    EXPECT_FALSE(no->Checked());
}

TEST_F(ControlsTest, ChangeRunsOnEveryTextChangeIncludingByCode)
{
    QStringList seen;
    // The handler reads the control itself, so the list also proves that the new text is in place
    // when the event runs.
    first->OnChange = [&](TObject *) { seen << first->Text(); };
    first->SetText(u"A"_s);
    QTest::keyClicks(first, u"bc"_s);
    EXPECT_EQ(seen, (QStringList{u"A"_s, u"Ab"_s, u"Abc"_s}));
}

TEST_F(ControlsTest, KeyPressMayReplaceOrDropTheCharacter)
{
    // The key comes by reference: a null QChar drops the character and another value replaces it.
    // From "a-x" the dash goes and x turns into y, which leaves "ay".
    first->OnKeyPress = [](TObject *, QChar &key) {
        if (key == u'-')
            key = QChar();
        else if (key == u'x')
            key = u'y';
    };
    QTest::keyClicks(first, u"a-x"_s);
    EXPECT_EQ(first->Text(), u"ay"_s);
}

// `how` is the way the text gets in, `masked` picks a TMaskEdit instead of the plain edit, and
// `landed` is the text expected afterwards, in UTF-8.
struct BulkCase
{
    const char *name;
    bool masked;
    Insertion how;
    const char *landed;
};

void PrintTo(const BulkCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the form and its focus handling from ControlsTest and adds the parameter through
// WithParamInterface, since that fixture has no parameter of its own.
class BulkInsertion : public ControlsTest, public ::testing::WithParamInterface<BulkCase>
{
};

// A handler that drops '-' and '*' and keeps everything else, control characters included: the
// paste keys then paste, and every way in lets only the kept characters through.
TEST_P(BulkInsertion, GoesThroughKeyPressOneCharacterAtATime)
{
    const BulkCase &c = GetParam();
    TEdit *edit = first;
    if (c.masked) {
        auto *masked = make<TMaskEdit>(&form, u"masked"_s, 200);
        // Six positions leave room for the four inserted characters, so a missing one was dropped
        // by the handler and not by the mask.
        masked->SetEditMask(u"cccccc;0;_"_s);
        // A child added to a window already on screen stays hidden until it is shown.
        masked->show();
        edit = masked;
    }
    QStringList seen;
    edit->OnKeyPress = [&](TObject *, QChar &key) {
        // Recorded before the key is changed, so the dropped characters appear in the list too.
        seen << QString(key);
        if (key == u'-' || key == u'*')
            key = QChar();
    };
    ASSERT_TRUE(insertText(edit, c.how, u"a-*b"_s));
    EXPECT_EQ(edit->Text(), QString::fromUtf8(c.landed));
    // Ctrl+V first sends its own control character through the handler, which makes five entries.
    // Only the last four belong to the pasted text.
    EXPECT_EQ(seen.mid(seen.size() - 4), (QStringList{u"a"_s, u"-"_s, u"*"_s, u"b"_s}))
        << "each pasted character, after the paste key's own";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BulkInsertion,
    ::testing::Values(BulkCase{"PlainCtrlV", false, Insertion::CtrlV, "ab"},
                      BulkCase{"PlainShiftInsert", false, Insertion::ShiftInsert, "ab"},
                      BulkCase{"PlainContextMenu", false, Insertion::ContextMenu, "ab"},
                      BulkCase{"PlainDrop", false, Insertion::Drop, "ab"},
                      BulkCase{"PlainInputMethod", false, Insertion::InputMethod, "ab"},
                      BulkCase{"MaskedCtrlV", true, Insertion::CtrlV, "ab"},
                      BulkCase{"MaskedContextMenu", true, Insertion::ContextMenu, "ab"},
                      BulkCase{"MaskedInputMethod", true, Insertion::InputMethod, "ab"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ControlsTest, CtrlLetterReachesKeyPressAsItsControlCharacter)
{
    QList<int> seen;
    first->OnKeyPress = [&](TObject *, QChar &key) {
        seen << key.unicode();
        if (key.unicode() < 32)
            key = QChar();
    };
    first->SetText(u"xy"_s);
    // Puts something on the clipboard, so that a paste which slipped through would change the
    // text.
    QApplication::clipboard()->setText(u"z"_s);
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
    // A control character is the letter's place in the alphabet: A is 1, and V is 22, or 0x16.
    EXPECT_EQ(seen, (QList<int>{0x01, 0x16}));
    EXPECT_EQ(first->Text(), u"xy"_s) << "a dropped Ctrl+V pastes nothing";
    EXPECT_FALSE(first->hasSelectedText()) << "a dropped Ctrl+A selects nothing";

    first->OnKeyPress = nullptr;
    QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(first->Text(), u"xyz"_s) << "without a handler the paste keys paste as ever";
}

TEST_F(ControlsTest, UpperCaseEditShowsTypedLettersInUpperCase)
{
    first->SetCharCase(ecUpperCase);
    // Five keys are typed and the limit keeps four. The digit counts towards it and has no case to
    // change.
    first->SetMaxLength(4);
    QTest::keyClicks(first, u"ab1cd"_s);
    EXPECT_EQ(first->Text(), u"AB1C"_s);
}

TEST_F(ControlsTest, ExitRunsWhenFocusMovesToAnotherControlOfTheSameForm)
{
    int exits = 0;
    first->OnExit = [&](TObject *) { ++exits; };
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(exits, 1);
}

TEST_F(ControlsTest, ExitDoesNotRunWhenTheWindowLosesActivation)
{
    int exits = 0;
    first->OnExit = [&](TObject *) { ++exits; };
    QWidget other;
    other.show();
    // The edit loses Qt's keyboard focus here and regains it when the form comes back. Neither may
    // count as an exit, because the form's own focused control has not changed.
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(first->Focused());
}

TEST_F(ControlsTest, ExitHandlerThatRefocusesCancelsTheMoveAndEnterOfTheTarget)
{
    int secondEnters = 0, secondExits = 0;
    second->OnEnter = [&](TObject *) { ++secondEnters; };
    second->OnExit = [&](TObject *) { ++secondExits; };
    // Runs while the focus is on its way to `second`. It takes the focus back and then leaves with
    // EAbort, which shows no message; `second` must see neither an enter nor an exit from the move
    // that was undone.
    first->OnExit = [&](TObject *) {
        first->SetFocus();
        throw EAbort();
    };
    second->SetFocus();
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(secondEnters, 0);
    EXPECT_EQ(secondExits, 0);
}

TEST_F(ControlsTest, FailingExitKeepsTheFocusAndShowsTheError)
{
    MessageRecorder recorder;
    // Here the handler does not call SetFocus. The exception alone must bring the focus back.
    first->OnExit = [](TObject *) { throw Exception(u"inválido"_s); };
    second->SetFocus();
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(recorder.lastText(), u"inválido"_s);
}

TEST_F(ControlsTest, BoxEnterRunsWhenFocusMovesIntoTheBoxAndChildExitBeforeIt)
{
    QStringList order;
    first->OnExit = [&](TObject *) { order << u"first.exit"_s; };
    box->OnEnter = [&](TObject *) { order << u"box.enter"_s; };
    yes->OnEnter = [&](TObject *) { order << u"yes.enter"_s; };
    box->OnExit = [&](TObject *) { order << u"box.exit"_s; };
    yes->SetFocus();
    // `no` has no handlers, so this step would show in the list only through a wrong box event.
    // The last move leaves the box and adds box.exit.
    no->SetFocus(); // within the box: no box events
    second->SetFocus();
    EXPECT_EQ(order, (QStringList{u"first.exit"_s, u"box.enter"_s, u"yes.enter"_s, u"box.exit"_s}));
}

TEST_F(ControlsTest, DisabledBoxKeepsItsChildrensOwnFlags)
{
    // Enabled is the control's own flag, while EffectiveEnabled also counts the box around it.
    // `no` is switched off by itself first, so enabling the box again must bring back `yes` and
    // leave `no` disabled.
    no->SetEnabled(false);
    box->SetEnabled(false);
    EXPECT_FALSE(box->Enabled());
    EXPECT_TRUE(yes->Enabled());
    EXPECT_FALSE(yes->EffectiveEnabled());
    EXPECT_FALSE(no->Enabled());
    box->SetEnabled(true);
    EXPECT_TRUE(yes->EffectiveEnabled());
    EXPECT_FALSE(no->EffectiveEnabled());
}

TEST_F(ControlsTest, TabEntersARadioBoxAtItsCheckedButton)
{
    // `yes` was created first and would come first in the tab order, so the focus can reach `no`
    // only by following the check.
    no->SetChecked(true);
    second->SetFocus();
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(no->hasFocus());
}

TEST_F(ControlsTest, SpeedButtonClickLeavesTheFocusedFieldFocused)
{
    second->SetFocus();
    bool focusedDuringClick = false;
    // Read inside the handler: a button that took the focus and gave it back afterwards would pass
    // the last check but fail this one.
    button->OnClick = [&](TObject *) { focusedDuringClick = second->Focused(); };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(focusedDuringClick);
    EXPECT_TRUE(second->Focused());
}

TEST_F(ControlsTest, FocusedFollowsTheFormEvenWhileItIsInactive)
{
    second->SetFocus();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Qt's hasFocus is false in an inactive window, so Focused has to answer from what the form
    // remembers as its focused control.
    EXPECT_TRUE(second->Focused());
    EXPECT_FALSE(first->Focused());
}

TEST(MdiExit, SwitchingMdiChildrenRunsNoExit)
{
    TMainForm main;
    main.resize(800, 600);
    // The forms go to the MDI area, which owns them through their subwindows, so the test deletes
    // neither.
    auto *a = new TForm;
    auto *b = new TForm;
    auto *editA = new TEdit(a);
    auto *editA2 = new TEdit(a);
    editA2->move(0, 30);
    auto *editB = new TEdit(b);
    int exits = 0;
    editA->OnExit = [&](TObject *) { ++exits; };
    QMdiSubWindow *subA = main.mdiArea()->addSubWindow(a);
    QMdiSubWindow *subB = main.mdiArea()->addSubWindow(b);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.mdiArea()->setActiveSubWindow(subA);
    editA->setFocus();
    main.mdiArea()->setActiveSubWindow(subB);
    editB->setFocus();
    // Switching there and back has moved the keyboard focus between two forms, but inside the
    // first form editA was never left for another control.
    main.mdiArea()->setActiveSubWindow(subA);
    EXPECT_EQ(exits, 0);
    editA->setFocus();
    // A move within one form does count, which also proves that the handler was connected while
    // the count stayed at 0.
    editA2->setFocus();
    EXPECT_EQ(exits, 1);
}
