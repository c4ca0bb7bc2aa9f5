// omv-host over the real screen package, as a scripted session runs it: --open OMV07230 with the
// control dump and the screenshot, then quit; and omv-screenshot.
#include "HostMainForm.h"
#include "HostProcess.h"
#include "HostSession.h"
#include "packages/omv07230/module/TestSettingsFile.h"
#include "support/MessageRecorder.h"

#include <vcl/TApplication.h>
#include <vcl/TForm.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <csignal>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row is one launch of the host. `name` ends up as the suffix of the generated test name, so
// it must be unique in the suite and hold just letters, digits and underscores.
struct OpenCase
{
    const char *name;
    bool perBranch;
    bool offscreenByItself; // no display and no platform set: a fresh machine
};

// gtest finds this by argument-dependent lookup, so it has to sit in the same namespace as
// OpenCase; without it a failing case is printed as raw bytes.
void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpenScreen : public ::testing::TestWithParam<OpenCase>
{
protected:
    // Scans the controls array and returns the first object with that name. A missing name is
    // recorded as a non-fatal failure and yields an empty object, whose fields then read as "",
    // false or 0. An expectation of false could hold by itself there, but the recorded failure
    // still fails the test.
    static QJsonObject control(const QJsonObject &dump, const QString &name)
    {
        for (const QJsonValue &v : dump.value(u"controls"_s).toArray()) {
            if (v.toObject().value(u"name"_s).toString() == name)
                return v.toObject();
        }
        ADD_FAILURE() << "the dump has no control " << name.toStdString();
        return {};
    }
};

} // namespace

TEST_P(OpenScreen, DumpsTheShownScreenAndQuits)
{
    const OpenCase &c = GetParam();
    TestSettingsFile settings(c.perBranch);
    settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()}});
    const QString dumpFile = settings.folder() + u"/out.json"_s;
    const QString shot = settings.folder() + u"/tela.png"_s;

    // --quit-after-open is what makes this run end by itself; both output files go to the settings
    // folder, so the checks below read what this run wrote.
    const HostRun run = HostProcess::run({u"--config"_s, settings.path(), u"--open"_s,
                                          u"OMV07230"_s, u"--dump-controls"_s, dumpFile,
                                          u"--screenshot"_s, shot, u"--quit-after-open"_s},
                                         c.offscreenByItself);
    // A crash is ruled out first because the exit code of a crashed process means nothing. Both
    // checks are fatal, since the files read below depend on a good run.
    ASSERT_FALSE(run.crashed) << run.standardError.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    QFile file(dumpFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // fromJson gives a null document on bad input and object() then gives an empty object, so
    // without the error a broken dump would look like one that lacks its fields.
    QJsonParseError error{};
    const QJsonObject dump = QJsonDocument::fromJson(file.readAll(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(dump.value(u"screen"_s).toObject().value(u"class"_s).toString(), u"TfrmMovPed"_s);

    const QJsonObject code = control(dump, u"edtCdFilial"_s);
    EXPECT_EQ(code.value(u"text"_s).toString(), u"0001"_s);
    // The branch field follows the mode: with perBranch false it is enabled, focused and has tag
    // 0; with perBranch true it is disabled, unfocused and has tag 99. The text is 0001 in both.
    EXPECT_EQ(code.value(u"focused"_s).toBool(), !c.perBranch);
    EXPECT_EQ(code.value(u"enabled"_s).toBool(), !c.perBranch);
    EXPECT_EQ(code.value(u"tag"_s).toInt(), c.perBranch ? 99 : 0);
    EXPECT_TRUE(control(dump, u"rbtLancamento"_s).value(u"checked"_s).toBool());
    // A null and an empty QString compare equal, so this accepts an empty "text" as well as an
    // absent one.
    for (const QString &date : {u"depDe"_s, u"depAte"_s, u"depEntregaDe"_s, u"depEntregaAte"_s})
        EXPECT_EQ(control(dump, date).value(u"text"_s).toString(), QString()) << date.toStdString();
    EXPECT_FALSE(control(dump, u"grbLocalDeEntrega"_s).value(u"enabled"_s).toBool());
    EXPECT_EQ(control(dump, u"medProdIni"_s).value(u"editMask"_s).toString(), u"9.99.999;0;_"_s);

    QStringList tabOrder;
    for (const QJsonValue &v : dump.value(u"tabOrder"_s).toArray())
        tabOrder.append(v.toString());
    // indexOf gives -1 for a missing name. Unchecked, combo + 1 would be 0 and the test below
    // would look at the first entry as if it followed the combo.
    const qsizetype combo = tabOrder.indexOf(u"cbbReportNames"_s);
    ASSERT_GE(combo, 0) << tabOrder.join(u' ').toStdString();
    // A disabled control must be absent from the tab order, so the focus lands on a radio button
    // instead of the branch field.
    if (c.perBranch) {
        EXPECT_FALSE(tabOrder.contains(u"edtCdFilial"_s)) << "disabled in per-branch mode";
        EXPECT_TRUE(dump.value(u"focusedControl"_s).toString().startsWith(u"rbt"_s))
            << "the focus is in the movement box";
    } else {
        // Guards the at() below, which must not be called with an index past the end: the combo
        // being the last entry is a failure here, not a crash.
        ASSERT_LT(combo + 1, tabOrder.size());
        EXPECT_EQ(tabOrder.at(combo + 1), u"edtCdFilial"_s) << tabOrder.join(u' ').toStdString();
        EXPECT_EQ(dump.value(u"focusedControl"_s).toString(), u"edtCdFilial"_s);
    }

    // The constructor loads the file and leaves a null image, with width 0, when it is missing or
    // can't be decoded.
    const QImage image(shot);
    EXPECT_FALSE(image.isNull()) << "no screenshot";
    EXPECT_GT(image.width(), 400);
}

// The two rows run as OmvHost/OpenScreen.DumpsTheShownScreenAndQuits/PerBranchOffOnAFreshMachine
// and .../PerBranchOn; without the lambda they would be numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(OmvHost, OpenScreen,
                         ::testing::Values(OpenCase{"PerBranchOffOnAFreshMachine", false, true},
                                           OpenCase{"PerBranchOn", true, false}),
                         [](const ::testing::TestParamInfo<OpenCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(OmvScreenshot, WritesThePictureOfAFreshScreen)
{
    TestSettingsFile scratch;
    const QString shot = scratch.folder() + u"/tela.png"_s;
    QProcess process;
    // setProcessEnvironment replaces the child's whole environment, so the changes are made on a
    // copy of the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.remove(u"XDG_RUNTIME_DIR"_s); // as under cron or ssh: still nothing on stderr
    process.setProcessEnvironment(environment);
    process.start(HostProcess::executable(u"omv-screenshot"_s), {shot});
    // The limit is in milliseconds. False means that the program did not finish in time or failed
    // to start.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    const QString standardError = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << standardError.toStdString();
    // Stricter than the exit code: a single Qt warning on stderr fails the test even when the
    // picture was written.
    EXPECT_EQ(standardError, QString()) << "noise on the terminal";
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
    EXPECT_GT(image.height(), 300);
}

TEST(OmvScreenshot, HelpIsNotAnError)
{
    QProcess process;
    process.start(HostProcess::executable(u"omv-screenshot"_s), {u"--help"_s});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardOutput()).startsWith(u"uso: omv-screenshot"_s));
}

namespace {

// Parse errors are not reported here: an unreadable document comes back as an empty object, and
// the caller's comparisons then fail on empty values.
QJsonObject readDump(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no dump " << file.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(in.readAll()).object();
}

// Same search as OpenScreen::control, which is protected and so out of reach of a plain TEST.
QJsonObject dumpedControl(const QJsonObject &dump, const QString &name)
{
    for (const QJsonValue &v : dump.value(u"controls"_s).toArray()) {
        if (v.toObject().value(u"name"_s).toString() == name)
            return v.toObject();
    }
    ADD_FAILURE() << "the dump has no control " << name.toStdString();
    return {};
}

// The parameter is the number of the signal sent to the host.
class QuitBySignal : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(QuitBySignal, ClosesAsAUserQuittingWouldAndExitsZero)
{
    TestSettingsFile settings;
    settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()}});
    const QString dumpFile = settings.folder() + u"/controls.json"_s;
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    host.setProcessEnvironment(environment);
    // There is no --quit-after-open here, so the host keeps running until the signal arrives.
    host.start(HostProcess::executable(), {u"--config"_s, settings.path(), u"--open"_s,
                                           u"OMV07230"_s, u"--dump-controls"_s, dumpFile});
    ASSERT_TRUE(host.waitForStarted(10000));
    // The first dump says the screen is shown; then the signal comes, as from a service manager.
    QDeadlineTimer deadline(60000);
    // Ends on the dump, on the deadline or on the host's early exit. waitForFinished(20) is both
    // the pause and what lets QProcess notice that exit, as no event loop runs here.
    while (!QFile::exists(dumpFile) && !deadline.hasExpired() && host.state() == QProcess::Running)
        host.waitForFinished(20);
    ASSERT_TRUE(QFile::exists(dumpFile)) << host.readAllStandardError().toStdString();
    // With the first dump gone, a file found after the exit must have been written later, as part
    // of the shutdown.
    ASSERT_TRUE(QFile::remove(dumpFile));

    ::kill(pid_t(host.processId()), GetParam());
    ASSERT_TRUE(host.waitForFinished(30000));
    // A process killed by an unhandled signal is reported as CrashExit, so NormalExit shows that
    // the host caught it and closed by itself.
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QJsonObject dump = readDump(dumpFile);
    EXPECT_EQ(dump.value(u"screen"_s).toObject().value(u"class"_s).toString(), u"TfrmMovPed"_s)
        << "the last dump is written while the screen stands";
}

INSTANTIATE_TEST_SUITE_P(OmvHost, QuitBySignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Test names must be unique: any value other than SIGTERM is called
                             // Sigint, so a further signal needs a branch of its own.
                             return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// In the host's own process, as a user does it: open the screen, change a filter, Módulos → Sair.
TEST(OmvHostSession, QuittingWithTheScreenOpenDumpsTheStateItLeftAndRunsItsCloseHandler)
{
    MessageRecorder messages;
    TestSettingsFile settings;
    settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()}});
    HostOptions options;
    options.configFile = settings.path();
    options.openCode = u"OMV07230"_s;
    options.dumpFile = settings.folder() + u"/controls.json"_s;

    bool closeHandlerRan = false;
    bool acted = false;
    QTimer user;
    // The timer plays the user: its ticks are delivered by the event loop, so it can be started
    // before the session that will run that loop.
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *main = qobject_cast<HostMainForm *>(Application()->MainForm());
        TForm *screen = main ? main->currentScreen() : nullptr;
        // Ticks are skipped until the screen stands and its first dump exists, and again once the
        // user has acted.
        if (acted || !screen || !QFile::exists(options.dumpFile))
            return;
        // Set before the steps below, so that a tick delivered while they run, or while the host
        // closes, returns at once instead of typing and quitting again.
        acted = true;
        auto *branch = screen->findChild<QLineEdit *>(u"edtCdFilial"_s);
        ASSERT_NE(branch, nullptr);
        // Typing replaces the selection; without it 0002 would be added to the text already in the
        // field.
        branch->selectAll();
        QTest::keyClicks(branch, u"0002"_s);
        TCloseEvent original = screen->OnClose;
        // The wrapper notes the call and passes it on, with `action` by reference so the screen's
        // own handler still decides how it closes. `original` is captured by copy because the
        // local is gone when this slot returns.
        screen->OnClose = [&closeHandlerRan, original](TObject *sender, TCloseAction &action) {
            closeHandlerRan = true;
            if (original)
                original(sender, action);
        };
        main->findChild<QAction *>(u"actSair"_s)->trigger();
    });
    user.start();
    HostSession session(options);
    EXPECT_EQ(session.run(), HostSession::Ok) << messages.lastText().toStdString();
    ASSERT_TRUE(acted) << "the screen never opened: " << messages.lastText().toStdString();
    EXPECT_TRUE(closeHandlerRan);
    const QJsonObject dump = readDump(options.dumpFile);
    EXPECT_EQ(dump.value(u"screen"_s).toObject().value(u"class"_s).toString(), u"TfrmMovPed"_s);
    // The first dump existed before the typing, so 0002 proves that the file was written again on
    // quitting.
    EXPECT_EQ(dumpedControl(dump, u"edtCdFilial"_s).value(u"text"_s).toString(), u"0002"_s);
}

TEST(OmvHost, ADumpThatCannotBeWrittenIsToldOnce)
{
    TestSettingsFile settings;
    settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()}});
    // Neither nao nor existe is created, so the file can't be opened for writing.
    const QString dumpFile = settings.folder() + u"/nao/existe/controls.json"_s;
    const HostRun run =
        HostProcess::run({u"--config"_s, settings.path(), u"--open"_s, u"OMV07230"_s,
                          u"--dump-controls"_s, dumpFile, u"--quit-after-open"_s});
    EXPECT_EQ(run.exitCode, HostSession::OutputFailed) << run.standardError.toStdString();
    // Counting to exactly 1 rejects both silence and a repeated message.
    EXPECT_EQ(run.standardError.count(u"Não foi possível gravar '%1'"_s.arg(dumpFile)), 1)
        << run.standardError.toStdString();
}
