#include "WorkerDatabase.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString postgresTimeOut = u"57014"_s; // query_canceled: statement_timeout fired
const QString sqliteBusy = u"5"_s;          // SQLITE_BUSY: the busy time-out ran out
const QString sqliteLocked = u"6"_s;        // SQLITE_LOCKED

bool isSqlite(const TConnectionParams &params)
{
    return params.driver == u"QSQLITE"_s;
}

const SqlStatement healthStatement{u"health"_s, u"SELECT 1"_s, u"SELECT 1"_s};

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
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
    QSqlDatabase::removeDatabase(connectionName_);
}

void WorkerDatabase::close()
{
    statements_.clear();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
    }
    broken_ = true;
}

bool WorkerDatabase::sameFileAsOpened() const
{
    return !isSqlite(params_) || fileIdentity(params_.databaseName) == openedFile_;
}

std::optional<ServiceError> WorkerDatabase::ensureOpen()
{
    if (!broken_ && sameFileAsOpened())
        return std::nullopt;
    close();
    if (isSqlite(params_)) {
        openedFile_ = fileIdentity(params_.databaseName);
        if (!openedFile_)
            return missingFile(params_.databaseName);
    }

    db_ = QSqlDatabase::contains(connectionName_) ? QSqlDatabase::database(connectionName_, false)
                                                   : QSqlDatabase::addDatabase(params_.driver, connectionName_);
    db_.setDatabaseName(params_.databaseName);
    db_.setHostName(params_.hostName);
    if (params_.port > 0)
        db_.setPort(params_.port);
    db_.setUserName(params_.userName);
    db_.setPassword(params_.password);
    QString options = params_.connectOptions;
    if (isSqlite(params_)) {
        const QString own = u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(
            statementTimeout_.count());
        options = options.isEmpty() ? own : options + u";"_s + own;
    } else {
        const QString own = u"connect_timeout=5"_s;
        options = options.isEmpty() ? own : options + u";"_s + own;
    }
    db_.setConnectOptions(options);
    if (!db_.open()) {
        const ServiceError error = errorFrom(db_.lastError(), u"conectar ao banco de dados"_s);
        close();
        return ServiceError{ErrorCode::DatabaseUnavailable, error.message, 503};
    }
    if (!isSqlite(params_)) {
        QSqlQuery set(db_);
        set.prepare(u"SELECT set_config('statement_timeout', :P_MS, false)"_s);
        set.bindValue(u":P_MS"_s, QString::number(statementTimeout_.count()));
        if (!set.exec()) {
            const ServiceError error = errorFrom(set.lastError(), u"configurar a sessão"_s);
            close();
            return error;
        }
    }
    broken_ = false;
    return std::nullopt;
}

QSqlQuery *WorkerDatabase::prepared(const SqlStatement &statement, ServiceError *error)
{
    if (const auto notOpen = ensureOpen()) {
        *error = *notOpen;
        return nullptr;
    }
    auto found = statements_.find(statement.name);
    if (found == statements_.end()) {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        if (!query.prepare(isSqlite(params_) ? statement.sqlite : statement.postgres)) {
            *error = failed(query);
            return nullptr;
        }
        found = statements_.insert(statement.name, query);
    }
    return &found.value();
}

ServiceError WorkerDatabase::failed(const QSqlQuery &query)
{
    const ServiceError error = errorFrom(query.lastError(), u"consultar o banco de dados"_s);
    close();
    return error;
}

std::optional<ServiceError> WorkerDatabase::check()
{
    ServiceError error;
    QSqlQuery *query = prepared(healthStatement, &error);
    if (!query)
        return ServiceError{ErrorCode::DatabaseUnavailable, error.message, 503};
    if (!query->exec() || !query->next()) {
        const ServiceError failure = failed(*query);
        return ServiceError{ErrorCode::DatabaseUnavailable, failure.message, 503};
    }
    query->finish();
    return std::nullopt;
}

ServiceError WorkerDatabase::errorFrom(const QSqlError &error, const QString &what) const
{
    const QString code = error.nativeErrorCode();
    const bool timedOut = isSqlite(params_) ? (code == sqliteBusy || code == sqliteLocked)
                                            : code == postgresTimeOut;
    if (timedOut)
        return {ErrorCode::TimedOut,
                u"A consulta ao banco de dados excedeu o tempo limite de %1 ms."_s.arg(
                    statementTimeout_.count()),
                504};
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = u"erro desconhecido"_s;
    return {ErrorCode::Database,
            u"Erro ao %1: %2"_s.arg(what, withoutPassword(text)), 500};
}

// The driver's message says what went wrong; should it ever quote the password, it goes.
QString WorkerDatabase::withoutPassword(QString text) const
{
    if (!params_.password.isEmpty())
        text.replace(params_.password, u"***"_s);
    return text;
}
