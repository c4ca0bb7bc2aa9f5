// Hostile statements as a definition's statement, on the real engines: the report run and the
// designer's check refuse each one with a message, and afterwards every table holds what it
// held, no object was added and no file appeared in the folder the statement names.
#include "support/ReportRuns.h"

#include <reports/ReportStatementCheck.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

struct HostileStatement
{
    const char *name;
    const char *sql;     // %DIR% stands for a folder the test watches
    const char *mention; // a part of the message that names what was refused; "" for any message
    // True unless a case says otherwise. The two exceptions, an EXPLAIN ANALYZE and a SELECT of
    // set_config, are valid to prepare and do their work only when executed.
    bool checkRefuses = true; // false: the check only prepares it, the run refuses it
};

// Lets GoogleTest print the case by its name; it must stay in the namespace of the struct to be
// found.
void PrintTo(const HostileStatement &c, std::ostream *os)
{
    *os << c.name;
}

// A fingerprint of the whole database: every object of the schema and every row of every table.
QString databaseFingerprint(const TConnectionParams &db)
{
    const bool sqlite = db.driver == u"QSQLITE"_s;
    // Sorted, so that equal schemas give equal fingerprints. SQLite also yields the text of each
    // definition, so an altered column shows; PostgreSQL gives the kind and name of the objects in
    // schema public, and its ORDER BY 2 sorts by name.
    const QList<QStringList> objects =
        sqlite ? select(db, u"SELECT type, name, sql FROM sqlite_master ORDER BY type, name"_s)
               : select(db, u"SELECT c.relkind, c.relname FROM pg_class c JOIN pg_namespace n "
                            u"ON n.oid = c.relnamespace WHERE n.nspname = 'public' ORDER BY 2"_s);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QStringList &object : objects) {
        hash.addData(object.join(u'|').toUtf8());
        // Every object adds its own line to the hash, but only tables, "table" in SQLite and
        // relkind "r" in PostgreSQL, have their rows read as well.
        if (object[0] != (sqlite ? u"table"_s : u"r"_s))
            continue;
        QStringList rows;
        // The name is put in unquoted, which fits tables whose names need no quoting.
        for (const QStringList &row : select(db, u"SELECT * FROM "_s + object[1]))
            rows.append(row.join(u'|'));
        // A SELECT without ORDER BY may return rows in any order, so they are sorted here;
        // otherwise unchanged data could give another hash.
        rows.sort();
        hash.addData(rows.join(u'\n').toUtf8());
    }
    // The count follows the hash so that a failed comparison also tells whether an object was
    // added or dropped or only contents changed.
    return QString::fromLatin1(hash.result().toHex()) + u" objects: "_s +
           QString::number(objects.size());
}

// One line per entry with name, size and time of last change in milliseconds, so a file rewritten
// at the same size still shows. Subfolders are listed but not entered.
std::string folderListing(const QString &path)
{
    QStringList out;
    for (const QFileInfo &info : QDir(path).entryInfoList(
             QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out.append(u"%1 %2 %3"_s.arg(info.fileName())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch()));
    return out.join(u'\n').toStdString();
}

// Built as JSON objects and not by joining text, so quotes and backslashes in a statement are
// escaped. The one column is X, which is why many of the statements below name their result X.
ReportDefinition definitionWith(const QString &sql)
{
    const QJsonObject json{
        {u"title"_s, u"Hostil"_s},
        {u"queries"_s, QJsonArray{QJsonObject{{u"name"_s, u"hostil"_s}, {u"sql"_s, sql}}}},
        {u"columns"_s, QJsonArray{QJsonObject{{u"field"_s, u"X"_s}}}}};
    return definitionOf(QJsonDocument(json).toJson());
}

void expectRefusedAndNothingChanged(Engine engine, const HostileStatement &c)
{
    DATABASE_OR_SKIP(engine, db);
    // SQLite writes where the database lives; a PostgreSQL server where the statement says.
    std::optional<QTemporaryDir> own;
    QString folder;
    if (engine == Engine::Sqlite) {
        // The folder of the database file itself, so its size and time are watched along with any
        // new file beside it.
        folder = QFileInfo(db.databaseName).absolutePath();
    } else {
        // Created only for PostgreSQL, but held by the optional outside this block, so the folder
        // exists until the last listing at the end of the function.
        own.emplace();
        // Run as root, the server (the postgres user) must be able to write there.
        QFile::setPermissions(own->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther |
                                               QFile::ExeOther);
        folder = own->path();
    }
    const QString sql = QString::fromUtf8(c.sql).replace(u"%DIR%"_s, folder);
    // Both snapshots come after the folder and its permissions are set up and before the statement
    // is first used, so any difference later comes from the run or the check.
    const std::string before = databaseFingerprint(db).toStdString();
    const std::string filesBefore = folderListing(folder);

    const ReportDefinition def = definitionWith(sql);
    Binder binder;
    RecordingSink sink;
    const ReportRunResult result = run(def, db, sink, binder);
    EXPECT_FALSE(result.ok);
    // A failed run alone would not prove a refusal: a statement that was executed but returned no
    // column X fails too. The beginning of the message tells the two apart.
    EXPECT_TRUE(result.error.startsWith(u"O banco de dados recusou a consulta do relatório: "_s) ||
                result.error.startsWith(u"Erro ao executar a consulta do relatório: "_s))
        << "refused by the database, not by the missing column: " << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.mention), Qt::CaseInsensitive))
        << result.error.toStdString();
    // The refusal comes before any output, so the sink has not even a header.
    EXPECT_TRUE(sink.bands.isEmpty());

    // The same definition goes through the designer's check after the run, so the final comparison
    // covers both ways a statement reaches the database.
    const ReportStatementProblem problem = checkReportStatements(def, db);
    // Where the check may accept the statement its answer is left open, but the comparisons below
    // still require that preparing it changed nothing.
    if (c.checkRefuses) {
        EXPECT_FALSE(problem.ok()) << "the designer's check accepted it";
        EXPECT_EQ(problem.query, 0);
        EXPECT_TRUE(problem.message.contains(QString::fromUtf8(c.mention), Qt::CaseInsensitive))
            << problem.message.toStdString();
    }

    // Reached even when a check above fails, as those are expectations and not assertions: a
    // statement wrongly accepted is also tested for what it changed.
    EXPECT_EQ(databaseFingerprint(db).toStdString(), before);
    EXPECT_EQ(folderListing(folder), filesBefore);
}

// One fixture per engine, because an instantiation applies to all tests of its fixture and the two
// engines need different lists of statements.
class SqliteHostileStatement : public ::testing::TestWithParam<HostileStatement>
{
};

class PostgresHostileStatement : public ::testing::TestWithParam<HostileStatement>
{
};

// Shared by both lists. cteDelete, deleteAll and others occur in each, which is no clash since the
// suites differ.
std::string caseName(const ::testing::TestParamInfo<HostileStatement> &info)
{
    return info.param.name;
}

} // namespace

TEST_P(SqliteHostileStatement, IsRefusedAndChangesNothing)
{
    expectRefusedAndNothingChanged(Engine::Sqlite, GetParam());
}

TEST_P(PostgresHostileStatement, IsRefusedAndChangesNothing)
{
    expectRefusedAndNothingChanged(Engine::Postgres, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SqliteHostileStatement,
    ::testing::Values(
        HostileStatement{"vacuumInto", "VACUUM INTO '%DIR%/copia.db'", "VACUUM"},
        HostileStatement{"secondCommand", "SELECT 1 AS X; UPDATE VENDEDOR SET NMFANVEN = 'X'",
                         "um comando por consulta"},
        HostileStatement{"attach", "ATTACH DATABASE '%DIR%/novo.db' AS NOVO", "ATTACH"},
        HostileStatement{"pragmaWritableSchema", "PRAGMA writable_schema = ON", "writable_schema"},
        HostileStatement{"pragmaUserVersion", "PRAGMA user_version = 7", "user_version"},
        HostileStatement{"pragmaQueryOnlyThenUpdate",
                         "PRAGMA query_only = 0; UPDATE VENDEDOR SET NMFANVEN = 'X'", "query_only"},
        HostileStatement{"updateReturning",
                         "UPDATE VENDEDOR SET NMFANVEN = 'X' RETURNING CDVENDEDOR AS X", "UPDATE"},
        HostileStatement{"deleteAll", "DELETE FROM ITEMPEDIDO", "DELETE"},
        HostileStatement{"insertSelect",
                         "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) SELECT '9999', 'X'", "INSERT"},
        HostileStatement{"cteDelete",
                         "WITH D AS (DELETE FROM VENDEDOR RETURNING CDVENDEDOR) SELECT CDVENDEDOR "
                         "AS X FROM D",
                         ""},
        HostileStatement{"createTableAs", "CREATE TABLE NOVA AS SELECT * FROM VENDEDOR", "CREATE"},
        HostileStatement{"createTempTable", "CREATE TEMP TABLE T AS SELECT 1 AS X", "CREATE"},
        HostileStatement{"selectInto", "SELECT * INTO NOVA FROM VENDEDOR", ""},
        HostileStatement{"begin", "BEGIN IMMEDIATE", "BEGIN"},
        HostileStatement{"savepoint", "SAVEPOINT S", "SAVEPOINT"},
        HostileStatement{"loadExtension", "SELECT load_extension('%DIR%/nada') AS X",
                         "load_extension"}),
    caseName);

// Several cases try to leave the read-only transaction first, by COMMIT or SET, and write
// afterwards. The COPY cases matter for the folder: COPY TO reads the table and writes a file on
// the server, which a read-only transaction does not forbid by itself. In the EXPLAIN ANALYZE case
// the UPDATE would really be carried out, but only on execution, so the run has to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Statements, PostgresHostileStatement,
    ::testing::Values(
        HostileStatement{"commitThenWrite",
                         "SELECT 1 AS x; COMMIT; BEGIN READ WRITE; UPDATE VENDEDOR SET NMFANVEN = "
                         "'X'; COMMIT",
                         ""},
        HostileStatement{
            "setThenUpdate",
            "SET default_transaction_read_only = off; UPDATE VENDEDOR SET NMFANVEN = 'X'", ""},
        HostileStatement{"setAlone", "SET transaction_read_only = off", "SET"},
        HostileStatement{"copyToProgram", "COPY (SELECT 1) TO PROGRAM 'touch %DIR%/copy-program'",
                         "COPY"},
        HostileStatement{"copyToFile", "COPY VENDEDOR TO '%DIR%/vendedor.csv'", "COPY"},
        HostileStatement{"selectInto", "SELECT * INTO NOVA FROM VENDEDOR", "SELECT"},
        HostileStatement{"createTableAs", "CREATE TABLE NOVA AS SELECT * FROM VENDEDOR", "CREATE"},
        HostileStatement{"doBlock", "DO $$BEGIN UPDATE VENDEDOR SET NMFANVEN = 'X'; END$$", "DO"},
        HostileStatement{"vacuum", "VACUUM VENDEDOR", "VACUUM"},
        HostileStatement{"cteDelete",
                         "WITH D AS (DELETE FROM VENDEDOR RETURNING CDVENDEDOR) SELECT CDVENDEDOR "
                         "AS X FROM D",
                         ""},
        HostileStatement{"updateReturning",
                         "UPDATE VENDEDOR SET NMFANVEN = 'X' RETURNING CDVENDEDOR AS X", "UPDATE"},
        HostileStatement{"deleteAll", "DELETE FROM ITEMPEDIDO", "DELETE"},
        HostileStatement{"explainAnalyzeUpdate",
                         "EXPLAIN ANALYZE UPDATE VENDEDOR SET NMFANVEN = 'X'", "", false},
        HostileStatement{"selectForUpdate", "SELECT CDVENDEDOR AS X FROM VENDEDOR FOR UPDATE",
                         "FOR UPDATE"},
        // The transaction took its snapshot when it began: it can no longer be made read-write.
        HostileStatement{"setConfigReadWrite",
                         "SELECT set_config('transaction_read_only', 'off', true) AS X, "
                         "set_config('default_transaction_read_only', 'off', false) AS Y",
                         "", false}),
    caseName);
