/*
 * Writes the generated demo rows into a new SQLite file or into a PostgreSQL database, in a fixed
 * order: schema, rows, indexes, planner statistics. build() turns the requested counts into a
 * DemoScale and hands it to the routine for the engine; both routines open a named connection,
 * begin a transaction and run the shared load(). They differ in how they protect existing data:
 * one builds a sibling file and renames it, the other drops and reloads inside one transaction.
 * The small helpers turn failed Qt SQL calls into DemoBuildError, so undoing a build is left to
 * the catch blocks, which rethrow.
 */
#include "DemoDatabaseBuilder.h"

#include "DemoBuildError.h"
#include "DemoSchema.h"
#include "InterruptCleanup.h"
#include "PgConnectionInfo.h"
#include "SqlBatchInserter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Removes the named connection once every handle on it is gone: declare it before them.
class ConnectionName
{
public:
    explicit ConnectionName(QString name) : m_name(std::move(name)) {}
    // Qt warns and breaks the remaining queries if a connection is removed while a QSqlDatabase or
    // QSqlQuery still uses it. Locals die in reverse order of declaration, so a name declared
    // first is removed last, also when an exception or an early return leaves the scope.
    ~ConnectionName() { QSqlDatabase::removeDatabase(m_name); }
    // A copy would remove the same connection a second time.
    Q_DISABLE_COPY_MOVE(ConnectionName)
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

QSqlDatabase addConnection(const SqlDialect &dialect, const QString &name)
{
    // Checked up front because addDatabase() does not throw for an unknown driver; it returns an
    // invalid connection whose later errors would not name the package to install.
    if (!QSqlDatabase::isDriverAvailable(dialect.driverName())) {
        throw DemoBuildError(u"o driver Qt %1 não está instalado (pacote %2)"_s.arg(
            dialect.driverName(), dialect.engine() == DemoEngine::Sqlite ? u"libqt6sql6-sqlite"_s
                                                                         : u"libqt6sql6-psql"_s));
    }
    return QSqlDatabase::addDatabase(dialect.driverName(), name);
}

void execute(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        // Only the first line of the statement, cut to 80 characters, goes into the message, so a
        // long CREATE TABLE does not bury the database's own error.
        throw DemoBuildError(u"falha ao executar \"%1\": %2"_s.arg(
            sql.section(u'\n', 0, 0).left(80), query.lastError().text().trimmed()));
    }
}

void executeAll(QSqlDatabase &db, const QStringList &statements)
{
    for (const QString &sql : statements)
        execute(db, sql);
}

void begin(QSqlDatabase &db)
{
    if (!db.transaction())
        throw DemoBuildError(
            u"não foi possível iniciar a transação: %1"_s.arg(db.lastError().text().trimmed()));
}

void commit(QSqlDatabase &db)
{
    if (!db.commit())
        throw DemoBuildError(
            u"não foi possível gravar a transação: %1"_s.arg(db.lastError().text().trimmed()));
}

// Prints "pedidos 35% (350000 de 1000000)" at every 5% of a long build.
DemoDataGenerator::Progress percentReporter(const DemoDatabaseBuilder::ProgressLine &line,
                                            qint64 orders)
{
    // Shorter builds get an empty function, the same as when the caller passed no line callback.
    // load() repeats this threshold for its index message, so change both together.
    constexpr qint64 longBuild = 20'000;
    if (!line || orders < longBuild)
        return {};
    // The lambda is mutable because it keeps the last printed percentage between calls; -1 means
    // nothing has been printed yet.
    return [line, last = qint64(-1)](qint64 done, qint64 total) mutable {
        const qint64 percent = total > 0 ? done * 100 / total : 100;
        // Prints once per 5% band: after 34, a call with 35 or 36 prints and the calls up to 39
        // are skipped. The test on last is needed for the first call, since -1 / 5 is 0 in C++ and
        // 0% would otherwise count as already printed.
        if (percent / 5 == last / 5 && last >= 0)
            return;
        last = percent;
        line(u"pedidos %1% (%2 de %3)"_s.arg(percent).arg(done).arg(total));
    };
}

// Schema, rows, then indexes and keys; the caller has opened a transaction.
DemoCounts load(QSqlDatabase &db, const SqlDialect &dialect, const DemoScale &scale, quint64 seed,
                qint64 commitEvery, const DemoDatabaseBuilder::ProgressLine &progress)
{
    const DemoSchema schema = DemoSchema::forEngine(dialect);
    executeAll(db, schema.beforeLoad());

    DemoCounts counts;
    {
        // The scope ends the inserter before the indexes are created on the same connection.
        SqlBatchInserter inserter(db, dialect, commitEvery);
        DemoDataGenerator generator(scale, seed);
        counts = generator.generate(inserter, percentReporter(progress, scale.orders));
        // The rows must all have been handed to the database before afterLoad() builds indexes and
        // keys over them.
        inserter.flush();
    }
    if (progress && scale.orders >= 20'000)
        progress(u"criando índices"_s);
    executeAll(db, schema.afterLoad());
    return counts;
}

// True when file is a SQLite database that holds demo tables and nothing else: the only kind of
// file --replace may overwrite (a settings or text file named by mistake is not).
bool isDemoSqliteDatabase(const QString &file)
{
    {
        QFile in(file);
        // A file shorter than 16 bytes gives a shorter array and fails the comparison too. The
        // inner scope closes the file before SQLite opens it.
        if (!in.open(QIODevice::ReadOnly) || in.read(16) != QByteArray("SQLite format 3\0", 16))
            return false;
    }
    QStringList demoNames;
    for (const DemoTable table : demoTablesInLoadOrder())
        demoNames.append(demoTableName(table).toString());
    // Both flags are needed: an SQLite database without tables has nothing foreign in it, yet is
    // refused because no demo table was found.
    bool hasDemoTable = false;
    bool onlyDemoTables = true;
    {
        const ConnectionName connection(u"omv-demo-db-existing"_s);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection.name());
        db.setDatabaseName(file);
        // Read-only, so that looking at a file that may belong to something else cannot change or
        // create it.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (!db.open())
            return false;
        QSqlQuery query(db);
        // SQLite's own tables are left out of the check. ANALYZE adds sqlite_stat1 to a finished
        // build, which would otherwise count as a foreign table and block the next --replace.
        if (!query.exec(
                u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"_s))
            return false;
        while (query.next()) {
            if (demoNames.contains(query.value(0).toString().toUpper()))
                hasDemoTable = true;
            else
                onlyDemoTables = false;
        }
        // Drops the statement's hold on the connection before it is closed and its name removed.
        query = QSqlQuery();
        db.close();
    }
    return hasDemoTable && onlyDemoTables;
}

QString readPassword(const QString &file)
{
    // Without a file the password comes from the environment; an unset variable gives an empty
    // string.
    if (file.isEmpty())
        return qEnvironmentVariable("OMV_DB_PASSWORD");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DemoBuildError(
            u"não foi possível ler o arquivo de senha %1: %2"_s.arg(file, f.errorString()));
    // Only the first line counts. Spaces are kept, since they may belong to the password; just the
    // carriage return of a CRLF file is cut, so "abc \r\n" gives "abc ".
    QString password = QString::fromUtf8(f.readAll()).section(u'\n', 0, 0);
    if (password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

} // namespace

DemoDatabaseBuilder::DemoDatabaseBuilder(DemoDbOptions options) : m_options(std::move(options))
{}

QString DemoDatabaseBuilder::targetDescription() const
{
    if (m_options.engine == DemoEngine::Sqlite)
        return QFileInfo(m_options.sqliteFile).absoluteFilePath();
    QString error;
    // A connection string that does not parse is no error here: the description falls back to the
    // bare engine name, and buildPostgres() reports the problem when it parses the string again.
    const auto info = PgConnectionInfo::parse(m_options.pgConnection, &error);
    return info ? u"PostgreSQL "_s + info->describe() : u"PostgreSQL"_s;
}

DemoCounts DemoDatabaseBuilder::build(const ProgressLine &progress)
{
    QString error;
    // The counts are checked before any file or connection is touched, so a bad --orders or
    // --products leaves no trace.
    const auto scale = DemoScale::forCounts(m_options.orders, m_options.products,
                                            DemoDataGenerator::productCategories(), &error);
    if (!scale)
        throw DemoBuildError(error);
    return m_options.engine == DemoEngine::Sqlite ? buildSqlite(*scale, progress)
                                                  : buildPostgres(*scale, progress);
}

DemoCounts DemoDatabaseBuilder::buildSqlite(const DemoScale &scale, const ProgressLine &progress)
{
    const QFileInfo target(m_options.sqliteFile);
    const QString targetPath = target.absoluteFilePath();
    // A directory is refused even with --replace; an existing file is refused only without it.
    if (target.exists() && (target.isDir() || !m_options.replace)) {
        throw DemoBuildError(
            target.isDir()
                ? u"%1 é uma pasta"_s.arg(targetPath)
                : u"o arquivo %1 já existe; use --replace para substituí-lo"_s.arg(targetPath));
    }
    // Reached with an existing file only when --replace was given.
    if (target.exists() && !isDemoSqliteDatabase(targetPath))
        throw DemoBuildError(
            u"%1 não é um banco de demonstração (um arquivo SQLite só com as "
            u"tabelas da demonstração); --replace não o substitui"_s.arg(targetPath));
    if (!target.absoluteDir().exists())
        throw DemoBuildError(u"a pasta %1 não existe"_s.arg(target.absolutePath()));

    // Built beside the target and renamed over it only when complete.
    const QString buildPath =
        targetPath + u".building-"_s + QString::number(QCoreApplication::applicationPid());
    // A file left under this name by an earlier process with the same id would be opened as an
    // existing database, and creating the schema would collide with its tables.
    QFile::remove(buildPath);

    const SqlDialect dialect(DemoEngine::Sqlite);
    DemoCounts counts;
    // Stands outside the try block, so it lives until the function returns, past the closing of
    // the connection and through the rename.
    const InterruptCleanup removeIfInterrupted(buildPath);
    try {
        // Declared inside the try block: unwinding destroys db and then removes the connection
        // before the catch block deletes the file.
        const ConnectionName connection(u"omv-demo-db-sqlite"_s);
        QSqlDatabase db = addConnection(dialect, connection.name());
        db.setDatabaseName(buildPath);
        if (!db.open())
            throw DemoBuildError(
                u"não foi possível criar %1: %2"_s.arg(buildPath, db.lastError().text().trimmed()));

        // A file nobody else sees until the rename: no journal, no syncs, one writer.
        for (const QString &pragma :
             {u"PRAGMA journal_mode = OFF"_s, u"PRAGMA synchronous = OFF"_s,
              u"PRAGMA locking_mode = EXCLUSIVE"_s, u"PRAGMA temp_store = MEMORY"_s,
              u"PRAGMA cache_size = -262144"_s})
            execute(db, pragma);

        begin(db);
        counts = load(db, dialect, scale, m_options.seed, 200'000, progress);
        commit(db);
        // Planner statistics from a sample of each index: enough for the report queries, and a
        // fraction of the time of a full scan on a large build.
        execute(db, u"PRAGMA analysis_limit = 1000"_s);
        // Comes after load(), since the indexes it samples are created at the end of that call.
        execute(db, u"ANALYZE"_s);
        db.close();
    } catch (...) {
        QFile::remove(buildPath);
        throw;
    }

    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(buildPath).constData(),
                    QFile::encodeName(targetPath).constData()) != 0) {
        // Read first, because removing the file may overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(buildPath);
        throw DemoBuildError(u"não foi possível gravar %1: %2"_s.arg(targetPath, reason));
    }
    return counts;
}

DemoCounts DemoDatabaseBuilder::buildPostgres(const DemoScale &scale, const ProgressLine &progress)
{
    QString error;
    const auto info = PgConnectionInfo::parse(m_options.pgConnection, &error);
    if (!info)
        throw DemoBuildError(error);
    const QString password = readPassword(m_options.passwordFile);

    const SqlDialect dialect(DemoEngine::Postgres);
    // Must come before db, so that the connection is removed after the handle is gone.
    const ConnectionName connection(u"omv-demo-db-pg"_s);
    QSqlDatabase db = addConnection(dialect, connection.name());
    db.setHostName(info->host);
    // Without a positive port the driver keeps its own default.
    if (info->port > 0)
        db.setPort(info->port);
    db.setDatabaseName(info->databaseName);
    db.setUserName(info->userName);
    db.setPassword(password);
    db.setConnectOptions(info->connectOptions);
    if (!db.open()) {
        throw DemoBuildError(u"não foi possível conectar ao PostgreSQL (%1): %2"_s.arg(
            info->describe(), db.lastError().text().trimmed()));
    }

    // Both settings are made before the transaction and last for this session only; the server's
    // configuration stays as it is.
    execute(db, u"SET synchronous_commit TO OFF"_s);
    execute(db, u"SET client_min_messages TO WARNING"_s);

    // One transaction: a failed build, --replace included, leaves the database as it was.
    DemoCounts counts;
    begin(db);
    try {
        QStringList existing;
        {
            // The scope ends the query before tables are dropped and loaded on the same
            // connection.
            QSqlQuery query(db);
            if (!query.prepare(
                    u"SELECT 1 FROM information_schema.tables "
                    u"WHERE table_schema = current_schema() AND upper(table_name) = ?"_s))
                throw DemoBuildError(query.lastError().text().trimmed());
            // The statement is prepared once and run per table. PostgreSQL folds unquoted names to
            // lower case, hence upper() in the query; current_schema() is also where unqualified
            // CREATE TABLE statements put their tables.
            for (const DemoTable table : demoTablesInLoadOrder()) {
                query.addBindValue(demoTableName(table).toString());
                if (!query.exec())
                    throw DemoBuildError(query.lastError().text().trimmed());
                if (query.next())
                    existing.append(demoTableName(table).toString());
            }
        }
        if (!existing.isEmpty() && !m_options.replace) {
            throw DemoBuildError(
                u"o banco já tem as tabelas %1; use --replace para substituí-las"_s.arg(
                    existing.join(u", "_s)));
        }
        const auto tables = demoTablesInLoadOrder();
        // Goes backwards through the load order, so tables filled last are dropped first. Only
        // tables found above are dropped: a DROP of a missing one would fail and abort the whole
        // transaction.
        for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
            if (existing.contains(demoTableName(*it).toString()))
                execute(db, u"DROP TABLE "_s + demoTableName(*it) + u" CASCADE"_s);
        }

        counts = load(db, dialect, scale, m_options.seed, 0, progress);
        commit(db);
    } catch (...) {
        // Brings back the dropped tables as well, since PostgreSQL's DDL is transactional. The
        // original exception is then passed on.
        db.rollback();
        throw;
    }

    // Our tables only: the catalogue's are not ours to analyse.
    QStringList names;
    for (const DemoTable table : demoTablesInLoadOrder())
        names.append(demoTableName(table).toString());
    execute(db, u"ANALYZE "_s + names.join(u", "_s));
    db.close();
    return counts;
}
