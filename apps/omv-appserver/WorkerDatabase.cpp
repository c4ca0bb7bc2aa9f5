/*
 * Keeps one named database connection open from call to call, for SQLite or PostgreSQL, and turns
 * its failures into service errors. Each statement first passes through ensureOpen(), which opens
 * the connection if needed and, for SQLite, runs reads inside a short-lived transaction. SQLite
 * rows are then read by SqliteReader and PostgreSQL rows through a prepared QSqlQuery. A failed
 * statement closes the connection, and broken_ makes the next one open it afresh. An error is
 * therefore read from the driver before close() runs.
 */
#include "WorkerDatabase.h"

#include <vcl/SqlConnectionSetup.h>

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

#include <sys/stat.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString postgresTimeOut = u"57014"_s; // query_canceled: statement_timeout fired
const QString sqliteBusy = u"5"_s;          // SQLITE_BUSY: the busy time-out ran out
const QString sqliteLocked = u"6"_s;        // SQLITE_LOCKED

bool isSqlite(const TConnectionParams &params)
{
    return params.driver == u"QSQLITE"_s;
}

// The tables and columns the methods read: a file of random bytes, an empty database or one of
// another schema fails here as the calls would. WHERE 1 = 0 reads no row.
const QString healthSql =
    u"SELECT P.CDFILIAL, P.IDBLPRCOMEST, L.NRLOCALENTRCLIENTE, L.DSLOCALENTRCLIENTE, "
    u"L.CDCLIENTE, C.NRINSJURCLIE, C.NMFANTCLIE, C.IDTPIJURCLIE "
    u"FROM PARAMFILIAL P, LOCALENTRCLIENTE L, CLIENTE C WHERE 1 = 0"_s;
// One text serves both dialects, as it uses nothing particular to either engine.
const SqlStatement healthStatement{u"health"_s, healthSql, healthSql};

// PostgreSQL errors that mean the session itself is gone (the server restarted or ended it), as
// opposed to a statement it refused: SQLSTATE class 08 and the administrator's shutdown codes.
bool sessionLost(const QSqlError &error)
{
    // A code such as "08006" counts as lost, by its first two characters; "57014", the statement
    // time-out, does not, as the session outlives it.
    if (error.type() == QSqlError::ConnectionError)
        return true;
    const QString code = error.nativeErrorCode();
    if (code.startsWith(u"08"_s) || code == u"57P01"_s || code == u"57P02"_s || code == u"57P03"_s)
        return true;
    // libpq reports a connection cut under it without any SQLSTATE.
    return code.isEmpty();
}

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Device and inode together identify the file: one renamed over the old path has another
    // inode, while one written in place keeps its own.
    return std::pair<quint64, quint64>(quint64(info.st_dev), quint64(info.st_ino));
}

ServiceError missingFile(const QString &path)
{
    return {ErrorCode::DatabaseUnavailable,
            u"O arquivo do banco de dados %1 não existe."_s.arg(path), 503};
}

} // namespace

WorkerDatabase::WorkerDatabase(const TConnectionParams &params, int workerIndex,
                               std::chrono::milliseconds statementTimeout)
    : params_(params),
      connectionName_(u"omv-appserver-worker-%1"_s.arg(workerIndex)),
      statementTimeout_(statementTimeout)
{
}

WorkerDatabase::~WorkerDatabase()
{
    close();
    // Qt wants no handle or query of a connection in use when it is removed, so close() has to
    // come first.
    QSqlDatabase::removeDatabase(connectionName_);
}

// The order matters: the queries and SqliteReader's statements belong to the connection and must
// go before it closes. Dropping db_ releases the handle, but the connection stays registered under
// its name for open() to take up again. May be called when nothing is open.
void WorkerDatabase::close()
{
    readSince_.reset();
    statements_.clear();
    sqliteReader_.reset();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
    }
    broken_ = true;
}

bool WorkerDatabase::sameFileAsOpened() const
{
    // A file that has since disappeared also compares as different, so open() runs and reports it
    // missing.
    return !isSqlite(params_) || fileIdentity(params_.databaseName) == openedFile_;
}

std::optional<ServiceError> WorkerDatabase::ensureOpen()
{
    // PostgreSQL gets no transaction here and is opened only when broken_ is set; SQLite needs the
    // checks of ensureSqliteRead() before each statement.
    if (isSqlite(params_))
        return ensureSqliteRead();
    return broken_ ? open() : std::nullopt;
}

std::optional<ServiceError> WorkerDatabase::ensureSqliteRead()
{
    const auto now = std::chrono::steady_clock::now();
    // Within readWindow, statements share one transaction, and so one view of the data, and skip
    // both the file check and a new BEGIN. The window counts from the start of the transaction,
    // not from the last statement, so steady use cannot stretch it.
    if (!broken_ && readSince_ && now - *readSince_ < readWindow)
        return std::nullopt; // the file was checked when the transaction began
    // Ends the old transaction before the file is looked at. Its commit can fail and close the
    // connection, which is why broken_ is tested only afterwards.
    idle();
    if (broken_ || !sameFileAsOpened()) {
        if (auto error = open())
            return error;
    }
    if (!db_.transaction())
        return failedSession(u"iniciar a leitura"_s);
    readSince_ = now;
    return std::nullopt;
}

std::optional<ServiceError> WorkerDatabase::open()
{
    close();
    if (isSqlite(params_)) {
        // Taken before the file is opened: should the file be replaced in between, the identities
        // differ at the next check and it is opened again, rather than the old one being read on.
        openedFile_ = fileIdentity(params_.databaseName);
        if (!openedFile_)
            return missingFile(params_.databaseName);
    }

    // After a close() the name is still registered, and adding it twice would make Qt replace the
    // connection with a warning. The false keeps database() from opening it before the options are
    // set.
    db_ = QSqlDatabase::contains(connectionName_) ? QSqlDatabase::database(connectionName_, false)
                                                   : QSqlDatabase::addDatabase(params_.driver, connectionName_);
    applyConnectionParams(db_, params_);
    QString options = params_.connectOptions;
    if (isSqlite(params_)) {
        // With a time-out of 2000 ms and configured options "A", the result is
        // "A;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000".
        const QString own = u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(
            statementTimeout_.count());
        options = options.isEmpty() ? own : options + u";"_s + own;
    } else {
        const QString own = u"connect_timeout=5"_s;
        options = options.isEmpty() ? own : options + u";"_s + own;
    }
    db_.setConnectOptions(options);
    if (!db_.open()) {
        // Only the message is kept: whatever the cause, a connection that cannot be opened is
        // reported as unavailable, with 503.
        const ServiceError error = errorFrom(db_.lastError(), u"conectar ao banco de dados"_s);
        close();
        return ServiceError{ErrorCode::DatabaseUnavailable, error.message, 503};
    }
    if (!isSqlite(params_)) {
        QSqlQuery set(db_);
        // SET takes no bound parameters, but set_config() does. The false makes the setting last
        // for the session instead of one transaction.
        set.prepare(u"SELECT set_config('statement_timeout', :P_MS, false)"_s);
        set.bindValue(u":P_MS"_s, QString::number(statementTimeout_.count()));
        if (!set.exec()) {
            const ServiceError error = errorFrom(set.lastError(), u"configurar a sessão"_s);
            close();
            return error;
        }
    }
    // Set only once the session is fully configured; the failures above leave it true, so the next
    // statement tries again.
    broken_ = false;
    return std::nullopt;
}

void WorkerDatabase::idle()
{
    // readSince_ is set only for SQLite, so this does nothing on PostgreSQL or when no read is
    // open.
    if (!readSince_)
        return;
    readSince_.reset();
    if (!db_.commit())
        close(); // opened afresh before the next statement
}

ServiceError WorkerDatabase::failedSession(const QString &what)
{
    const ServiceError error = errorFrom(db_.lastError(), what);
    close();
    return error;
}

// Returns null with *error filled on failure. The pointer leads into statements_, so it must not
// be used after close(), which empties it.
QSqlQuery *WorkerDatabase::prepared(const SqlStatement &statement, ServiceError *error)
{
    if (const auto notOpen = ensureOpen()) {
        *error = *notOpen;
        return nullptr;
    }
    auto found = statements_.find(statement.name);
    if (found == statements_.end()) {
        QSqlQuery query(db_);
        // Rows are read once from front to back, so the driver need not keep them; it has to be
        // told before the query runs.
        query.setForwardOnly(true);
        if (!query.prepare(isSqlite(params_) ? statement.sqlite : statement.postgres)) {
            *error = failed(query);
            return nullptr;
        }
        found = statements_.insert(statement.name, query);
    }
    return &found.value();
}

std::optional<ServiceError> WorkerDatabase::readInto(const SqlStatement &statement,
                                                     const QList<std::pair<QString, QString>> &values,
                                                     DataPacket &packet, const QVariant &fill)
{
    if (isSqlite(params_)) {
        if (const auto notOpen = ensureOpen())
            return notOpen;
        if (!sqliteReader_) {
            const QVariant handle = db_.driver()->handle();
            // The handle comes as a QVariant, and the cast below is valid only if it holds exactly
            // a sqlite3 pointer. The reader borrows that pointer, and close() destroys the reader
            // first.
            if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
                return ServiceError{ErrorCode::Database, u"Erro ao consultar o banco de dados: conexão SQLite sem acesso direto."_s, 500};
            sqliteReader_ = std::make_unique<SqliteReader>(*static_cast<sqlite3 *const *>(handle.constData()));
        }
        if (const auto failure = sqliteReader_->read(statement.name, statement.sqlite, values, packet, fill)) {
            const ServiceError error = errorFrom(*failure);
            close();
            return error;
        }
        return std::nullopt;
    }
    ServiceError error;
    QSqlQuery *query = prepared(statement, &error);
    if (!query)
        return error;
    for (const auto &[name, value] : values)
        query->bindValue(name, value);
    if (!query->exec())
        return failed(*query);
    return readRows(*query, packet, fill);
}

// The rows of an executed query into packet, field by field by name. Fields the query does not
// give take fill's value.
std::optional<ServiceError> WorkerDatabase::readRows(QSqlQuery &query, DataPacket &packet, const QVariant &fill)
{
    const QSqlRecord record = query.record();
    QList<int> columns;
    // A field the query lacks gets -1, which selects fill below. A column that is there but null
    // gives a null value, not fill.
    for (const TFieldDef &field : packet.fields)
        columns.append(record.indexOf(field.name));
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i) < 0) {
                row.append(fill);
                continue;
            }
            const QVariant value = query.value(columns.at(i));
            if (value.isNull())
                row.append(QVariant());
            else if (packet.fields.at(i).type == ftFloat)
                row.append(value.toDouble());
            else
                row.append(value.toString());
        }
        packet.rows.append(std::move(row));
    }
    // next() returns false both at the end and on an error, so only lastError() tells a complete
    // result from one cut short.
    if (query.lastError().isValid())
        return failed(query);
    // Frees the result but keeps the query prepared for its next use.
    query.finish();
    return std::nullopt;
}

ServiceError WorkerDatabase::failed(const QSqlQuery &query)
{
    const ServiceError error = errorFrom(query.lastError(), u"consultar o banco de dados"_s);
    // Both reads of the error precede close(), which may destroy the very query passed in when it
    // empties statements_.
    lost_ = !isSqlite(params_) && sessionLost(query.lastError());
    close();
    return error;
}

bool WorkerDatabase::takeLostSession()
{
    // Reading the flag clears it, so one lost session is reported once and cannot cause repeated
    // retries.
    return std::exchange(lost_, false);
}

std::optional<ServiceError> WorkerDatabase::check()
{
    idle(); // a fresh look at the file and the database
    for (int attempt = 0;; ++attempt) {
        ServiceError error;
        QSqlQuery *query = prepared(healthStatement, &error);
        if (query && query->exec()) {
            query->finish();
            return std::nullopt;
        }
        // A null query means prepared() has already filled error and closed what it had to; only a
        // failed exec() is handled here.
        if (query)
            error = failed(*query);
        // A session the server ended is opened again once before the database is called away.
        if (attempt == 0 && takeLostSession())
            continue;
        return ServiceError{ErrorCode::DatabaseUnavailable, error.message, 503};
    }
}

ServiceError WorkerDatabase::errorFrom(const QSqlError &error, const QString &what) const
{
    const QString code = error.nativeErrorCode();
    // Only the engine in use is consulted, as the codes have different meanings: "5" and "6" are
    // SQLite's, "57014" is PostgreSQL's.
    const bool timedOut = isSqlite(params_) ? (code == sqliteBusy || code == sqliteLocked)
                                            : code == postgresTimeOut;
    if (timedOut)
        return statementTimedOut();
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = u"erro desconhecido"_s;
    return {ErrorCode::Database,
            u"Erro ao %1: %2"_s.arg(what, withoutPassword(text)), 500};
}

ServiceError WorkerDatabase::statementTimedOut() const
{
    return {ErrorCode::TimedOut,
            u"A consulta ao banco de dados excedeu o tempo limite de %1 ms."_s.arg(statementTimeout_.count()),
            504};
}

ServiceError WorkerDatabase::errorFrom(const SqliteReader::Failure &failure) const
{
    // These are primary codes, which match because SqliteReader has already cut extended codes
    // down to them.
    if (failure.code == SQLITE_BUSY || failure.code == SQLITE_LOCKED)
        return statementTimedOut();
    const QString text = failure.message.trimmed();
    return {ErrorCode::Database,
            u"Erro ao consultar o banco de dados: %1"_s.arg(text.isEmpty() ? u"erro desconhecido"_s : text), 500};
}

// The driver's message says what went wrong; should it ever quote the password, it goes.
QString WorkerDatabase::withoutPassword(QString text) const
{
    // Replacing an empty string would put "***" between all the characters of the message.
    if (!params_.password.isEmpty())
        text.replace(params_.password, u"***"_s);
    return text;
}
