#include "ReportConnection.h"

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>

#include <QSqlError>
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
}

bool ReportConnection::open(QString *error)
{
    try {
        connection_->Open();
    } catch (const Exception &e) {
        *error = e.Message();
        return false;
    }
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
