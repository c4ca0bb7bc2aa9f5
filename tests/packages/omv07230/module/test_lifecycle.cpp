// The screen's lifecycle in the real package, opened through the loader in a main form: the
// per-branch mode applied on every activation (switching between MDI children), and the product
// masks set once per screen.
#include "PackageFixture.h"

#include <vcl/TControl.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>

using namespace Qt::StringLiterals;

namespace {

struct BranchModeCase
{
    const char *name;
    bool perBranch;
};

// GoogleTest finds this by argument type and prints the case name in failure messages.
void PrintTo(const BranchModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class BranchMode : public PackageFixture, public ::testing::WithParamInterface<BranchModeCase>
{
protected:
    // The fixture's SetUp calls this while writing the settings file, before the test body runs,
    // so the mode is in place when the package loads.
    bool perBranch() const override { return GetParam().perBranch; }

    // With the mode on the three controls are disabled and tagged 99; with it off they are enabled
    // and tagged 0.
    void expectBranchControls(const char *when)
    {
        const bool on = GetParam().perBranch;
        for (const char *name : {"lblFilial", "edtCdFilial", "btnFilial"}) {
            // The lookup goes by QWidget because the three controls need not share a more specific
            // class; the cast then reaches Enabled and Tag. A missing control stays null through
            // the cast and stops at the assertion.
            auto *c = dynamic_cast<TControl *>(control<QWidget>(name));
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->Enabled(), !on) << name << " " << when;
            EXPECT_EQ(c->Tag(), on ? 99 : 0) << name << " " << when;
        }
    }

    // Focus on a descendant counts too, so a group box such as grbMudancaSit matches when a
    // control inside it has the focus.
    static bool focusIn(const char *name)
    {
        const QWidget *focused = QApplication::focusWidget();
        const QWidget *target = control<QWidget>(name);
        return focused && target && (focused == target || target->isAncestorOf(focused));
    }
};

} // namespace

TEST_P(BranchMode, EveryActivationAppliesTheModeToTheBranchControls)
{
    const bool on = GetParam().perBranch;
    openScreen();
    auto *code = control<TEdit>("edtCdFilial");
    auto *name = control<TEdit>("edtNmFilial");
    ASSERT_TRUE(code && name);
    expectBranchControls("after the first activation");
    EXPECT_EQ(code->Text(), u"0001"_s);
    EXPECT_EQ(name->Text(), u"MATRIZ SÃO PAULO"_s);
    if (on)
        EXPECT_TRUE(focusIn("grbMudancaSit")) << "per-branch mode moves the focus to the movement";
    else
        EXPECT_TRUE(focusIn("edtCdFilial")) << "the screen's active control keeps the focus";

    // The user works on; meanwhile the environment's current branch changes.
    if (on) {
        // Moves the focus out of grbMudancaSit, so that finding it there later proves the second
        // activation moved it back.
        control<TMaskEdit>("medProdIni")->SetFocus();
        ASSERT_TRUE(focusIn("medProdIni"));
    } else {
        // With the text selected, the typed digits replace 0001 instead of being added to it.
        code->selectAll();
        QTest::keyClicks(code, u"0002"_s);
        ASSERT_EQ(code->Text(), u"0002"_s);
    }
    // 0003 differs from both the first branch 0001 and the typed 0002, so the text after the
    // switch tells whether it was refilled or kept.
    Environment::current().setValue(Environment::BranchKey, u"0003"_s);
    Environment::current().setValue(Environment::BranchNameKey, u"FILIAL TRÊS"_s);

    switchAwayAndBack();
    expectBranchControls("after switching back");
    if (on) {
        EXPECT_EQ(code->Text(), u"0003"_s) << "refilled from the environment on every activation";
        EXPECT_EQ(name->Text(), u"FILIAL TRÊS"_s);
        EXPECT_TRUE(focusIn("grbMudancaSit")) << "also when the user had moved it elsewhere";
    } else {
        EXPECT_EQ(code->Text(), u"0002"_s) << "the typed branch survives the switch";
        EXPECT_TRUE(focusIn("edtCdFilial"));
    }
    EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, BranchMode,
                         ::testing::Values(BranchModeCase{"PerBranchOff", false},
                                           BranchModeCase{"PerBranchOn", true}),
                         [](const ::testing::TestParamInfo<BranchModeCase> &info) {
                             return std::string(info.param.name);
                         });

using Lifecycle = PackageFixture;

// The picture is changed while a screen is open. The open screen has to keep the old mask through
// a new activation, and only a newly created one takes the new mask.
TEST_F(Lifecycle, TheProductMasksAreSetOncePerScreen)
{
    openScreen();
    EXPECT_EQ(control<TMaskEdit>("medProdIni")->EditMask(), u"9.99.999;0;_"_s);
    EXPECT_EQ(control<TMaskEdit>("medProdFinal")->EditMask(), u"9.99.999;0;_"_s);

    Environment::current().setValue(Environment::ProductPictureKey, u"99.999.9999;0;_"_s);
    switchAwayAndBack();
    EXPECT_EQ(control<TMaskEdit>("medProdIni")->EditMask(), u"9.99.999;0;_"_s)
        << "a later activation leaves the masks alone";
    EXPECT_EQ(control<TMaskEdit>("medProdFinal")->EditMask(), u"9.99.999;0;_"_s);

    // The close has to destroy the screen; otherwise IniProc would bring back the existing one
    // with its old masks.
    closeScreen();
    openScreen();
    EXPECT_EQ(control<TMaskEdit>("medProdIni")->EditMask(), u"99.999.9999;0;_"_s)
        << "a screen created later takes the new picture";
    EXPECT_EQ(control<TMaskEdit>("medProdFinal")->EditMask(), u"99.999.9999;0;_"_s);
}
