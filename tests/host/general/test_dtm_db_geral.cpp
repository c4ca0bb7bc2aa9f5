// The shared data module dtmDBGeral: its objects, its configuration from the host settings file
// and the errors of a bad file or an unreachable database, which name the database and never the
// password.
#include "support/ErrorText.h"
#include "support/OwnPostgresServer.h"
#include "support/ScratchDatabases.h"
#include "support/TempFiles.h"
#include "support/ServerRequirement.h"

#include <components/TADOIBQuery.h>
#include <general/TdtmDBGeral.h>

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>
#include <vcl/TApplication.h>
#include <vcl/TDatabase.h>
#include <vcl/TTransaction.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Takes the module from its settings to an open session. A test writes an ini file or fills
// TConnectionParams, gives it to ConfigureFromFile or Configure, opens with Connect or openQuery,
// and reads either the result struct or the text that errorOf catches. Configuring opens nothing,
// so a wrong target shows only at the opening. Several tests use this text as the password and
// search the messages for it, so it must not occur in them by chance. Tests on a real server skip
// or fail when the environment offers none.
const QString secret = u"s3gr3d0-Ultra"_s;


// Opens a query over the module, as a screen's validator would.
void openQuery(TdtmDBGeral &module)
{
    TADOIBQuery query;
    query.setObjectName(u"qryPesqFilial"_s);
    query.SetADOConnection(module.adcGeral);
    query.SetDataBase(module.dtbGeral);
    query.SetTransaction(module.ibtGeral);
    query.SQL().SetText(u"SELECT 1 AS UM"_s);
    // Opens the module's connection as well when it is still closed, so callers need no Connect
    // first; connection errors come out of here.
    query.Open();
}

} // namespace

TEST(DtmDBGeral, HoldsTheSharedObjectsWiredTogether)
{
    TdtmDBGeral module;
    EXPECT_EQ(module.objectName(), u"dtmDBGeral"_s);
    EXPECT_EQ(module.adcGeral->objectName(), u"adcGeral"_s);
    // The chain runs from transaction to database to connection, so whoever holds one of the outer
    // objects reaches the same session.
    EXPECT_EQ(module.dtbGeral->Connection(), module.adcGeral);
    EXPECT_EQ(module.ibtGeral->DefaultDatabase(), module.dtbGeral);
    EXPECT_FALSE(module.adcGeral->Connected());

    // Building a module does not install it: one exists above, yet there is no instance until
    // setInstance is called.
    EXPECT_EQ(TdtmDBGeral::instance(), nullptr);
    {
        auto installed = std::make_unique<TdtmDBGeral>();
        TdtmDBGeral::setInstance(installed.get());
        EXPECT_EQ(dtmDBGeral(), installed.get());
    }
    // setInstance was given a plain pointer, so the module has to withdraw itself when destroyed,
    // or dtmDBGeral() would return a dangling one.
    EXPECT_EQ(dtmDBGeral(), nullptr) << "a destroyed module is no longer reachable";
}

TEST(DtmDBGeral, ASQLiteFileNextToTheSettingsIsFoundAndQueried)
{
    TempFiles files;
    const QString database = files.dir.filePath(u"omv.sqlite"_s);
    TConnectionParams params;
    params.databaseName = database;
    // Creates the file beforehand, because the module refuses a missing database instead of making
    // one.
    ASSERT_EQ(scratch::execute(params, {u"CREATE TABLE T (A INTEGER)"_s}), QString());
    // The relative path counts from the folder of the settings file and not from the working
    // directory, so it must lead to the file made above.
    const QString settings = files.write(u"omv.ini"_s, "[database]\npath=omv.sqlite\n");

    TdtmDBGeral module;
    const DatabaseSettingsResult result = module.ConfigureFromFile(settings);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(result.params.driver, u"QSQLITE"_s) << "SQLite is the default";
    EXPECT_EQ(result.params.databaseName, QDir::cleanPath(database));
    EXPECT_NO_THROW(openQuery(module));
    // The query opened the connection by itself; nothing here called Connect.
    EXPECT_TRUE(module.adcGeral->Connected());
}

TEST(DtmDBGeral, AServerSettingReadsThePasswordFromItsFileOrTheEnvironment)
{
    TempFiles files;
    // The line break at the end of the file is not part of the password, as the comparison with
    // the plain secret below shows.
    files.write(u"omv.pass"_s, secret.toUtf8() + "\n");
    const DatabaseSettingsResult fromFile = readDatabaseSettings(files.write(
        u"a.ini"_s, "[database]\ndriver=qpsql\nhost=db.local\nport=6543\nname=omv\nuser=omv\n"
                    "passwordFile=omv.pass\n"));
    ASSERT_TRUE(fromFile.ok()) << fromFile.error.message.toStdString();
    // The file says "qpsql"; the name is brought to the upper case that Qt's driver has.
    EXPECT_EQ(fromFile.params.driver, u"QPSQL"_s);
    EXPECT_EQ(fromFile.params.hostName, u"db.local"_s);
    EXPECT_EQ(fromFile.params.port, 6543);
    EXPECT_EQ(fromFile.params.password, secret);

    // Used when the settings name no password file, as in b.ini.
    qputenv(DatabasePasswordVariable, "da-variavel");
    const DatabaseSettingsResult fromEnvironment =
        readDatabaseSettings(files.write(u"b.ini"_s, "[database]\ndriver=QPSQL\nname=omv\n"));
    // Removed before the assertions, since a failing ASSERT leaves the test at once and the
    // variable would reach later tests.
    qunsetenv(DatabasePasswordVariable);
    ASSERT_TRUE(fromEnvironment.ok());
    EXPECT_EQ(fromEnvironment.params.password, u"da-variavel"_s);
    // b.ini gives no host, so the default applies.
    EXPECT_EQ(fromEnvironment.params.hostName, u"localhost"_s);
}

// One faulty settings file and the error it must give. The code and the key are for the program,
// the message part for the user.
struct BadSettingsCase
{
    const char *name;
    const char *content; // null: no file at all
    DatabaseSettingsError::Code code;
    // Section and key at fault, as in "database/port"; empty when the trouble is the file itself.
    const char *key;
    // Only a part of the message, because the full text also holds the path of the temporary
    // folder, which changes from run to run.
    const char *messagePart;
};

void PrintTo(const BadSettingsCase &c, std::ostream *os)
{
    *os << c.name;
}

class DtmDBGeralBadSettings : public ::testing::TestWithParam<BadSettingsCase>
{
};

TEST_P(DtmDBGeralBadSettings, AreRefusedNamingTheFileAndKeepTheConfiguration)
{
    const BadSettingsCase &row = GetParam();
    TempFiles files;
    const QString path =
        row.content ? files.write(u"omv.ini"_s, row.content) : files.dir.filePath(u"falta.ini"_s);
    TdtmDBGeral module;
    // A known configuration, set so that its survival can be seen after the refusal. The file need
    // not exist, since Configure opens nothing.
    TConnectionParams before;
    before.databaseName = u"/antes.sqlite"_s;
    module.Configure(before);

    const DatabaseSettingsResult result = module.ConfigureFromFile(path);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error.code, row.code);
    EXPECT_EQ(result.error.key, QString::fromUtf8(row.key));
    EXPECT_NE(result.error.message.indexOf(QString::fromUtf8(row.messagePart)), -1)
        << result.error.message.toStdString();
    EXPECT_NE(result.error.message.indexOf(path), -1) << "the message names the file";
    // Counts for the rows that write the password into the settings: the refusal names the key and
    // must not quote its value.
    EXPECT_EQ(result.error.message.indexOf(secret), -1);
    // Reading and applying are one step for the caller, so a bad file must not leave the module
    // half configured.
    EXPECT_EQ(module.adcGeral->Description(), u"QSQLITE /antes.sqlite"_s);
}

using Code = DatabaseSettingsError::Code;
// The replica rows have a valid [database] section first, so that the error can only come from
// [replica]. The ports are wrong at both ends: 99999 is above 65535 and 0 is no port to connect
// to. A lag of -1 is refused, while 0 is accepted in the replica test below. The last row names no
// driver, so its database is SQLite, which cannot have a replica.
INSTANTIATE_TEST_SUITE_P(
    Cases, DtmDBGeralBadSettings,
    ::testing::Values(
        BadSettingsCase{"MissingFile", nullptr, Code::FileNotFound, "", "não encontrado"},
        BadSettingsCase{"UnknownDriver", "[database]\ndriver=QODBC\n", Code::InvalidValue,
                        "database/driver", "'QODBC' não é um driver aceito"},
        BadSettingsCase{"SqliteWithoutPath", "[database]\ndriver=QSQLITE\n", Code::MissingValue,
                        "database/path", "falta a chave database/path"},
        BadSettingsCase{"ServerWithoutName", "[database]\ndriver=QPSQL\nhost=x\n",
                        Code::MissingValue, "database/name", "falta a chave database/name"},
        BadSettingsCase{"BadPort", "[database]\ndriver=QPSQL\nname=omv\nport=99999\n",
                        Code::InvalidValue, "database/port", "'99999' não é uma porta"},
        BadSettingsCase{"PasswordInTheFile",
                        "[database]\ndriver=QPSQL\nname=omv\npassword=s3gr3d0-Ultra\n",
                        Code::InvalidValue, "database/password", "não pode ficar no arquivo"},
        BadSettingsCase{"UnreadablePasswordFile",
                        "[database]\ndriver=QPSQL\nname=omv\npasswordFile=nao-existe.pass\n",
                        Code::InvalidValue, "database/passwordFile", "arquivo de senha"},
        BadSettingsCase{"ReplicaNotPostgres",
                        "[database]\ndriver=QPSQL\nname=omv\n[replica]\ndriver=QSQLITE\npath=a\n",
                        Code::InvalidValue, "replica/driver", "servidor PostgreSQL (QPSQL)"},
        BadSettingsCase{"ReplicaWithoutName", "[database]\ndriver=QPSQL\nname=omv\n[replica]\nhost=r\n",
                        Code::MissingValue, "replica/name", "falta a chave replica/name"},
        BadSettingsCase{"ReplicaBadPort",
                        "[database]\ndriver=QPSQL\nname=omv\n[replica]\nname=omv\nport=0\n",
                        Code::InvalidValue, "replica/port", "'0' não é uma porta"},
        BadSettingsCase{"ReplicaNegativeLag",
                        "[database]\ndriver=QPSQL\nname=omv\n[replica]\nname=omv\nmaxLagSeconds=-1\n",
                        Code::InvalidValue, "replica/maxLagSeconds", "'-1' não é um número de segundos"},
        BadSettingsCase{"ReplicaWordLag",
                        "[database]\ndriver=QPSQL\nname=omv\n[replica]\nname=omv\nmaxLagSeconds=cinco\n",
                        Code::InvalidValue, "replica/maxLagSeconds", "'cinco' não é um número"},
        BadSettingsCase{"ReplicaPasswordInTheFile",
                        "[database]\ndriver=QPSQL\nname=omv\n[replica]\nname=omv\npassword=s3gr3d0-Ultra\n",
                        Code::InvalidValue, "replica/password", "não pode ficar no arquivo"},
        BadSettingsCase{"ReplicaUnreadablePasswordFile",
                        "[database]\ndriver=QPSQL\nname=omv\n[replica]\nname=omv\npasswordFile=nao.pass\n",
                        Code::InvalidValue, "replica/passwordFile", "arquivo de senha"},
        BadSettingsCase{"ReplicaOfASqliteDatabase",
                        "[database]\npath=omv.sqlite\n[replica]\nname=omv\n",
                        Code::InvalidValue, "replica/host", "só vale com um banco PostgreSQL"}),
    [](const ::testing::TestParamInfo<BadSettingsCase> &info) { return info.param.name; });

TEST(DtmDBGeral, AReplicaIsReadBesideTheDatabaseWithItsOwnPasswordAndLagLimit)
{
    TempFiles files;
    // The two files hold different passwords, so a mix-up of the logins would show in the checks
    // below.
    files.write(u"omv.pass"_s, "senha-principal\n");
    files.write(u"replica.pass"_s, secret.toUtf8() + "\n");
    TdtmDBGeral module;
    const DatabaseSettingsResult withFile = module.ConfigureFromFile(files.write(
        u"a.ini"_s, "[database]\ndriver=QPSQL\nname=omv\npasswordFile=omv.pass\n"
                    "[replica]\nhost=127.0.0.2\nport=5433\nname=omv\nuser=leitor\n"
                    "passwordFile=replica.pass\nstatementTimeout=30\n"));
    ASSERT_TRUE(withFile.ok()) << withFile.error.message.toStdString();
    const std::optional<ReadReplica> replica = module.adcGeral->Replica();
    ASSERT_TRUE(replica.has_value());
    EXPECT_EQ(replica->params.driver, u"QPSQL"_s) << "PostgreSQL is the replica's default";
    EXPECT_EQ(replica->params.hostName, u"127.0.0.2"_s);
    EXPECT_EQ(replica->params.port, 5433);
    EXPECT_EQ(replica->params.userName, u"leitor"_s);
    EXPECT_EQ(replica->params.password, secret);
    EXPECT_EQ(replica->params.statementTimeout, 30);
    // Not given in the file, so the default applies, as with the lag limit of 300 seconds on the
    // next line; the statement time-out of 30 was given and is kept.
    EXPECT_EQ(replica->params.connectTimeout, DefaultConnectTimeout);
    EXPECT_EQ(replica->maxLagSeconds, 300);
    EXPECT_EQ(module.adcGeral->Params().password, u"senha-principal"_s)
        << "the primary keeps its own login";

    // Neither section of b.ini names a password file, so the replica takes its password from the
    // same variable as the database.
    qputenv(DatabasePasswordVariable, "da-variavel");
    const DatabaseSettingsResult fromEnvironment = module.ConfigureFromFile(files.write(
        u"b.ini"_s, "[database]\ndriver=QPSQL\nname=omv\n[replica]\nname=omv\nmaxLagSeconds=0\n"));
    qunsetenv(DatabasePasswordVariable);
    ASSERT_TRUE(fromEnvironment.ok()) << fromEnvironment.error.message.toStdString();
    ASSERT_TRUE(module.adcGeral->Replica().has_value());
    EXPECT_EQ(module.adcGeral->Replica()->params.password, u"da-variavel"_s);
    // Zero is a limit of its own and must not be taken for a missing key, which would give 300.
    EXPECT_EQ(module.adcGeral->Replica()->maxLagSeconds, 0);

    // The same module had a replica from b.ini until now; a new configuration has to drop it and
    // not only add to the old one.
    const DatabaseSettingsResult without =
        module.ConfigureFromFile(files.write(u"c.ini"_s, "[database]\ndriver=QPSQL\nname=omv\n"));
    ASSERT_TRUE(without.ok());
    EXPECT_FALSE(module.adcGeral->Replica().has_value()) << "no [replica]: the primary only";
}

TEST(DtmDBGeral, AnUnreachableDatabaseIsNamedAndThePasswordIsNot)
{
    TdtmDBGeral module;
    TConnectionParams server;
    server.driver = u"QPSQL"_s;
    server.hostName = u"127.0.0.1"_s;
    server.port = 1; // nothing listens there
    server.databaseName = u"omv_nada"_s;
    server.userName = u"omv"_s;
    server.password = secret;
    module.Configure(server);
    // Configure accepted the parameters without trying them, so the failure comes with the first
    // query.
    const std::string error = errorOf([&] { openQuery(module); });
    // A search backwards from position 0 can match only there, so a result of 0 means that the
    // message begins with this text. The driver's own words follow the colon and are not compared.
    EXPECT_EQ(
        error.rfind("Não foi possível conectar ao banco de dados QPSQL 127.0.0.1:1/omv_nada: ", 0),
        0u)
        << error;
    EXPECT_EQ(error.find(secret.toStdString()), std::string::npos);
    // The explicit way fails too, with the exception type of the database errors.
    EXPECT_THROW(module.Connect(), EDatabaseError);

    TempFiles files;
    TConnectionParams missing;
    // A path in a new temporary folder where nothing was written.
    missing.databaseName = files.dir.filePath(u"nao-existe.sqlite"_s);
    module.Configure(missing);
    EXPECT_EQ(errorOf([&] { openQuery(module); }),
              "Não foi possível conectar ao banco de dados QSQLITE " +
                  missing.databaseName.toStdString() + ": o arquivo não existe.");
    // SQLite by itself creates a file that is missing when it opens it, so the check has to come
    // before the opening.
    EXPECT_FALSE(QFile::exists(missing.databaseName)) << "no empty database is made in its place";
}

TEST(DtmDBGeral, AWrongPasswordOnARealServerIsNotRepeated)
{
    QString whyNot;
    auto server = scratch::postgresFromEnvironment(&whyNot);
    if (!server)
        OMV_SKIP_OR_FAIL(whyNot);
    TdtmDBGeral module;
    // Wrong as a whole but with the secret inside, so the search below finds it even if a message
    // repeats the login that was sent.
    server->password = u"errada-"_s + secret;
    module.Configure(*server);
    const std::string error = errorOf([&] { module.Connect(); });
    EXPECT_NE(error.find("Não foi possível conectar ao banco de dados QPSQL"), std::string::npos)
        << error;
    EXPECT_EQ(error.find(secret.toStdString()), std::string::npos) << error;
}

// The user's zone reaches the session by name, or by its offset when it has no name the server
// knows (TZ written as a POSIX rule); either way a local midnight stays midnight on the server.
struct SessionZoneCase
{
    const char *name;
    // Written as TZ has it. In the POSIX form the number counts hours west of Greenwich, so
    // "<-03>3" is UTC-3 although its number is positive.
    const char *tz;
    const char *setting; // CURRENT_SETTING('TimeZone') on the session
};

void PrintTo(const SessionZoneCase &c, std::ostream *os)
{
    *os << c.name;
}

class DtmDBGeralSessionZone : public ::testing::TestWithParam<SessionZoneCase>
{
};

// Sets the user's zone, connects, and asks the server for its session zone and whether a bound
// local midnight is midnight there too.
TEST_P(DtmDBGeralSessionZone, ComparesDateTimesInTheUsersTimeZone)
{
    QString whyNot;
    auto server = scratch::postgresFromEnvironment(&whyNot);
    if (!server)
        OMV_SKIP_OR_FAIL(whyNot);
    // Zones away from the server's, so a missing session setting shows as a shifted day.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", GetParam().tz);
    // The C library reads TZ again only when told to, so each change of the variable is followed
    // by this call.
    tzset();
    // Runs on every way out, also after a failed ASSERT or an exception from Connect. It is
    // declared before the module, so the module is destroyed first, still under the test's zone.
    const auto restore = qScopeGuard([&] {
        qputenv("TZ", before);
        tzset();
    });
    TdtmDBGeral module;
    module.Configure(*server);
    module.Connect();
    QSqlQuery query(module.adcGeral->database());
    // The bound value is a moment in time, and the cast turns it into the clock time of the
    // session's zone. Midnight in Sao Paulo is 03:00 in UTC, so a session left in UTC would
    // compare 03:00:00 with 00:00:00 and answer false.
    ASSERT_TRUE(query.prepare(u"SELECT CURRENT_SETTING('TimeZone'), "
                              u"CAST(:P_MIDNIGHT AS TIMESTAMP) = TIMESTAMP '2024-03-05 00:00:00'"_s));
    query.bindValue(u":P_MIDNIGHT"_s, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ASSERT_TRUE(query.exec() && query.next()) << query.lastError().text().toStdString();
    EXPECT_EQ(query.value(0).toString().toStdString(), GetParam().setting);
    EXPECT_TRUE(query.value(1).toBool()) << "a local midnight stays midnight on the server";
}

// One zone with a name and two without, one on each side of Greenwich, so that a turned sign would
// show. "<+0530>-5:30" is UTC+5:30, and the server reports it with the same sign convention:
// "<+0530>-05:30".
INSTANTIATE_TEST_SUITE_P(
    Zones, DtmDBGeralSessionZone,
    ::testing::Values(SessionZoneCase{"Named", "America/Sao_Paulo", "America/Sao_Paulo"},
                      SessionZoneCase{"PosixRule", "<-03>3", "<-0300>+03:00"},
                      SessionZoneCase{"PosixRuleEast", "<+0530>-5:30", "<+0530>-05:30"}),
    [](const ::testing::TestParamInfo<SessionZoneCase> &info) {
        return std::string(info.param.name);
    });

// The checks of Connect, which the host runs at start: each names the database and says what is
// wrong with it.
struct OpenCheckCase
{
    const char *name;
    // Makes the database in the folder and returns its parameters.
    std::function<TConnectionParams(TempFiles &files)> make;
    // Part of what follows the database's name in the message; the rest of the text is left open.
    const char *reason;
};

void PrintTo(const OpenCheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class DtmDBGeralOpenCheck : public ::testing::TestWithParam<OpenCheckCase>
{
};

// Lets the row prepare its database, then expects Connect to fail with the database's description
// first and the reason after it.
TEST_P(DtmDBGeralOpenCheck, SaysWhatIsWrongWithTheDatabase)
{
    const OpenCheckCase &row = GetParam();
    // Declared before the module, so the folder is still there while the module lives.
    TempFiles files;
    TdtmDBGeral module;
    module.Configure(row.make(files));
    const std::string error = errorOf([&] { module.Connect(); });
    // The start is built from Description(), so the same check serves a file path and a server
    // address.
    EXPECT_EQ(error.rfind("Não foi possível conectar ao banco de dados " +
                              module.adcGeral->Description().toStdString() + ": ",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    // A database that fails the check must not be left open behind the error.
    EXPECT_FALSE(module.adcGeral->Connected());
}

// The first three rows set no driver and so use SQLite. The text file needs a check of its own:
// SQLite reads the header only when it first uses the file, so opening it alone would raise no
// error. The last row counts on a Qt without the QIBASE plugin.
INSTANTIATE_TEST_SUITE_P(
    Cases, DtmDBGeralOpenCheck,
    ::testing::Values(OpenCheckCase{"MissingFile",
                                    [](TempFiles &files) {
                                        TConnectionParams p;
                                        p.databaseName = files.dir.filePath(u"falta.db"_s);
                                        return p;
                                    },
                                    "o arquivo não existe."},
                      OpenCheckCase{"Directory",
                                    [](TempFiles &files) {
                                        TConnectionParams p;
                                        p.databaseName = files.dir.path();
                                        return p;
                                    },
                                    "é uma pasta, não um arquivo de banco de dados."},
                      OpenCheckCase{"TextFile",
                                    [](TempFiles &files) {
                                        TConnectionParams p;
                                        p.databaseName =
                                            files.write(u"omv.ini"_s, "[database]\npath=omv.db\n");
                                        return p;
                                    },
                                    "o arquivo não é um banco de dados SQLite"},
                      OpenCheckCase{"DriverNotInstalled",
                                    [](TempFiles &) {
                                        TConnectionParams p;
                                        p.driver = u"QIBASE"_s;
                                        p.hostName = u"127.0.0.1"_s;
                                        p.databaseName = u"/dados/omv.fdb"_s;
                                        return p;
                                    },
                                    "o driver QIBASE não está instalado."}),
    [](const ::testing::TestParamInfo<OpenCheckCase> &info) { return info.param.name; });

TEST(DtmDBGeral, TheTimeOutsComeFromTheSettingsWithDefaults)
{
    TempFiles files;
    const DatabaseSettingsResult given = readDatabaseSettings(files.write(
        u"a.ini"_s, "[database]\ndriver=QPSQL\nname=omv\nconnectTimeout=3\nstatementTimeout=0\n"));
    ASSERT_TRUE(given.ok()) << given.error.message.toStdString();
    EXPECT_EQ(given.params.connectTimeout, 3);
    // A zero in the file is a value and must come through; only a missing key gets the default, as
    // in b.ini below.
    EXPECT_EQ(given.params.statementTimeout, 0);
    const DatabaseSettingsResult defaults =
        readDatabaseSettings(files.write(u"b.ini"_s, "[database]\ndriver=QPSQL\nname=omv\n"));
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults.params.connectTimeout, DefaultConnectTimeout);
    EXPECT_EQ(defaults.params.statementTimeout, DefaultStatementTimeout);
}

struct PasswordFileModeCase
{
    const char *name;
    QFile::Permissions permissions;
    // Whether a warning is expected; the password is read in either case.
    bool warned;
};

void PrintTo(const PasswordFileModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class DtmDBGeralPasswordFileMode : public ::testing::TestWithParam<PasswordFileModeCase>
{
};

// Gives the password file the mode of the row and reads the settings: the password must arrive
// each time, with one warning if group or others may read it.
TEST_P(DtmDBGeralPasswordFileMode, WarnsWhenOthersMayReadIt)
{
    const PasswordFileModeCase &row = GetParam();
    TempFiles files;
    const QString password = files.write(u"omv.pass"_s, secret.toUtf8());
    // Set after the writing, since a new file gets its mode from the process. The owner keeps the
    // right to read in each row, so the reading itself works.
    ASSERT_TRUE(QFile::setPermissions(password, row.permissions));
    const DatabaseSettingsResult result = readDatabaseSettings(
        files.write(u"omv.ini"_s, "[database]\ndriver=QPSQL\nname=omv\npasswordFile=omv.pass\n"));
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(result.params.password, secret) << "a warning, not a refusal";
    ASSERT_EQ(result.warnings.size(), row.warned ? 1 : 0)
        << result.warnings.join(u' ').toStdString();
    if (row.warned) {
        EXPECT_TRUE(result.warnings.first().contains(password)) << "names the file";
        // The warning may name the path but not show what the file holds.
        EXPECT_FALSE(result.warnings.first().contains(secret));
    }
}

// Group and others have a row each, so a check that forgot one of the two would fail.
INSTANTIATE_TEST_SUITE_P(
    Modes, DtmDBGeralPasswordFileMode,
    ::testing::Values(
        PasswordFileModeCase{"OwnerOnly", QFile::ReadOwner | QFile::WriteOwner, false},
        PasswordFileModeCase{"GroupMayRead",
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, true},
        PasswordFileModeCase{"AnyoneMayRead",
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, true}),
    [](const ::testing::TestParamInfo<PasswordFileModeCase> &info) { return info.param.name; });

TEST(DtmDBGeral, AServerThatAcceptsButNeverAnswersIsGivenUpAfterTheConnectTimeOut)
{
    // A stand-in for a hung server: the port accepts connections (the kernel's backlog) and
    // nothing ever answers.
    QTcpServer stalled;
    // With no port given the system picks a free one, which is read back below. The test never
    // takes the pending connection, so the client connects but gets no answer to its login.
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost));
    TConnectionParams server;
    server.driver = u"QPSQL"_s;
    server.hostName = u"127.0.0.1"_s;
    server.port = stalled.serverPort();
    server.databaseName = u"omv"_s;
    server.userName = u"omv"_s;
    // Short, to keep the test quick, and the same figure the message must show.
    server.connectTimeout = 2;
    TdtmDBGeral module;
    module.Configure(server);
    const std::string error = errorOf([&] { module.Connect(); });
    EXPECT_NE(error.find("Não foi possível conectar ao banco de dados QPSQL 127.0.0.1:"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("o servidor não respondeu em 2 s"), std::string::npos) << error;
}

TEST(DtmDBGeral, AStatementThatRunsPastTheTimeOutIsCancelledAndSaysSo)
{
    QString whyNot;
    auto server = scratch::postgresFromEnvironment(&whyNot);
    if (!server)
        OMV_SKIP_OR_FAIL(whyNot);
    // One second against the five that the statement sleeps, so the server cancels it long before
    // its end.
    server->statementTimeout = 1;
    TdtmDBGeral module;
    module.Configure(*server);
    TADOIBQuery query;
    query.setObjectName(u"qryLenta"_s);
    query.SetADOConnection(module.adcGeral);
    query.SQL().SetText(u"SELECT pg_sleep(5) AS DORME"_s);
    const std::string error = errorOf([&] { query.Open(); });
    // The message begins with the name of the query, so the user can tell which one was too slow.
    EXPECT_NE(error.find("qryLenta: "), std::string::npos) << error;
    EXPECT_NE(error.find("a consulta passou do tempo limite de 1 s e foi cancelada."),
              std::string::npos)
        << error;
    // The failed opening must leave the query closed, which also lets the same object take a new
    // statement below.
    EXPECT_FALSE(query.Active());
    // The session goes on: the next statement runs.
    query.SQL().SetText(u"SELECT 1 AS UM"_s);
    // PostgreSQL refuses further statements in a transaction that has failed, so this also shows
    // that the cancelled one left no such transaction open.
    EXPECT_NO_THROW(query.Open());
}

// A time-out the server refuses (35 days is past its limit of about 24 days in milliseconds)
// stops the connection with the server's reason: a session without it would run unbounded.
TEST(DtmDBGeral, ATimeOutTheServerRefusesStopsTheConnection)
{
    QString whyNot;
    auto server = scratch::postgresFromEnvironment(&whyNot);
    if (!server)
        OMV_SKIP_OR_FAIL(whyNot);
    server->statementTimeout = 3'000'000;
    TdtmDBGeral module;
    module.Configure(*server);
    const std::string error = errorOf([&] { module.Connect(); });
    EXPECT_NE(error.find("Não foi possível ajustar o fuso horário e o tempo limite"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("statement_timeout"), std::string::npos) << error;
    EXPECT_FALSE(module.adcGeral->Connected());
}

TEST(DtmDBGeral, TheHourglassShowsWhileAQueryRuns)
{
    QString whyNot;
    auto server = scratch::postgresFromEnvironment(&whyNot);
    if (!server)
        OMV_SKIP_OR_FAIL(whyNot);
    TdtmDBGeral module;
    module.Configure(*server);
    // Connected beforehand, so that the cursor seen below belongs to the running of the query and
    // not to the connecting.
    module.Connect();
    // A streaming reader of the connection is asked to read its rest right before a statement
    // runs on PostgreSQL: what it sees then is what the user sees while the query runs.
    std::optional<TCursor> during;
    // Its address is the key under which the reader is attached and later detached; the value has
    // no meaning.
    const int token = 0;
    // Notes the cursor and then takes itself off, as it has no rows to read. It holds references
    // to locals of this test, so it must not stay attached after them.
    module.adcGeral->attachReader(&token, [&] {
        during = Screen().Cursor();
        module.adcGeral->detachReader(&token);
    });
    // The starting point: without it, an hourglass left over from before would pass for the one of
    // the query.
    ASSERT_EQ(Screen().Cursor(), crDefault);
    openQuery(module);
    // Fails if the reader was never asked, and guards the access to the optional on the next line.
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(*during, crHourGlass);
    EXPECT_EQ(Screen().Cursor(), crDefault) << "the cursor comes back after the query";
}

// A server that restarts mid-session, and one that stays away: a server of the test's own, so the
// run's shared server is never stopped.
TEST(DtmDBGeral, TheFirstQueryAfterTheServerRestartsReconnectsAndALostServerIsToldClearly)
{
    OwnPostgresServer own;
    OMV_REQUIRE_OWN_POSTGRES(own);
    TdtmDBGeral module;
    module.Configure(own.params());
    // Opens a session on the first server process, which the restart then ends while the module
    // still holds the connection.
    ASSERT_NO_THROW(openQuery(module));

    ASSERT_TRUE(own.restart());
    // The query finds its session dead, connects anew and runs, with no error for the user.
    EXPECT_NO_THROW(openQuery(module)) << "the first query after the restart works";
    EXPECT_TRUE(module.adcGeral->Connected());
    // A second query uses the new connection, so the repair was not for one statement only.
    EXPECT_NO_THROW(openQuery(module));

    own.stop();
    // The module still took the connection for open, so the message says first that it was lost
    // and then why it could not be made again.
    const std::string lost = errorOf([&] { openQuery(module); });
    EXPECT_EQ(lost.rfind("A conexão com o banco de dados foi perdida e não pôde ser refeita. "
                         "Não foi possível conectar ao banco de dados QPSQL 127.0.0.1:",
                         0),
              0u)
        << lost;
    // The next query tries again, and says plainly that the server cannot be reached.
    const std::string again = errorOf([&] { openQuery(module); });
    // The connection is known to be closed by now. The text must start with the plain refusal,
    // which rules out the sentence about a lost connection in front of it.
    EXPECT_EQ(again.rfind("Não foi possível conectar ao banco de dados QPSQL 127.0.0.1:", 0), 0u)
        << again;
    EXPECT_EQ(again.find(own.params().password.toStdString()), std::string::npos);
}
