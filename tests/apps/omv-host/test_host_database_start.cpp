// The database start both kinds of host run share: settings refused or warned about, the one
// connection that checks the database, each failure told once.
#include <HostDatabaseStart.h>

#include <general/TdtmDBGeral.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test writes a settings file, passes it to the start object and reads what was told from two
// lists, one for failures and one for warnings.
class HostDatabaseStartTest : public ::testing::Test
{
protected:
    // Puts the section header before the given keys and writes them to omv.ini in the temporary
    // folder. The local QFile closes on return, so the content is on disk before the caller uses
    // the path.
    QString settingsFile(const QByteArray &database)
    {
        const QString path = dir.filePath(u"omv.ini"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[database]\n" + database);
        return path;
    }

    QTemporaryDir dir;
    TdtmDBGeral database;
    QStringList failures;
    QStringList warnings;
    // Members are initialized in declaration order, so database and failures must stay above this
    // one: it receives the first and its callback appends to the second.
    HostDatabaseStart start{database, [this](const QString &text) { failures.append(text); }};
    HostDatabaseStart::Tell warn = [this](const QString &text) { warnings.append(text); };
};

} // namespace

TEST_F(HostDatabaseStartTest, AnSqliteFileThatIsThereStartsWithNothingTold)
{
    const QString file = dir.filePath(u"omv.db"_s);
    {
        // The inner scope ends the connection handle and the query before removeDatabase runs; Qt
        // warns that the connection is still in use if either is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"criar"_s);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(u"CREATE TABLE T (A INTEGER)"_s);
    }
    QSqlDatabase::removeDatabase(u"criar"_s);

    ASSERT_TRUE(start.configure(settingsFile("driver=QSQLITE\npath=omv.db\n")));
    // The settings give the relative path omv.db, and the expected result is that name inside the
    // folder holding omv.ini.
    EXPECT_EQ(start.settings().params.databaseName, file);
    start.tellWarnings(warn);
    EXPECT_TRUE(start.connect());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(HostDatabaseStartTest, WrongSettingsAreToldOnceAndStopTheStart)
{
    EXPECT_FALSE(start.configure(settingsFile("driver=QMYSQL\n")));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(u"QMYSQL"_s)) << failures.first().toStdString();
}

// The settings are accepted with their warning; the database behind them is not there, and the
// connection says which one, never the password.
TEST_F(HostDatabaseStartTest, WarningsAreToldAndAFailedConnectionIsCaught)
{
    const QString passwordFile = dir.filePath(u"senha"_s);
    QFile password(passwordFile);
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("segredo\n");
    password.close();
    // Read access for others is what triggers the warning expected below; the settings themselves
    // are still accepted.
    ASSERT_TRUE(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    // Port 1 on the local machine is expected to have no server, so the connection fails, and
    // connectTimeout=2 keeps the wait short.
    ASSERT_TRUE(start.configure(settingsFile("driver=QPSQL\nhost=127.0.0.1\nport=1\nname=omv\n"
                                             "user=omv\nconnectTimeout=2\npasswordFile=" +
                                             passwordFile.toUtf8() + "\n")));
    EXPECT_TRUE(failures.isEmpty());
    start.tellWarnings(warn);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(u"O arquivo de senha %1 pode ser lido"_s.arg(passwordFile)))
        << warnings.first().toStdString();

    EXPECT_FALSE(start.connect());
    // The list was empty after configure, so this single entry comes from the failed connection.
    // It must contain omv, the database name, but not the content of the password file.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(u"omv"_s)) << failures.first().toStdString();
    EXPECT_FALSE(failures.first().contains(u"segredo"_s));
}
