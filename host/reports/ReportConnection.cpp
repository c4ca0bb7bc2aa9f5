/*
 * Keeps a report's connection read-only by choosing a path per driver. The constructor only
 * prepares the parameters; open() then sends PostgreSQL to its own session, while other drivers go
 * through the Qt connection, with SQLite getting a second native handle on the same database.
 * begin() and end() act on the PostgreSQL session alone and do nothing for the rest, so callers
 * can use the same sequence everywhere: open, begin, statements, end.
 */
#include "ReportConnection.h"

#include "PostgresReportSession.h"
#include "SqliteReportAuthorizer.h"

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
TConnectionParams readOnly(TConnectionParams params)
{
    // The flag is appended, so options already set survive: "QSQLITE_OPEN_URI" becomes
    // "QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY".
    if (params.driver == u"QSQLITE"_s) {
        params.connectOptions = params.connectOptions.isEmpty()
                                    ? u"QSQLITE_OPEN_READONLY"_s
                                    : params.connectOptions + u";QSQLITE_OPEN_READONLY"_s;
    }
    return params;
}
} // namespace

ReportConnection::ReportConnection(const TConnectionParams &params)
    : connection_(std::make_unique<TADOConnection>())
{
    connection_->SetParams(readOnly(params));
}

ReportConnection::~ReportConnection()
{
    // The transaction ends while its session still exists, and the handle closes before
    // authorizer_, a member, is destroyed after this body. Closing a null handle does nothing.
    end();
    sqlite3_close_v2(sqlite_);
    postgres_.reset();
}

bool ReportConnection::openSqliteHandle(QString *error)
{
    const TConnectionParams &params = connection_->Params();
    // The options Qt's driver was given, read the way it reads them.
    const QStringList options = params.connectOptions.split(u';', Qt::SkipEmptyParts);
    int flags = SQLITE_OPEN_READONLY;
    int busyMilliseconds = 5000; // Qt's driver waits as long for a locked file
    // The timeout is in seconds: 30 gives 30000 ms and outranks a QSQLITE_BUSY_TIMEOUT option,
    // which counts only when this is zero or less.
    if (params.statementTimeout > 0)
        busyMilliseconds = params.statementTimeout * 1000;
    for (const QString &option : options) {
        const QString key = option.section(u'=', 0, 0).trimmed();
        if (key == u"QSQLITE_OPEN_URI"_s)
            flags |= SQLITE_OPEN_URI;
        else if (key == u"QSQLITE_BUSY_TIMEOUT"_s && params.statementTimeout <= 0)
            busyMilliseconds = option.section(u'=', 1).trimmed().toInt();
    }
    const QByteArray name = params.databaseName.toUtf8();
    if (sqlite3_open_v2(name.constData(), &sqlite_, flags, nullptr) != SQLITE_OK) {
        *error = u"Não foi possível abrir %1 somente para leitura: %2"_s.arg(
            description(), QString::fromUtf8(sqlite3_errmsg(sqlite_)));
        // A failed open can still leave a handle, which holds the message read above, so it is
        // closed after that. Nulling it keeps the destructor from closing it twice.
        sqlite3_close_v2(sqlite_);
        sqlite_ = nullptr;
        connection_->Close();
        return false;
    }
    sqlite3_busy_timeout(sqlite_, busyMilliseconds);
    // No schema trickery (writable_schema and the like) and no extension loading, whatever a
    // statement asks; the authorizer lets it only read.
    sqlite3_db_config(sqlite_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(sqlite_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    authorizer_ = std::make_unique<SqliteReportAuthorizer>();
    authorizer_->install(sqlite_);
    return true;
}

sqlite3 *ReportConnection::sqliteHandle() const
{
    return sqlite_;
}

SqliteReportAuthorizer *ReportConnection::sqliteAuthorizer() const
{
    return authorizer_.get();
}

PostgresReportSession *ReportConnection::postgresSession() const
{
    return postgres_.get();
}

bool ReportConnection::open(QString *error)
{
    // Here connection_ is never opened; it only supplies the parameters.
    if (driver() == u"QPSQL"_s) {
        postgres_ = std::make_unique<PostgresReportSession>(connection_->Params());
        if (postgres_->open(error))
            return true;
        postgres_.reset();
        return false;
    }
    try {
        connection_->Open();
    } catch (const Exception &e) {
        *error = e.Message();
        return false;
    }
    if (driver() == u"QSQLITE"_s)
        return openSqliteHandle(error);
    return true;
}

QString ReportConnection::driver() const
{
    return connection_->Driver();
}

QString ReportConnection::description() const
{
    return postgres_ ? postgres_->description() : connection_->Description();
}

QSqlDatabase ReportConnection::database() const
{
    return connection_->database();
}

bool ReportConnection::begin(QString *error)
{
    if (!postgres_)
        return true;
    if (!postgres_->begin(error))
        return false;
    inTransaction_ = true;
    return true;
}

void ReportConnection::end()
{
    // Clearing the flag makes a second call harmless, such as the destructor's after an explicit
    // end().
    if (inTransaction_ && postgres_)
        postgres_->end();
    inTransaction_ = false;
}

void ReportConnection::endWithNextStatement()
{
    // inTransaction_ stays set, so end() must still follow.
    if (inTransaction_ && postgres_)
        postgres_->rollbackWithNextStatement();
}
