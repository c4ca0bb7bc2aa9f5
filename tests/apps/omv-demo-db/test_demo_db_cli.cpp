// omv-demo-db's command line: refusals with a clear message, nothing overwritten unasked, and
// no password ever shown.

#include "DemoDbTestSupport.h"
#include "support/ScratchDatabases.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using demodb::runBuilder;

namespace {

// One command line the builder must turn down, with the exit code and a piece of the message it
// must give.
struct RefusalCase
{
    // Becomes the test's name suffix, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char *name;
    QStringList arguments; // "{db}" stands for a file in an empty folder
    int exitCode;
    // Matched as a fragment of standard error, so a case can leave out parts that may vary, such
    // as the upper limit in OrdersNegative.
    const char16_t *messagePart;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class DemoDbRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

// Runs the builder in a fresh folder and expects the exit code, the message and a folder that is
// still empty. The same body serves the cases that name a server and do not use "{db}".
TEST_P(DemoDbRefusals, ExitsWithAMessageAndWritesNothing)
{
    const RefusalCase &c = GetParam();
    QTemporaryDir dir;
    QStringList arguments;
    // replace() changes the string in place, hence the copy of the const argument.
    // "{db}/sub/demo.db" becomes a path below a demo.db that does not exist, which is what the
    // MissingFolder case needs.
    for (const QString &argument : c.arguments)
        arguments.append(QString(argument).replace(u"{db}"_s, dir.filePath(u"demo.db"_s)));

    const auto result = runBuilder(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf16(c.messagePart)))
        << "message: " << result.err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "a refused build left a file behind";
}

// In these cases exit code 2 goes with arguments that cannot be read or combined, and 1 with
// well-formed ones whose value, path or server is refused. That is why "--orders mil" expects 2
// but "--orders -1" expects 1, while a negative seed counts as unreadable and expects 2.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, DemoDbRefusals,
    ::testing::Values(
        RefusalCase{"NoTarget", {u"--orders"_s, u"10"_s}, 2, u"--sqlite ARQUIVO ou --pg"},
        RefusalCase{"TwoTargets",
                    {u"--sqlite"_s, u"{db}"_s, u"--pg"_s, u"dbname=x"_s},
                    2,
                    u"exatamente um destino"},
        RefusalCase{"UnknownOption",
                    {u"--sqlite"_s, u"{db}"_s, u"--linhas"_s, u"5"_s},
                    2,
                    u"opção desconhecida: --linhas"},
        RefusalCase{"MissingValue", {u"--sqlite"_s}, 2, u"--sqlite precisa de um valor"},
        RefusalCase{"OptionWhereAValueIsExpected",
                    {u"--sqlite"_s, u"--orders"_s, u"5"_s},
                    2,
                    u"--sqlite precisa de um valor"},
        RefusalCase{"RepeatedOption",
                    {u"--sqlite"_s, u"{db}"_s, u"--orders"_s, u"5"_s, u"--orders"_s, u"6"_s},
                    2,
                    u"a opção --orders foi dada mais de uma vez"},
        RefusalCase{"OrdersNotANumber",
                    {u"--sqlite"_s, u"{db}"_s, u"--orders"_s, u"mil"_s},
                    2,
                    u"--orders precisa de um número inteiro: mil"},
        RefusalCase{"OrdersNegative",
                    {u"--sqlite"_s, u"{db}"_s, u"--orders"_s, u"-1"_s},
                    1,
                    u"--orders deve estar entre 0 e"},
        RefusalCase{"TooFewProducts",
                    {u"--sqlite"_s, u"{db}"_s, u"--products"_s, u"5"_s},
                    1,
                    u"--products deve estar entre 27 e"},
        RefusalCase{"TooManyProducts",
                    {u"--sqlite"_s, u"{db}"_s, u"--products"_s, u"900000"_s},
                    1,
                    u"--products deve estar entre 27 e 891009"},
        RefusalCase{"SeedNegative",
                    {u"--sqlite"_s, u"{db}"_s, u"--seed"_s, u"-3"_s},
                    2,
                    u"--seed precisa de um número inteiro não negativo"},
        RefusalCase{"MissingFolder", {u"--sqlite"_s, u"{db}/sub/demo.db"_s}, 1, u"não existe"},
        RefusalCase{"PasswordFileWithSqlite",
                    {u"--sqlite"_s, u"{db}"_s, u"--password-file"_s, u"/tmp/x"_s},
                    2,
                    u"--password-file vale só com --pg"},
        RefusalCase{
            "UnreadablePasswordFile",
            {u"--pg"_s, u"host=127.0.0.1 port=1 dbname=x"_s, u"--password-file"_s, u"{db}.senha"_s},
            1,
            u"não foi possível ler o arquivo de senha"},
        RefusalCase{"BadPort",
                    {u"--pg"_s, u"host=127.0.0.1 port=abc dbname=x"_s},
                    1,
                    u"porta PostgreSQL inválida: abc"},
        RefusalCase{
            "UnreachableServer",
            {u"--pg"_s, u"host=127.0.0.1 port=1 dbname=x user=u"_s},
            1,
            u"não foi possível conectar ao PostgreSQL (dbname=x host=127.0.0.1 port=1 user=u)"}),
    [](const auto &info) { return std::string(info.param.name); });

// Help is a success: it exits with 0 and goes to standard output, where the refusals above write
// to standard error.
TEST(DemoDbCommandLine, HelpExplainsTheUse)
{
    const auto result = runBuilder({u"--help"_s});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(u"omv-demo-db --sqlite ARQUIVO"_s)) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(u"OMV_DB_PASSWORD"_s));
}

// Hands over the same secret by file, by environment and inside the connection string, then
// searches both output streams for it. runBuilder drops an inherited OMV_DB_PASSWORD, so the
// variable is set in the second run alone.
TEST(DemoDbCommandLine, PasswordIsNeverShown)
{
    QTemporaryDir dir;
    const QString secret = u"Segr3do-que-ninguem-ve"_s;
    const QString passwordFile = dir.filePath(u"senha"_s);
    {
        // The inner block closes the file, and so flushes it, before the builder has to read it.
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(secret.toUtf8() + "\n");
    }
    // Nothing listens on port 1, so each run fails at the connection and reports it.
    const QString conninfo = u"host=127.0.0.1 port=1 dbname=omv user=omv"_s;
    const demodb::RunResult runs[] = {
        runBuilder({u"--pg"_s, conninfo, u"--password-file"_s, passwordFile}),
        runBuilder({u"--pg"_s, conninfo}, {{u"OMV_DB_PASSWORD"_s, secret}}),
        runBuilder({u"--pg"_s, conninfo + u" password="_s + secret}),
    };
    for (const auto &run : runs) {
        EXPECT_NE(run.exitCode, 0);
        // An empty message would pass the search for the secret without proving anything, so some
        // error text is required first.
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(run.out.contains(secret) || run.err.contains(secret)) << run.err.toStdString();
    }
    // The third run has to be told not to put the password in the connection string, beyond
    // failing without showing it.
    EXPECT_TRUE(runs[2].err.contains(u"não informe a senha na conexão"_s))
        << runs[2].err.toStdString();
}

// Runs one command three times: it creates the file, is refused with exit code 1 and a hint at
// --replace, and succeeds once that option is added.
TEST(DemoDbCommandLine, AnExistingDemoDatabaseIsReplacedOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"demo.db"_s);
    const QStringList build = {u"--sqlite"_s,   file,    u"--orders"_s, u"20"_s,
                               u"--products"_s, u"60"_s, u"--quiet"_s};
    ASSERT_EQ(runBuilder(build).exitCode, 0);

    const auto refused = runBuilder(build);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u"use --replace"_s)) << refused.err.toStdString();

    const auto replaced = runBuilder(build + QStringList{u"--replace"_s});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    demodb::Connection db(file);
    ASSERT_TRUE(db.isOpen()) << db.error().toStdString();
    // The count shows that the replacement is a complete, readable database and not merely a new
    // file.
    EXPECT_EQ(demodb::scalar(db.db(), u"SELECT COUNT(*) FROM PEDIDO"_s).toLongLong(), 20);
    // Only the database is left: no building copy beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"demo.db"_s});
}

// A file that is not a demo database, made either from raw bytes or as a SQLite database with a
// foreign table.
struct ForeignFileCase
{
    const char *name;
    QByteArray content;       // written as the file, unless sqlTable is set
    const char16_t *sqlTable; // a SQLite database with this one table
};

void PrintTo(const ForeignFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class DemoDbReplaceRefusal : public ::testing::TestWithParam<ForeignFileCase>
{
};

// Here --replace is given and must still be refused. The file has to keep its exact bytes, and
// nothing may appear beside it.
TEST_P(DemoDbReplaceRefusal, LeavesAFileItDoesNotRecogniseAsItWas)
{
    const ForeignFileCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"omv.ini"_s);
    // A non-null sqlTable selects the database form; content is then ignored.
    if (c.sqlTable) {
        TConnectionParams database;
        database.databaseName = file;
        ASSERT_EQ(scratch::execute(database, {u"CREATE TABLE "_s + QString::fromUtf16(c.sqlTable) +
                                              u" (A INTEGER)"_s}),
                  QString());
    } else {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
    }
    // Read back from disk because the bytes of the SQLite case are not known beforehand.
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();

    const auto run = runBuilder({u"--sqlite"_s, file, u"--orders"_s, u"20"_s, u"--products"_s,
                                 u"60"_s, u"--quiet"_s, u"--replace"_s});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"não é um banco de demonstração"_s)) << run.err.toStdString();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"omv.ini"_s});
}

// The empty file matters because SQLite opens a file of zero bytes as a valid database without
// tables. The last case is a real database too, but its one table is foreign.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, DemoDbReplaceRefusal,
    ::testing::Values(ForeignFileCase{"SettingsFile", "[database]\ndriver=QSQLITE\npath=demo.db\n",
                                      nullptr},
                      ForeignFileCase{"TextFile", "dados de alguém\n", nullptr},
                      ForeignFileCase{"EmptyFile", "", nullptr},
                      ForeignFileCase{"AnotherApplicationsDatabase", "", u"CONTAS"}),
    [](const auto &info) { return std::string(info.param.name); });

// The parameter is the number of the signal to send.
class DemoDbInterrupted : public ::testing::TestWithParam<int>
{
};

// Starts a build of three million orders so that it is still running when the signal arrives, then
// checks how the process ended and what is left in the folder.
TEST_P(DemoDbInterrupted, RemovesThePartlyBuiltFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"demo.db"_s);
    // Declared after dir, so it is destroyed first: if an assertion ends the test early, the
    // QProcess destructor kills the builder before the folder is removed.
    QProcess process;
    process.start(demodb::builderPath(),
                  {u"--sqlite"_s, file, u"--orders"_s, u"3000000"_s, u"--quiet"_s});
    ASSERT_TRUE(process.waitForStarted(10'000));
    // The build has begun once its file beside the target exists.
    const QString building = file + u".building-"_s + QString::number(process.processId());
    QDeadlineTimer deadline(60'000);
    // waitForFinished(20) serves as the pause between looks and also lets QProcess notice that the
    // child has ended, which state() would otherwise miss without an event loop. The loop stops
    // when the file appears, after 60 seconds, or when the builder exits.
    while (!QFile::exists(building) && !deadline.hasExpired() &&
           process.state() == QProcess::Running)
        process.waitForFinished(20);
    ASSERT_TRUE(QFile::exists(building)) << process.readAllStandardError().toStdString();

    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(30'000));
    // QProcess reports death by a signal as CrashExit, so a builder that cleans up and then exits
    // normally would fail here.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal";
    // Hidden entries are listed too, so a leftover whose name starts with a dot also counts.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "an interrupted build leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, DemoDbInterrupted, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto &info) {
                             // A value other than SIGINT is named Sigterm, so adding a third
                             // signal needs a name of its own here; duplicate names are rejected.
                             return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

// Uses both lower limits, 0 orders and 27 products. Of those 27 product rows 9 are at level 3,
// which leaves 18 for the upper levels of the tree.
TEST(DemoDbCommandLine, ZeroOrdersBuildsTheMasterDataOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"demo.db"_s);
    const auto result =
        runBuilder({u"--sqlite"_s, file, u"--orders"_s, u"0"_s, u"--products"_s, u"27"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    demodb::Connection db(file);
    EXPECT_EQ(demodb::scalar(db.db(), u"SELECT COUNT(*) FROM PEDIDO"_s).toLongLong(), 0);
    EXPECT_EQ(demodb::scalar(db.db(), u"SELECT COUNT(*) FROM PRODUTO WHERE CDNVPRODUTO = '3'"_s)
                  .toLongLong(),
              9);
}

} // namespace
