// The README as a newcomer follows it: scripts/demo run in a folder laid out as the checkout, then
// every shell example that calls the built programs and every report definition example, exactly
// as written; and the README's tables of parameters and controls against the demo's definitions
// and the screen's control dump.
#include "HostProcess.h"
#include "support/ReportRuns.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("OMV_SOURCE_DIR");
}

QString readText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString readme()
{
    return readText(sourceDir() + u"/README.md"_s);
}

struct FencedBlock
{
    QString language;
    QString text;
    int line = 0; // of the opening fence, from 1
};

QList<FencedBlock> fencedBlocks(const QString &markdown)
{
    QList<FencedBlock> blocks;
    const QStringList lines = markdown.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(u"```"_s))
            continue;
        FencedBlock block{lines.at(i).mid(3).trimmed(), {}, int(i + 1)};
        for (++i; i < lines.size() && !lines.at(i).startsWith(u"```"_s); ++i)
            block.text += lines.at(i) + u'\n';
        blocks.append(block);
    }
    return blocks;
}

// The text of a README section, from its heading to the next one.
QString section(const QString &markdown, const QString &heading)
{
    const qsizetype start = markdown.indexOf(u"\n## "_s + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = markdown.indexOf(u"\n## "_s, start + 1);
    return markdown.mid(start, end < 0 ? -1 : end - start);
}

// The environment of a newcomer's terminal without a display: nothing of the test's own
// settings, saved options or runtime folder.
QProcessEnvironment newcomerEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_RUNTIME_DIR"_s,
          u"OMV_CONFIG"_s, u"OMV_DATA_DIR"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s})
        environment.remove(name);
    environment.insert(u"HOME"_s, home);
    return environment;
}

struct ShellRun
{
    int exitCode = -1;
    QString output; // standard output and error together
};

ShellRun runInFolder(const QString &program, const QStringList &arguments, const QString &folder,
                     const QProcessEnvironment &environment)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ShellRun run;
    if (!process.waitForFinished(180'000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
    }
    run.output = QString::fromUtf8(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Lines Qt prints on its own that nobody running the programs should have to read.
void expectNoRunNoise(const QString &output)
{
    EXPECT_FALSE(output.contains(u"XDG_RUNTIME_DIR"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"propagateSizeHints"_s)) << output.toStdString();
}

// A folder laid out as a fresh checkout after its build: build/bin and build/lib of the real
// build, and a home folder of its own.
void layOutCheckout(const QTemporaryDir &checkout)
{
    ASSERT_TRUE(checkout.isValid());
    const QDir root(checkout.path());
    ASSERT_TRUE(root.mkpath(u"build"_s) && root.mkpath(u"home"_s));
    const QString build = QDir(HostProcess::buildDir()).absolutePath();
    for (const QString &folder : {u"bin"_s, u"lib"_s})
        ASSERT_TRUE(QFile::link(build + u'/' + folder, root.filePath(u"build/"_s + folder)));
}

// The port the demo's settings name for the application server.
quint16 serverPortOf(const QString &settingsFile)
{
    const QString settings = readText(settingsFile);
    const QRegularExpressionMatch port =
        QRegularExpression(u"\\[server\\][^\\[]*\\nport=(\\d+)"_s).match(settings);
    EXPECT_TRUE(port.hasMatch()) << settings.toStdString();
    return port.captured(1).toUShort();
}

bool somebodyListensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    return socket.waitForConnected(2000);
}

// The checkout once `./omv demo` has run without a display, build/demo written by scripts/demo
// itself.
class ReadmeOnTheDemo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        checkout = std::make_unique<QTemporaryDir>();
        layOutCheckout(*checkout);
        const QDir root(checkout->path());
        demo = runInFolder(sourceDir() + u"/scripts/demo"_s, {root.filePath(u"build"_s)},
                           root.path(), environment());
    }
    static void TearDownTestSuite() { checkout.reset(); }

    static QProcessEnvironment environment()
    {
        return newcomerEnvironment(checkout->filePath(u"home"_s));
    }
    static QString path(const QString &relative) { return checkout->filePath(relative); }

    void SetUp() override { ASSERT_EQ(demo.exitCode, 0) << demo.output.toStdString(); }

    static inline std::unique_ptr<QTemporaryDir> checkout;
    static inline ShellRun demo;
};

} // namespace

TEST_F(ReadmeOnTheDemo, TheDemoRunsQuietlyAndLeavesNoServerBehind)
{
    expectNoRunNoise(demo.output);
    // Its settings still name the server's port, where nobody listens once the demo has ended.
    const quint16 port = serverPortOf(path(u"build/demo/omv.ini"_s));
    EXPECT_NE(port, 8211) << "the demo's server takes a free port of its own";
    EXPECT_FALSE(somebodyListensOn(port)) << "still listening on " << port;
    EXPECT_TRUE(QFile::exists(path(u"build/demo/opcoes/OMV07230.opc"_s)));
}

TEST_F(ReadmeOnTheDemo, EveryShellExampleOfTheProgramsRunsAsWritten)
{
    // Every block that calls one of the project's programs; those of ./omv and curl alone are
    // the two commands and the server's calls.
    const QRegularExpression ourProgram(u"\\bomv-(host|demo-db|appserver|screenshot)\\b"_s);
    int examples = 0;
    for (const FencedBlock &block : fencedBlocks(readme())) {
        if (block.language != u"sh"_s || !ourProgram.match(block.text).hasMatch())
            continue;
        ++examples;
        SCOPED_TRACE("README.md block at line " + std::to_string(block.line));
        const ShellRun run = runInFolder(u"bash"_s, {u"-euo"_s, u"pipefail"_s, u"-c"_s, block.text},
                                         checkout->path(), environment());
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        expectNoRunNoise(run.output);
        // Every file the example saves is written where it says, and the run says so.
        const QRegularExpression saveAs(u"--save-as[ =]\"?([^\" \\\\\\n]+)"_s);
        int saved = 0;
        for (const QRegularExpressionMatch &m : saveAs.globalMatch(block.text)) {
            ++saved;
            const QString file = m.captured(1);
            EXPECT_GT(QFileInfo(path(file)).size(), 0) << file.toStdString();
            EXPECT_TRUE(run.output.contains(u"Relatório gravado em '%1'"_s.arg(file)))
                << run.output.toStdString();
        }
        EXPECT_GT(saved, 0) << "an example of the built programs that writes nothing";
    }
    EXPECT_GT(examples, 0) << "no shell example runs the built programs any more";
}

TEST_F(ReadmeOnTheDemo, EveryReportDefinitionExampleRunsOnTheDemoDatabase)
{
    // The demo's settings with the examples' own folder of definitions.
    const QString definitions = path(u"examples/Omv072"_s);
    ASSERT_TRUE(QDir().mkpath(definitions));
    QString settings = readText(path(u"build/demo/omv.ini"_s));
    settings.replace(QRegularExpression(u"(\\[reports\\][^\\[]*\\n)dir=[^\\n]*"_s),
                     u"\\1dir="_s + path(u"examples"_s));
    const QString settingsFile = path(u"build/demo/examples.ini"_s);
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings.toUtf8());
    }

    int examples = 0;
    for (const FencedBlock &block : fencedBlocks(readme())) {
        if (block.language != u"json"_s)
            continue;
        SCOPED_TRACE("README.md block at line " + std::to_string(block.line));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(block.text.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        if (!document.object().contains(u"queries"_s))
            continue;
        ++examples;
        const QString name = u"readme-%1"_s.arg(block.line);
        QFile file(definitions + u'/' + name + u".json"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block.text.toUtf8());
        file.close();

        const QString output = path(name + u".csv"_s);
        const HostRun run = HostProcess::run(
            {u"--config"_s, settingsFile, u"--open"_s, u"OMV07230"_s, u"--set"_s,
             u"medProdIni=101001"_s, u"--set"_s, u"medProdFinal=903012"_s, u"--set"_s,
             u"depDe=01/01/2024"_s, u"--set"_s, u"depAte=31/01/2024"_s, u"--report"_s,
             document.object().value(u"title"_s).toString(), u"--save-as"_s, output},
            false, environment());
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        EXPECT_GT(reporttest::readCsv(output).size(), 1) << "the example read no rows";
    }
    EXPECT_GT(examples, 0) << "no report definition example left";
}

TEST_F(ReadmeOnTheDemo, TheParameterTableNamesWhatTheDemoDefinitionsDeclare)
{
    const QString table = section(readme(), u"Parameters the screen fills"_s);
    QSet<QString> documented;
    for (const QRegularExpressionMatch &m :
         QRegularExpression(u"`(P_[A-Z_]+)`"_s).globalMatch(table))
        documented.insert(m.captured(1));

    QSet<QString> declared;
    const QDir reports(sourceDir() + u"/demo/reports/Omv072"_s);
    for (const QString &file : reports.entryList({u"*.json"_s}, QDir::Files)) {
        const QJsonObject definition =
            QJsonDocument::fromJson(readText(reports.filePath(file)).toUtf8()).object();
        for (const QJsonValue query : definition.value(u"queries"_s).toArray())
            for (const QJsonValue parameter : query.toObject().value(u"parameters"_s).toArray())
                declared.insert(parameter.toObject().value(u"name"_s).toString());
    }
    ASSERT_FALSE(declared.isEmpty());
    for (const QString &name : declared)
        EXPECT_TRUE(documented.contains(name)) << name.toStdString() << " is not in the table";
    for (const QString &name : documented)
        EXPECT_TRUE(declared.contains(name))
            << name.toStdString() << " is in the table but no demo definition declares it";
}

TEST_F(ReadmeOnTheDemo, TheControlTablesNameTheScreensFilterControls)
{
    // First cells of the batch mode section's tables: the control and button names.
    QSet<QString> documented;
    const QString batch = section(readme(), u"Batch mode"_s);
    for (const QString &line : batch.split(u'\n')) {
        if (!line.startsWith(u"| `"_s))
            continue;
        for (const QRegularExpressionMatch &m :
             QRegularExpression(u"`(\\w+)`"_s).globalMatch(line.section(u'|', 1, 1)))
            documented.insert(m.captured(1));
    }
    ASSERT_FALSE(documented.isEmpty());

    // The controls a user sets or presses, as the demo's control dump lists them.
    const QJsonObject dump =
        QJsonDocument::fromJson(readText(path(u"build/demo/controls.json"_s)).toUtf8()).object();
    const QSet<QString> settable{u"TRadioButton"_s, u"TMaskEdit"_s, u"TDateEditPlus"_s,
                                 u"TButtonFlat"_s};
    QSet<QString> onScreen;
    for (const QJsonValue value : dump.value(u"controls"_s).toArray()) {
        const QJsonObject control = value.toObject();
        const QString name = control.value(u"name"_s).toString();
        onScreen.insert(name);
        const QString kind = control.value(u"class"_s).toString();
        // A plain edit is set by the user only while it is enabled: the branch code, not the
        // names shown beside the codes.
        const bool userEdit = kind == u"TEdit"_s && control.value(u"enabled"_s).toBool();
        if (settable.contains(kind) || userEdit) {
            EXPECT_TRUE(documented.contains(name)) << name.toStdString() << " is not in the tables";
        }
    }
    for (const QString &name : documented)
        EXPECT_TRUE(onScreen.contains(name)) << name.toStdString() << " is not on the screen";
}

TEST(ReadmeDemoOnADisplay, CtrlCClosesTheScreenAndStopsTheServer)
{
    const QTemporaryDir checkout;
    layOutCheckout(checkout);
    // A display as far as the demo can tell, drawn off-screen; the demo in a process group of its
    // own, as in a terminal, which Ctrl-C signals as a whole.
    QProcessEnvironment environment = newcomerEnvironment(checkout.filePath(u"home"_s));
    environment.insert(u"WAYLAND_DISPLAY"_s, u"omv-test"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess demo;
    demo.setWorkingDirectory(checkout.path());
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.setChildProcessModifier([] { ::setpgid(0, 0); });
    demo.start(sourceDir() + u"/scripts/demo"_s, {checkout.filePath(u"build"_s)});
    ASSERT_TRUE(demo.waitForStarted());
    const pid_t group = pid_t(demo.processId());
    // Whatever happens below, the demo's group (script, host, server) does not outlive the test.
    const auto stopDemo = qScopeGuard([&] {
        if (demo.state() != QProcess::NotRunning) {
            ::kill(-group, SIGTERM);
            demo.waitForFinished(30'000);
        }
    });

    // The screen asks the server whether it is up when it opens: then it is there to be stopped.
    const QString requests = checkout.filePath(u"build/demo/appserver.log"_s);
    QString log;
    for (int i = 0; i < 300 && !log.contains(u"health"_s) && demo.state() == QProcess::Running;
         ++i) {
        demo.waitForFinished(100);
        QFile file(requests);
        if (file.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(file.readAll());
    }
    ASSERT_TRUE(log.contains(u"health"_s)) << QString::fromUtf8(demo.readAll()).toStdString();
    const quint16 port = serverPortOf(checkout.filePath(u"build/demo/omv.ini"_s));
    ASSERT_TRUE(somebodyListensOn(port));

    ASSERT_EQ(::kill(-group, SIGINT), 0);
    ASSERT_TRUE(demo.waitForFinished(30'000));
    const QString output = QString::fromUtf8(demo.readAll());
    EXPECT_TRUE(output.contains(u"application server stopped"_s)) << output.toStdString();
    expectNoRunNoise(output);
    EXPECT_FALSE(somebodyListensOn(port)) << "the server outlived the demo";
}
