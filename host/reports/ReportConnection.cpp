#include "ReportConnection.h"

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>

#include <QSqlError>
#include <sqlite3.h>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
TConnectionParams readOnly(TConnectionParams params)
{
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
    end();
    sqlite3_close_v2(sqlite_);
}

bool ReportConnection::openSqliteHandle(QString *error)
{
    const TConnectionParams &params = connection_->Params();
    // The options Qt's driver was given, read the way it reads them.
    const QStringList options = params.connectOptions.split(u';', Qt::SkipEmptyParts);
    int flags = SQLITE_OPEN_READONLY;
    int busyMilliseconds = 5000; // Qt's driver waits as long for a locked file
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
        sqlite3_close_v2(sqlite_);
        sqlite_ = nullptr;
        connection_->Close();
        return false;
    }
    sqlite3_busy_timeout(sqlite_, busyMilliseconds);
    return true;
}

sqlite3 *ReportConnection::sqliteHandle() const
{
    return sqlite_;
}

bool ReportConnection::open(QString *error)
{
    try {
        connection_->Open();
    } catch (const Exception &e) {
        *error = e.Message();
        return false;
    }
    if (driver() == u"QSQLITE"_s)
        return openSqliteHandle(error);
    if (driver() == u"QPSQL"_s) {
        QSqlQuery set(connection_->database());
        if (!set.exec(u"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"_s)) {
            *error = u"Não foi possível abrir %1 somente para leitura: %2"_s.arg(
                description(), set.lastError().text());
            connection_->Close();
            return false;
        }
    }
    return true;
}

QString ReportConnection::driver() const
{
    return connection_->Driver();
}

QString ReportConnection::description() const
{
    return connection_->Description();
}

QSqlDatabase ReportConnection::database() const
{
    return connection_->database();
}

bool ReportConnection::begin(QString *error)
{
    if (driver() != u"QPSQL"_s)
        return true;
    QSqlDatabase db = database();
    // The statement sets the transaction itself read-only: a definition that turns the session
    // default back (set_config) cannot lift it for the transaction already running.
    QSqlQuery start(db);
    if (!db.transaction() || !start.exec(u"SET TRANSACTION READ ONLY"_s)) {
        *error = u"Não foi possível iniciar a leitura em %1: %2"_s.arg(
            description(), db.lastError().text() + start.lastError().text());
        return false;
    }
    inTransaction_ = true;
    return true;
}

void ReportConnection::end()
{
    if (inTransaction_) {
        database().rollback();
        inTransaction_ = false;
    }
}
