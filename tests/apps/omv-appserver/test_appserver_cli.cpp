// omv-appserver's command line and what it links: refusals at argument checking (a non-loopback
// address without a token, a token file others can read, bad values), and no widget library or
// screen package in the binary.
#include "support/AppServerProcess.h"
#include "support/TempFiles.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One start that must be refused. The test writes the settings and a token file, runs the server
// with the arguments and looks for the message in what it prints.
struct Refusal
{
    const char *name;
    QStringList arguments;   // after --config FILE; "@TOKEN@" is a token file of the given mode
    // Placed straight after the "[appserver]" line, so the text can also open a further section,
    // as the UnknownSection case does.
    const char *settings;    // the [appserver] lines of the settings file
    QFileDevice::Permissions tokenMode;
    const char *message;     // a part of what it says on standard error
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

struct ServerRun
{
    // -1 stays when the server crashed or had to be killed, so it never equals an exit code a test
    // expects.
    int exitCode = -1;
    QString standardError;
};

ServerRun runServer(const QStringList &arguments)
{
    QProcess process;
    process.start(AppServerProcess::executable(), arguments);
    ServerRun run;
    // A server that wrongly accepts its arguments would go on running; it is killed after 20
    // seconds and the test fails instead of hanging. The second wait lets the killed process end
    // before QProcess is destroyed.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "omv-appserver did not end by itself";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class CommandLineRefusal : public ::testing::TestWithParam<Refusal>
{
};

// Runs a case from settings that are valid but for what the case itself adds.
TEST_P(CommandLineRefusal, EndsWithAnErrorBeforeListening)
{
    const Refusal &refusal = GetParam();
    TempFiles files;
    const QString settings = files.write(
        u"omv.ini"_s, "[database]\ndriver=QSQLITE\npath=demo.db\n[appserver]\n" +
                          QByteArray(refusal.settings));
    const QString token = files.write(u"token"_s, "s3cret-token\n");
    // Set explicitly, because the mode of a newly written file depends on the environment.
    QFile::setPermissions(token, refusal.tokenMode);
    QStringList arguments{u"--config"_s, settings};
    // The token's path is known only now, while the cases are built beforehand, so they carry a
    // placeholder.
    for (const QString &argument : refusal.arguments)
        arguments.append(argument == u"@TOKEN@"_s ? token : argument);

    const ServerRun run = runServer(arguments);
    // No demo.db is written here, and a database that cannot be opened ends the server with 4.
    // Exit code 2 therefore shows that the arguments were refused first.
    EXPECT_EQ(run.exitCode, 2) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(refusal.message)))
        << run.standardError.toStdString();
    // The token's content must not show up in the error text, whichever rule refused the start.
    EXPECT_FALSE(run.standardError.contains(u"s3cret-token"_s));
}

// Cases with empty settings put a rule to the test through an option; cases without arguments do
// so through the settings file. Expected messages are fragments, so the wording around them may
// change.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefusal,
    ::testing::Values(
        Refusal{"AnyAddressWithoutToken", {u"--listen"_s, u"0.0.0.0:8211"_s}, "", ownerOnly,
                "não é local"},
        Refusal{"AnyIpv6AddressWithoutToken", {u"--listen"_s, u"[::]:8211"_s}, "", ownerOnly,
                "não é local"},
        Refusal{"NonLoopbackFromTheSettings", {}, "listen=0.0.0.0:8211\n", ownerOnly, "não é local"},
        Refusal{"TokenFileOthersCanRead",
                {u"--listen"_s, u"0.0.0.0:8211"_s, u"--token-file"_s, u"@TOKEN@"_s}, "",
                ownerOnly | QFileDevice::ReadOther | QFileDevice::ReadGroup, "outros usuários"},
        Refusal{"MissingTokenFile", {u"--token-file"_s, u"/nonexistent/token"_s}, "", ownerOnly,
                "não encontrado"},
        Refusal{"PortOutOfRange", {u"--listen"_s, u"127.0.0.1:70000"_s}, "", ownerOnly, "porta"},
        Refusal{"AddressThatIsNoAddress", {u"--listen"_s, u"example:8211"_s}, "", ownerOnly,
                "não é um endereço IP"},
        Refusal{"NoWorkers", {u"--workers"_s, u"0"_s}, "", ownerOnly,
                "Valor inválido na opção --workers: '0'"},
        Refusal{"BadLimitInSettings", {}, "maxBodyBytes=lots\n", ownerOnly,
                "Valor inválido na chave appserver/maxBodyBytes"},
        Refusal{"UnknownOption", {u"--verbose"_s}, "", ownerOnly, "Opção desconhecida"},
        Refusal{"UnknownKey", {}, "foo=1\n", ownerOnly, "appserver/foo"},
        Refusal{"KeyInTheWrongCase", {}, "Workers=2\n", ownerOnly, "quis dizer 'workers'"},
        Refusal{"UnknownSection", {}, "workers=2\n[outra]\nchave=1\n", ownerOnly, "[outra]"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST(AppServerCommandLine, NeedsASettingsFileThatHoldsNoPassword)
{
    // Without --config there are no settings to read, which is refused with the same code as a bad
    // argument.
    EXPECT_EQ(runServer({}).exitCode, 2);
    TempFiles files;
    const QString settings = files.write(
        u"omv.ini"_s, "[database]\ndriver=QPSQL\nname=omv\nuser=omv\npassword=hunter2\n");
    const ServerRun run = runServer({u"--config"_s, settings});
    EXPECT_EQ(run.exitCode, 2);
    // The message must name the offending key, but, as checked next, not repeat the password it
    // holds.
    EXPECT_TRUE(run.standardError.contains(u"database/password"_s)) << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(u"hunter2"_s));
}

// The same rule as the host's: a database that cannot be opened at the start stops the server.
TEST(AppServerCommandLine, AMissingSqliteFileStopsTheServerWithFourNamingIt)
{
    TempFiles files;
    // Port 0 lets the system choose a free port, so a port already in use cannot be the cause of
    // the stop.
    const QString settings = files.write(
        u"omv.ini"_s, "[database]\ndriver=QSQLITE\npath=nao-existe.db\n[appserver]\nlisten=127.0.0.1:0\n");
    const ServerRun run = runServer({u"--config"_s, settings});
    // 4 sets a database that cannot be opened apart from refused arguments, which end with 2.
    EXPECT_EQ(run.exitCode, 4) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(u"nao-existe.db"_s)) << run.standardError.toStdString();
}

TEST(AppServerBinary, LinksNoWidgetLibraryNorTheScreenPackage)
{
    QProcess ldd;
    // ldd also lists the libraries that other libraries pull in, so an indirect dependency is
    // caught too.
    ldd.start(u"ldd"_s, {AppServerProcess::executable()});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Guards the checks below: with empty output from ldd, none of the unwanted names would be
    // found and the test would pass for nothing.
    ASSERT_TRUE(libraries.contains(u"libQt6Core"_s)) << libraries.toStdString();
    for (const QString &forbidden : {u"libQt6Widgets"_s, u"libQt6Gui"_s, u"libomv07230"_s,
                                     u"libvcl.so"_s, u"libcomponents"_s})
        EXPECT_FALSE(libraries.contains(forbidden)) << forbidden.toStdString();
}

// A password file others may read is accepted with a warning, which on a server only its log can
// carry: one line on standard error (here the database is not there, so the server then stops).
TEST(AppServerSettings, APasswordFileOthersMayReadIsWarnedAboutInTheLog)
{
    TempFiles files;
    const QString password = files.write(u"senha"_s, "segredo\n");
    // Read permission for others is the one thing that triggers the warning; the owner's rights
    // stay, so the file itself can be read.
    QFile::setPermissions(password, ownerOnly | QFileDevice::ReadOther);
    // The settings give the bare name "senha", while the expected warning carries the path
    // files.write() returned. Port 1 makes the connection fail, so the run ends without a
    // PostgreSQL server.
    const QString settings = files.write(
        u"omv.ini"_s, "[database]\ndriver=QPSQL\nhost=127.0.0.1\nport=1\nname=omv\nuser=omv\n"
                      "passwordFile=senha\n");
    const ServerRun run = runServer({u"--config"_s, settings});
    // Any failure will do, since the warning and not the exit code is the subject here.
    EXPECT_NE(run.exitCode, 0) << "nobody listens on port 1";
    EXPECT_TRUE(run.standardError.contains(u"aviso: O arquivo de senha %1 pode ser lido por outros usuários"_s
                                               .arg(password)))
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(u"segredo"_s));
}

} // namespace
