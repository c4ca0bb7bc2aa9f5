// The installed programs run from the installed files alone: each component installed with
// DESTDIR into a scratch root, the libraries found through their RUNPATH (the build tree's
// paths are gone from installed binaries), the desktop settings naming the installed screen
// package and reports. The installed omv-demo-db builds the database, the installed server
// answers over it, and the installed batch mode writes a report that asks the server for the
// delivery locations.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Installs the components into a temporary root and then runs the programs in the order their data
// needs: the database first, then the server over it, then the batch host that uses both. Settings
// are carried along as text, read from the installed INI files, altered by withValue and written
// to scratch copies. The server's port is known only once it has started, so the host's settings
// are written after that. Short-lived programs go through run, while the server has its own
// QProcess because it must stay up during the batch.
struct ProcessRun
{
    // Stays -1 when the program does not start, runs out of time or crashes, so a check for 0
    // fails in all three cases.
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and returns its code and output. The time limit is two minutes by
// default, and failures come back in the result, not as exceptions.
ProcessRun run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
        int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Both channels go into one text, so a failed check shows errors in place among the normal
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProcessRun result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to end before the QProcess object goes away.
        process.waitForFinished();
        result.output = program + u": não terminou: "_s + process.errorString();
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // After a crash exitCode() has no meaning, so the exit status is looked at first.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// A file that cannot be opened gives an empty string, the same as an empty file; callers that
// depend on the content must check for that.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of an uncommented key=value line of an INI text (the first one).
QString iniValue(const QString &text, const QString &key)
{
    // Multiline mode lets ^ and $ match at each line, and the anchor passes over commented lines:
    // with key dir, "dir=/a" matches and ";dir=/a" does not. The key is escaped so that it is
    // taken literally.
    const QRegularExpression line(u"^"_s + QRegularExpression::escape(key) + u"=(.*)$"_s,
                                  QRegularExpression::MultilineOption);
    // With no match the captured text is empty, so a missing key and an empty value look alike.
    return line.match(text).captured(1).trimmed();
}

// Replaces each line that has the key, in whatever section, while iniValue reads only the first.
// Without such a line the text comes back unchanged and nothing is added.
QString withValue(QString text, const QString &key, const QString &value)
{
    const QRegularExpression line(u"^"_s + QRegularExpression::escape(key) + u"=.*$"_s,
                                  QRegularExpression::MultilineOption);
    return text.replace(line, key + u'=' + value);
}

// Each test gets its own scratch directory, which is deleted with the fixture. A failed assertion
// in SetUp keeps the test body from running.
class InstalledTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        root = scratch.filePath(u"root"_s);
        env = QProcessEnvironment::systemEnvironment();
        // Nothing may come from the build tree or the user's own files.
        env.remove(u"LD_LIBRARY_PATH"_s);
        env.remove(u"OMV_CONFIG"_s);
        env.remove(u"OMV_DATA_DIR"_s);
        // Home and XDG paths point into the scratch directory, so settings or data the programs
        // keep there cannot come from, or end up in, the user's own.
        env.insert(u"HOME"_s, scratch.filePath(u"home"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"home/.config"_s));
        env.insert(u"XDG_DATA_HOME"_s, scratch.filePath(u"home/.local/share"_s));
        // Lets the Qt programs run on a machine without a display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        ASSERT_TRUE(QDir().mkpath(scratch.filePath(u"home"_s)));

        QProcessEnvironment installEnv = env;
        // CMake puts DESTDIR in front of the prefix, so /usr/bin/omv-host lands in
        // root/usr/bin/omv-host. Only the install step gets the variable; the programs run later
        // do not see it.
        installEnv.insert(u"DESTDIR"_s, root);
        // Installed one by one, so a failure is reported with the output of the component that
        // caused it.
        for (const QString &component : {u"common"_s, u"host"_s, u"appserver"_s, u"demodb"_s}) {
            const ProcessRun install = run(QString::fromUtf8(OMV_CMAKE_COMMAND),
                                    {u"--install"_s, qEnvironmentVariable("OMV_BUILD_DIR"),
                                     u"--prefix"_s, u"/usr"_s, u"--component"_s, component},
                                    installEnv);
            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        }
    }

    // The path must start with a slash, since it is simply appended to the root.
    QString installed(const QString &path) const { return root + path; }

    QTemporaryDir scratch;
    QString root;
    QProcessEnvironment env;
};

TEST_F(InstalledTree, TheInstalledServerAndBatchModeRunOnTheInstalledFiles)
{
    // The layout the packages and the settings rely on.
    for (const QString &file : {u"/usr/bin/omv-host"_s, u"/usr/bin/omv-appserver"_s,
                               u"/usr/bin/omv-demo-db"_s, u"/usr/lib/omv/libvcldata.so"_s,
                               u"/usr/lib/omv/libreports.so"_s, u"/etc/omv/appserver.ini"_s,
                               u"/usr/lib/systemd/system/omv-appserver.service"_s,
                               u"/usr/share/omv/schema/postgresql.sql"_s})
        EXPECT_TRUE(QFileInfo::exists(installed(file))) << file.toStdString();

    // The installed file names paths as they would be on a real system, so each one is looked up
    // below the scratch root.
    const QString desktop = readText(installed(u"/etc/omv/omv.ini"_s));
    ASSERT_FALSE(desktop.isEmpty());
    const QString package = iniValue(desktop, u"OMV07230"_s);
    const QString reports = iniValue(desktop, u"dir"_s);
    ASSERT_TRUE(QFileInfo::exists(installed(package))) << package.toStdString();
    // The directory must hold at least one JSON file; a missing directory gives an empty list and
    // fails here too.
    ASSERT_FALSE(QDir(installed(reports + u"/Omv072"_s)).entryList({u"*.json"_s}).isEmpty())
        << reports.toStdString();

    const QString database = scratch.filePath(u"omv.db"_s);
    // The database has to be complete before the server and the host start, as the settings of
    // both name this file.
    const ProcessRun demo = run(installed(u"/usr/bin/omv-demo-db"_s),
                         {u"--sqlite"_s, database, u"--orders"_s, u"300"_s, u"--products"_s,
                          u"500"_s, u"--seed"_s, u"1"_s, u"--quiet"_s},
                         env);
    ASSERT_EQ(demo.exitCode, 0) << demo.output.toStdString();

    // The installed server settings with the scratch database, on a free port.
    const QString serverSettings = scratch.filePath(u"appserver.ini"_s);
    {
        // The inner block closes the file, and so flushes it, before the server reads it.
        QFile file(serverSettings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(withValue(readText(installed(u"/etc/omv/appserver.ini"_s)), u"path"_s, database)
                       .toUtf8());
    }
    // If an assertion ends the test early, the QProcess destructor kills the server, so none is
    // left running.
    QProcess server;
    server.setProcessEnvironment(env);
    // Port 0 lets the system choose a free port; the real number is then read from the server's
    // start message.
    server.start(installed(u"/usr/bin/omv-appserver"_s),
                 {u"--config"_s, serverSettings, u"--listen"_s, u"127.0.0.1:0"_s});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString port;
    const QRegularExpression listening(u"atendendo em http://127\\.0\\.0\\.1:(\\d+)"_s);
    QString serverOutput;
    // Output is gathered and searched as a whole because the message may arrive in pieces. The
    // loop ends when the port is found, the server exits, or ten seconds pass without output.
    while (port.isEmpty() && server.state() == QProcess::Running && server.waitForReadyRead(10000)) {
        serverOutput += QString::fromUtf8(server.readAllStandardOutput());
        port = listening.match(serverOutput).captured(1);
    }
    ASSERT_FALSE(port.isEmpty()) << serverOutput.toStdString()
                                 << server.readAllStandardError().toStdString();

    // The installed desktop settings, pointed at the scratch root, database and server.
    QString settings = desktop;
    // The package and report paths get the scratch root in front, since the host would otherwise
    // look for them in the real /usr tree.
    settings = withValue(settings, u"OMV07230"_s, installed(package));
    settings = withValue(settings, u"dir"_s, installed(reports));
    settings = withValue(settings, u"path"_s, database);
    settings = withValue(settings, u"port"_s, port);
    const QString settingsFile = scratch.filePath(u"omv.ini"_s);
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings.toUtf8());
    }
    const QString output = scratch.filePath(u"entregas.csv"_s);
    // The options act as the user would on the screen: product range, client, then delivery
    // location 1. Picking the location is what needs the server.
    const ProcessRun batch = run(installed(u"/usr/bin/omv-host"_s),
                          {u"--config"_s, settingsFile, u"--open"_s, u"OMV07230"_s,
                           u"--set"_s, u"medProdIni=101001"_s, u"--set"_s, u"medProdFinal=903012"_s,
                           u"--set"_s, u"rbtLCliente=true"_s, u"--pick"_s, u"sbtCliente=000001"_s,
                           u"--set"_s, u"rbtListaLocalEntrCli=true"_s, u"--pick"_s,
                           u"btpLocalEntrega=1"_s, u"--report"_s,
                           u"Pedidos por cliente (analítico)"_s, u"--save-as"_s, output},
                          env);
    // Not fatal, so after a failed batch the server is still stopped and its request log checked.
    EXPECT_EQ(batch.exitCode, 0) << batch.output.toStdString();
    EXPECT_TRUE(batch.output.contains(u"Relatório gravado em '%1'"_s.arg(output)))
        << batch.output.toStdString();
    EXPECT_TRUE(QFileInfo(output).size() > 0);

    // On Unix this sends SIGTERM, which the server must handle to finish with code 0; a process
    // ended by the signal itself would not count as a normal exit.
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));
    EXPECT_EQ(server.exitCode(), 0);
    // Read after the server has ended, so the log is complete.
    const QString requests = QString::fromUtf8(server.readAllStandardError());
    // A saved report alone would not prove that the server was asked; this line in its log does.
    EXPECT_TRUE(requests.contains(u"getLocalDeEntrega 200 "_s)) << requests.toStdString();
}

} // namespace
