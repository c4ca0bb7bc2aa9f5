// The application object: two-phase creation, the default exception handler, the screen cursor.
#include "support/MessageRecorder.h"

#include <vcl/EventBinding.h>
#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>
#include <vcl/TForm.h>
#include <vcl/TMainForm.h>

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Exercises form creation, the reporting of exceptions that leave an event handler, and the screen
// cursor. ProbeForm counts its construction, create handler and destruction in a log reached
// through a file-level pointer, which the fixture sets before a test and clears after it.
// CreateForm must therefore run within an ApplicationTest. The exception cases throw from inside
// fireEvent and read what a MessageRecorder caught.
struct CreationLog
{
    int constructed = 0;
    int created = 0;
    int destroyed = 0;
    bool builtWhenCreated = false;
};
// CreateForm builds the form itself and is given no log to pass on, hence this pointer. The
// constructor and the destructor of ProbeForm both dereference it, so a form must not outlive the
// test that made it.
CreationLog *creationLog = nullptr;
bool failCreate = false;

class ProbeForm : public TForm
{
public:
    explicit ProbeForm(QWidget *parent) : TForm(parent)
    {
        ++creationLog->constructed;
        child = new QWidget(this);
        child->setObjectName(u"child"_s);
        // The constructor installs the handler without running it; `created` rises only when the
        // event is fired, after the child exists.
        OnCreate = [this](TObject *sender) { FormCreate(sender); };
    }
    ~ProbeForm() override { ++creationLog->destroyed; }
    virtual void FormCreate(TObject *)
    {
        ++creationLog->created;
        creationLog->builtWhenCreated = findChild<QWidget *>(u"child"_s) != nullptr;
        // The throw comes after the counting, so a failed creation still shows in the log that the
        // handler ran.
        if (failCreate)
            throw Exception(u"falha ao criar"_s);
    }
    QWidget *child;
};

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        creationLog = &log;
        failCreate = false;
    }
    void TearDown() override { creationLog = nullptr; }
    CreationLog log;
};

} // namespace

TEST_F(ApplicationTest, CreateFormBuildsTheDefinitionBeforeTheCreateHandler)
{
    QPointer<ProbeForm> form;
    Application()->CreateForm(form);
    ASSERT_TRUE(form);
    EXPECT_EQ(log.constructed, 1);
    EXPECT_EQ(log.created, 1);
    EXPECT_TRUE(log.builtWhenCreated);
    // Deleted here, while creationLog is still set, because the destructor writes to it.
    delete form.data();
    EXPECT_TRUE(form.isNull());
}

TEST_F(ApplicationTest, ThrowingCreateHandlerLeavesNoHalfMadeForm)
{
    failCreate = true;
    QPointer<ProbeForm> form;
    // The exception has to reach the caller, and the form that was already constructed has to be
    // destroyed once on the way out, leaving the caller's pointer null.
    EXPECT_THROW(Application()->CreateForm(form), Exception);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_FALSE(Application()->forms().contains(nullptr));
}

TEST_F(ApplicationTest, MdiChildOpensInTheMainFormAndActivates)
{
    TMainForm main;
    // The main form lives on this test's stack, so the last line takes the registration back
    // before it goes out of scope.
    Application()->SetMainForm(&main);
    main.show();
    int activations = 0;
    QPointer<ProbeForm> form;
    Application()->CreateForm(form);
    // The style is chosen before Show, which is expected to place the form in a subwindow of the
    // main form.
    form->SetFormStyle(fsMDIChild);
    form->OnActivate = [&](TObject *) { ++activations; };
    form->Show();
    ASSERT_NE(form->mdiSubWindow(), nullptr);
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), form->mdiSubWindow());
    EXPECT_GE(activations, 1);
    // A QMdiSubWindow is the parent of the widget it holds, so this deletes the form too.
    delete form->mdiSubWindow();
    Application()->SetMainForm(nullptr);
}

struct HandlerCase
{
    const char *name;
    std::function<void()> raise;
    bool shown;
    QString text;
};

void PrintTo(const HandlerCase &c, std::ostream *os)
{
    *os << c.name;
}

class DefaultHandlerTest : public ::testing::TestWithParam<HandlerCase>
{
};

TEST_P(DefaultHandlerTest, SilentForAbortShownOtherwise)
{
    MessageRecorder recorder;
    const HandlerCase &c = GetParam();
    TNotifyEvent handler = [&](TObject *) { c.raise(); };
    // False reports that the handler failed, and it is expected for Abort as well, though Abort
    // shows no message.
    EXPECT_FALSE(fireEvent(handler, nullptr)); // never throws out of the event
    // Stops the test on a wrong count, since messages[0] is read below.
    ASSERT_EQ(recorder.messages.size(), c.shown ? 1u : 0u);
    if (c.shown) {
        EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
        EXPECT_EQ(recorder.messages[0].text, c.text);
    }
}

// The thrown 42 has no text to take, so a fixed message stands in for it.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, DefaultHandlerTest,
    ::testing::Values(
        HandlerCase{"Abort", [] { Abort(); }, false, {}},
        HandlerCase{"VclException", [] { throw EDatabaseError(u"Conexão recusada"_s); }, true,
                    u"Conexão recusada"_s},
        HandlerCase{"StdException", [] { throw std::runtime_error("disk full"); }, true,
                    u"disk full"_s},
        HandlerCase{"Unknown", [] { throw 42; }, true, u"Erro desconhecido."_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenCursor, HourglassOverridesUntilDefault)
{
    Screen().SetCursor(crHourGlass);
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Going back to the default must leave that stack empty,
    // or later tests would inherit the hourglass.
    Screen().SetCursor(crDefault);
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
