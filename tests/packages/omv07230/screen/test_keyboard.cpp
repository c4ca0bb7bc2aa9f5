// The screen driven from the keyboard alone: every report button through its shortcut (shown in
// its hint) from inside a field, running the same handlers as a click (the report gate first).
#include "support/MessageRecorder.h"
#include "support/ScreenFixture.h"

#include <reportbase/OptionSetsDialog.h>
#include <vcl/TEdit.h>
#include <vcl/TSpeedButton.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Tests in this class send keys to the branch edit, which has the focus, and read the outcome from
// the recorded messages, the options file or the screen's end.
class Keyboard : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A file in a fresh temporary folder means that no saved options exist at the start, and
        // that the tests leave the default options file alone.
        screen->SetOptionsFile(dir.filePath(u"OMV07230.opc"_s));
        QApplication::setActiveWindow(main.get());
        screen->edtCdFilial->setFocus();
        // Focus can arrive later through the event loop, and a shortcut sent before that would not
        // start from inside the field.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->edtCdFilial->hasFocus(); }));
    }

    QTemporaryDir dir;
    MessageRecorder recorder;
};

// The button is given by its object name, and the expected hint includes the shortcut, so a change
// of key must be made in both places.
struct ShortcutCase
{
    const char *name;
    const char *button;
    QKeySequence keys;
    const char *hint;
};

void PrintTo(const ShortcutCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportShortcuts : public Keyboard, public ::testing::WithParamInterface<ShortcutCase>
{
};

// With no initial product the gate refuses every report action with its message: the shortcut
// went through the override, exactly as a click.
TEST_P(ReportShortcuts, RunTheGateFromInsideAField)
{
    const ShortcutCase &c = GetParam();
    auto *button = screen->findChild<TSpeedButton *>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(s(button->Hint()), c.hint);
    // The keys go to the edit and not to the button, which is used only for its hint.
    QTest::keySequence(screen->edtCdFilial, c.keys);
    // Exactly one message means that the gate ran once and that nothing after it reported
    // anything.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(s(recorder.lastText()), "Produto inicial deve ser informado.");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ReportShortcuts,
    ::testing::Values(
        ShortcutCase{"Imprimir", "sbtPrint", QKeySequence(Qt::CTRL | Qt::Key_P), "Imprimir (Ctrl+P)"},
        ShortcutCase{"Visualizar", "sbtPreview", QKeySequence(Qt::Key_F5), "Visualizar (F5)"},
        ShortcutCase{"SalvarComo", "sbtSalvarComo", QKeySequence(Qt::CTRL | Qt::Key_S),
                     "Salvar como (Ctrl+S)"}),
    [](const ::testing::TestParamInfo<ShortcutCase> &info) { return std::string(info.param.name); });

TEST_F(Keyboard, OptionsAndCloseHaveTheirShortcutsToo)
{
    // This has to come before the save below, because the message depends on there being no saved
    // options yet.
    QTest::keySequence(screen->edtCdFilial, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(s(recorder.lastText()), "Não há opções salvas para esta tela.");

    // The save dialog runs its own event loop inside the keySequence call, so its answer must be
    // scheduled beforehand. Return accepts what the dialog proposes.
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<OptionSetsDialog *>(QApplication::activeModalWidget()))
            QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keySequence(screen->edtCdFilial, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_TRUE(QFile::exists(screen->OptionsFile())) << "the save dialog was answered";

    EXPECT_EQ(s(screen->sbtReportEdit->Hint()), "Editar relatório (Ctrl+E)");
    EXPECT_EQ(s(screen->sbtFechar->Hint()), "Fechar (Ctrl+W)");
    // A QPointer becomes null when its object is destroyed, so the closing can be observed without
    // touching a deleted screen.
    QPointer<TfrmMovPed> open = screen;
    QApplication::setActiveWindow(main.get()); // back from the dialog
    screen->edtCdFilial->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->edtCdFilial->hasFocus(); }));
    QTest::keySequence(screen->edtCdFilial, QKeySequence(Qt::CTRL | Qt::Key_W));

    // The screen may be deleted only when the event loop runs again, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); })) << "Ctrl+W closes the screen";
    // The fixture's pointer would otherwise still refer to the destroyed screen when the test is
    // torn down.
    screen = nullptr;
}

} // namespace
