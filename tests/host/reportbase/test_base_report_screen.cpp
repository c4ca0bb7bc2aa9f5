// The base report screen: its inherited parts, buttons that leave the focus where it was, the
// bindings that reach a derived screen's overrides, the interim report actions, and the close
// that destroys the screen.
#include "support/MessageRecorder.h"

#include <components/TMessages.h>
#include <reportbase/ReportActions.h>
#include <reportbase/TfrmDadosBkgRel.h>
#include <reports/ReportQueryParameters.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/TBevel.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TComboBox.h>
#include <vcl/TEdit.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMainForm.h>
#include <vcl/TPanel.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSaveDialog.h>
#include <vcl/TSpeedButton.h>
#include <vcl/TStringList.h>

#include <QAction>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What a derived screen's overrides saw.
struct OverrideLog
{
    // Names go in as each override runs. Most overrides call the base first, so their name follows
    // the base work, while sbtPrintClick logs itself before it.
    std::vector<QString> calls;
    TObject *createSender = nullptr;
    TObject *printSender = nullptr;
    bool partsReadyAtCreate = false;
    // Zero is also the starting value, so this proves nothing unless printSender shows that the
    // override ran.
    size_t messagesBeforeBasePrint = 0;
    // Starts as caNone, so a later caFree can only have been written by FormClose.
    TCloseAction closeAction = caNone;
    // Set on the statement after the base load, so it stays false when the base call does not
    // return normally.
    bool readAfterBaseLoad = false;
};

// A report screen as a package writes one: overrides that call the base first or last.
class ProbeReportScreen : public TfrmDadosBkgRel
{
public:
    // The base constructor has already built grbDadosRel, so the edit can be parented to it here.
    // Its top at 50 lies below the 47 where filters may start.
    explicit ProbeReportScreen(QWidget *parent) : TfrmDadosBkgRel(parent)
    {
        filter = new TEdit(grbDadosRel);
        filter->setObjectName(u"edtFiltro"_s);
        filter->SetBounds(8, 50, 100, 21);
    }
    // Writes through the static pointer, so that pointer must be set and its target alive whenever
    // a probe screen dies.
    ~ProbeReportScreen() override { *destroyed = true; }

    void FormCreate(TObject *sender) override
    {
        TfrmDadosBkgRel::FormCreate(sender);
        log->calls.push_back(u"FormCreate"_s);
        log->createSender = sender;
        // The first two operands are parts of the base; the lookup by name adds one built by the
        // derived constructor. All three must exist for the flag to be true.
        log->partsReadyAtCreate = cbbReportNames && rpddPadrao && findChild<TEdit *>(u"edtFiltro"_s);
    }
    void FormActivate(TObject *sender) override
    {
        TfrmDadosBkgRel::FormActivate(sender);
        log->calls.push_back(u"FormActivate"_s);
    }
    // The base runs first because action is passed by reference: what is logged is the value the
    // base leaves in it.
    void FormClose(TObject *sender, TCloseAction &action) override
    {
        TfrmDadosBkgRel::FormClose(sender, action);
        log->calls.push_back(u"FormClose"_s);
        log->closeAction = action;
    }
    // Sender and message count are taken before the base call. Taken after it, the count would
    // include the base action's own message.
    void sbtPrintClick(TObject *sender) override
    {
        log->calls.push_back(u"sbtPrintClick"_s);
        log->printSender = sender;
        log->messagesBeforeBasePrint = recorder->messages.size();
        TfrmDadosBkgRel::sbtPrintClick(sender);
    }
    void sbtLoadOpcClick(TObject *sender) override
    {
        TfrmDadosBkgRel::sbtLoadOpcClick(sender);
        log->readAfterBaseLoad = true;
    }

    TEdit *filter;
    // Set before CreateForm: the constructor is called by the application object.
    static inline OverrideLog *log = nullptr;
    // Static members are shared by every probe screen in the program, so the fixture sets them for
    // each test and clears them afterwards.
    static inline MessageRecorder *recorder = nullptr;
    static inline bool *destroyed = nullptr;
};

// Qt holds deleteLater requests as DeferredDelete events until control returns to an event loop. A
// test body has no such return, so they are delivered here by hand, for all receivers.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A screen created as the host creates it, shown and active, with the focus in its filter edit.
template<class Screen>
class ScreenFixture : public ::testing::Test
{
protected:
    // The probe's pointers are set before CreateForm because FormCreate and the destructor
    // dereference them without a check. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ProbeReportScreen::log = &log;
        ProbeReportScreen::recorder = &recorder;
        ProbeReportScreen::destroyed = &destroyed;
        Application()->CreateForm(screen);
        ASSERT_TRUE(screen);
        // A widget has the keyboard focus only while its window is active, so the focus checks
        // depend on this wait.
        QApplication::setActiveWindow(screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    // The screen goes first, while the flag and log its destructor and handlers write to are still
    // reachable. If the test already closed it, the QPointer is null and the delete does nothing.
    void TearDown() override
    {
        delete screen.data();
        processDeferredDeletes();
        ProbeReportScreen::log = nullptr;
        ProbeReportScreen::recorder = nullptr;
        ProbeReportScreen::destroyed = nullptr;
    }

    MessageRecorder recorder;
    OverrideLog log;
    bool destroyed = false;
    // Does not own the screen. It turns null when the screen is destroyed, which is how the
    // closing test observes the deletion.
    QPointer<Screen> screen;
};

using BaseScreenTest = ScreenFixture<TfrmDadosBkgRel>;
using DerivedScreenTest = ScreenFixture<ProbeReportScreen>;

} // namespace

// Each row pairs a member pointer with the object name and parent it must have. The lookup by name
// must return that same object, so a second part under the same name found first would fail too.
TEST_F(BaseScreenTest, InheritedPartsExistUnderTheirNamesAndParents)
{
    const TfrmDadosBkgRel &s = *screen;
    const struct
    {
        QObject *member;
        QString name;
        QObject *parent;
    } parts[] = {
        {s.lblCodTela, u"lblCodTela"_s, screen},
        {s.panMenu, u"panMenu"_s, screen},
        {s.lblCodRel, u"lblCodRel"_s, s.panMenu},
        {s.sbtPrint, u"sbtPrint"_s, s.panMenu},
        {s.sbtPreview, u"sbtPreview"_s, s.panMenu},
        {s.sbtSalvarComo, u"sbtSalvarComo"_s, s.panMenu},
        {s.sbtReportEdit, u"sbtReportEdit"_s, s.panMenu},
        {s.sbtSaveOpc, u"sbtSaveOpc"_s, s.panMenu},
        {s.sbtLoadOpc, u"sbtLoadOpc"_s, s.panMenu},
        {s.grbDadosRel, u"grbDadosRel"_s, screen},
        {s.panRelat, u"panRelat"_s, s.grbDadosRel},
        {s.lblRelat, u"lblRelat"_s, s.panRelat},
        {s.cbbReportNames, u"cbbReportNames"_s, s.panRelat},
        {s.bvlSeparator, u"bvlSeparator"_s, s.grbDadosRel},
        {s.msgPadrao, u"msgPadrao"_s, screen},
        {s.rpddPadrao, u"rpddPadrao"_s, screen},
        {s.svdSaveReport, u"svdSaveReport"_s, screen},
        {s.ppmSalvarRelatorio, u"ppmSalvarRelatorio"_s, screen},
        {s.cdsConfigThreads, u"cdsConfigThreads"_s, screen},
    };
    for (const auto &part : parts) {
        SCOPED_TRACE(part.name.toStdString());
        // Stops at a null member, since the next lines dereference it.
        ASSERT_NE(part.member, nullptr);
        EXPECT_EQ(part.member->objectName(), part.name);
        EXPECT_EQ(part.member->parent(), part.parent);
        EXPECT_EQ(screen->findChild<QObject *>(part.name), part.member);
    }

    EXPECT_EQ(s.FormStyle(), fsMDIChild);
    EXPECT_EQ(s.BorderStyle(), bsSingle);
    // The report choice sits above the separator, which sits above where filters start (47).
    EXPECT_LE(s.panRelat->geometry().bottom(), s.bvlSeparator->y());
    // QRect's bottom() is the last row inside the rectangle, so the separator may reach row 46 at
    // most. Both positions are relative to grbDadosRel, the shared parent.
    EXPECT_LT(s.bvlSeparator->geometry().bottom(), 47);
    EXPECT_EQ(s.grbDadosRel->y(), s.panMenu->height());

    // The keys the base's own dialogs read.
    EXPECT_EQ(s.msgPadrao->Msg(u"NovoCaption"_s), u"Título do relatório"_s);
    EXPECT_EQ(s.msgPadrao->Msg(u"NovoPrompt"_s), u"Informe o título do relatório:"_s);
    EXPECT_TRUE(s.msgPadrao->Msg(u"Arq_Rel_Err"_s).startsWith(u"O arquivo contendo"_s));

    QStringList formats;
    for (const QAction *action : s.ppmSalvarRelatorio->actions())
        formats << action->text();
    EXPECT_EQ(formats, (QStringList{u"PDF"_s, u"Planilha (XLSX)"_s, u"CSV"_s, u"HTML"_s}));
    // Only the counts are compared: four menu entries need four filters in the save dialog.
    EXPECT_EQ(TSaveDialog::qtNameFilters(s.svdSaveReport->Filter()).size(), formats.size());
}

TEST_F(BaseScreenTest, ButtonsShowEnabledAndDisabledGlyphs)
{
    for (TSpeedButton *button : {screen->sbtPrint, screen->sbtPreview, screen->sbtSalvarComo,
                                 screen->sbtReportEdit, screen->sbtSaveOpc, screen->sbtLoadOpc}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->NumGlyphs(), 2);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->ShowHint());
        EXPECT_FALSE(button->Hint().isEmpty());
    }
}

namespace {

struct ActionCase
{
    const char *label;
    // A pointer to member, because the cases are built before any screen exists. The test resolves
    // it against its own screen with s.*c.button.
    TSpeedButton *TfrmDadosBkgRel::*button;
    QString message; // the beginning of the one message shown
    TMsgKind kind = TMsgKind::Information;
};

// GoogleTest finds this by argument type and prints the label for a failing case instead of the
// bytes of the struct.
void PrintTo(const ActionCase &c, std::ostream *os)
{
    *os << c.label;
}

// ScreenFixture already derives from Test, so only the parameter interface is added. The probe
// screen is used for its filter edit, which the base screen lacks.
class BaseActionTest : public ScreenFixture<ProbeReportScreen>,
                       public ::testing::WithParamInterface<ActionCase>
{
};

} // namespace

// Each report button, pressed while a filter has the focus: the filter keeps it, and the base
// action answers once: that it is not available yet, that a new report needs a title (report
// edit, with none chosen), or (print, preview and save-as, with no
// definitions stored) that the chosen report's file is not there.
TEST_P(BaseActionTest, ClickKeepsTheFocusAndAnswersOnce)
{
    const ActionCase &c = GetParam();
    ProbeReportScreen &s = *screen;
    s.filter->SetFocus();
    ASSERT_TRUE(s.filter->hasFocus());

    bool focusedDuringClick = false;
    recorder.clear();
    // Report edit with no report chosen asks the new report's title: recorded, then cancelled.
    s.reportActions()->askTitle = [this](const QString &, const QString &prompt) {
        // The prompt is recorded as a message so that report edit meets the same one-message check
        // as the other buttons. The empty optional stands for a cancelled dialog.
        recorder.messages.push_back({TMsgKind::Information, prompt, QString()});
        return std::optional<QString>();
    };
    TSpeedButton *button = s.*c.button;
    // The bound handler is kept and called from a wrapper that samples the focus first. The
    // wrapper captures locals by reference, so the button must not be pressed after this test body
    // ends.
    auto overridden = button->OnClick;
    button->OnClick = [&](TObject *sender) {
        focusedDuringClick = s.filter->Focused();
        overridden(sender);
    };
    QTest::mouseClick(button, Qt::LeftButton);

    // Still false if the wrapper never ran, so this also proves that the click reached the
    // handler.
    EXPECT_TRUE(focusedDuringClick);
    EXPECT_TRUE(s.filter->hasFocus());
    // Exactly one is required before element 0 is read below.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, c.kind);
    EXPECT_TRUE(recorder.messages[0].text.startsWith(c.message))
        << recorder.messages[0].text.toStdString();
}

// The label becomes the end of the test name, as in
// Buttons/BaseActionTest.ClickKeepsTheFocusAndAnswersOnce/print, so it must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, BaseActionTest,
    ::testing::Values(
        ActionCase{"print", &TfrmDadosBkgRel::sbtPrint,
                   u"O arquivo contendo a definição do relatório de código"_s, TMsgKind::Error},
        ActionCase{"preview", &TfrmDadosBkgRel::sbtPreview,
                   u"O arquivo contendo a definição do relatório de código"_s, TMsgKind::Error},
        ActionCase{"saveAs", &TfrmDadosBkgRel::sbtSalvarComo,
                   u"O arquivo contendo a definição do relatório de código"_s, TMsgKind::Error},
        ActionCase{"reportEdit", &TfrmDadosBkgRel::sbtReportEdit,
                   u"Informe o título do relatório:"_s}),
    [](const ::testing::TestParamInfo<ActionCase> &info) { return std::string(info.param.label); });

// Creation and activation were logged during SetUp. FormCreate must come first, while FormActivate
// need only appear somewhere in the list.
TEST_F(DerivedScreenTest, BindingsReachTheOverrides)
{
    EXPECT_EQ(log.createSender, screen.data());
    EXPECT_TRUE(log.partsReadyAtCreate) << "FormCreate must run after the whole definition";
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.front(), u"FormCreate"_s);
    EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), u"FormActivate"_s), log.calls.end());

    // Drops anything recorded while the screen opened. The counts of 0 on entry and 1 at the end
    // then place the message after the override began.
    recorder.clear();
    QTest::mouseClick(screen->sbtPrint, Qt::LeftButton);
    EXPECT_EQ(log.printSender, screen->sbtPrint);
    EXPECT_EQ(log.messagesBeforeBasePrint, 0u) << "the override runs before the base action";
    EXPECT_EQ(recorder.messages.size(), 1u);
}

// The options are given a value before the load, so the last check can tell that a load which
// restores nothing leaves ",C1," in place.
TEST_F(DerivedScreenTest, UnrestoredOptionsStopTheLoadOverride)
{
    QTemporaryDir dir;
    screen->SetOptionsFile(dir.filePath(u"nenhum.opc"_s)); // no saved sets
    screen->Opcoes().SetValues(u"stCliente"_s, u",C1,"_s);
    recorder.clear();
    QTest::mouseClick(screen->sbtLoadOpc, Qt::LeftButton);
    EXPECT_FALSE(log.readAfterBaseLoad);
    EXPECT_EQ(recorder.messages.size(), 1u) << "the abort itself shows nothing";
    EXPECT_EQ(screen->Opcoes().Values(u"stCliente"_s), u",C1,"_s);
}

TEST_F(DerivedScreenTest, ClosingDestroysTheScreen)
{
    QTest::mouseClick(screen->sbtFechar, Qt::LeftButton);
    EXPECT_EQ(log.closeAction, caFree);
    // The deletion is deferred, so both checks below hold only once the pending events are
    // delivered.
    processDeferredDeletes();
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(destroyed);
}

// Uses no fixture, because the main form has to be set before CreateForm for the screen to open
// inside an MDI frame.
TEST(BaseScreenInMainForm, CloseFreesTheMdiChildAndItsFrame)
{
    TMainForm main;
    main.resize(900, 600);
    Application()->SetMainForm(&main);
    main.show();
    QPointer<TfrmDadosBkgRel> screen;
    Application()->CreateForm(screen);
    ASSERT_TRUE(screen);
    // Taken while the screen is alive, since the frame is reached through it. The QPointer then
    // shows whether the frame went as well.
    QPointer<QMdiSubWindow> frame = screen->mdiSubWindow();
    ASSERT_TRUE(frame);

    EXPECT_TRUE(screen->Close());
    processDeferredDeletes();
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    // The main form is a local, so the application must let go of it before it is destroyed at the
    // end of the scope.
    Application()->SetMainForm(nullptr);
}

TEST_F(DerivedScreenTest, TheDefaultSummaryDescribesTheGroupsOnlyForAReportThatTookParameters)
{
    auto *group = new TGroupBox(screen->grbDadosRel);
    group->SetCaption(u"Situação"_s);
    group->SetBounds(8, 80, 200, 40);
    auto *open = new TRadioButton(group);
    // The ampersand marks the mnemonic. The expected summary reads "Situação: Aberta", so it must
    // be stripped from the caption.
    open->SetCaption(u"&Aberta"_s);
    open->SetBounds(8, 16, 80, 17);
    open->SetChecked(true);
    // A child added to a parent that is already visible stays hidden until it is shown.
    group->show();

    // The two lists run in parallel: query 0 binds P_X to 1, and entry 0 of receivedByQuery names
    // P_X as received.
    ReportParametersResult took;
    took.queries.append(BoundQuery{u"SELECT 1"_s, {{u"P_X"_s, 1}}});
    took.receivedByQuery.append({u"P_X"_s});
    EXPECT_EQ(screen->DescribeFilters(took), u"Situação: Aberta"_s);

    // Same query with no values and an empty entry in receivedByQuery. The radio button is still
    // checked, so only the missing parameters can change the summary.
    ReportParametersResult none;
    none.queries.append(BoundQuery{u"SELECT 1"_s, {}});
    none.receivedByQuery.append(QStringList());
    EXPECT_EQ(screen->DescribeFilters(none),
              u"Nenhum filtro da tela é aplicado por este relatório."_s);
}
