/*
 * Runs a transaction on the SQL connection behind a TDatabase. StartTransaction sets active_,
 * which Commit and Rollback require and clear; the destructor rolls back one still active. Each of
 * them looks the connection up again through database_.
 */
#include "TTransaction.h"

#include "Exceptions.h"
#include "TADOConnection.h"
#include "TDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {
// The QPointer turns null when the database object is destroyed, so that case raises the same
// error as a database never set.
TADOConnection &connectionOf(const QPointer<TDatabase> &database)
{
    if (!database || !database->Connection())
        throw EDatabaseError(u"A transação não tem banco de dados."_s);
    return *database->Connection();
}
} // namespace

TTransaction::TTransaction(QObject *owner) : QObject(owner)
{}

TTransaction::~TTransaction()
{
    // Tests each link itself instead of calling connectionOf, because an exception must not leave
    // a destructor.
    if (active_ && database_ && database_->Connection() && database_->Connected())
        database_->Connection()->database().rollback();
}

TDatabase *TTransaction::DefaultDatabase() const
{
    return database_.data();
}

void TTransaction::SetDefaultDatabase(TDatabase *database)
{
    database_ = database;
}

void TTransaction::StartTransaction()
{
    if (active_)
        throw EDatabaseError(u"A transação já está ativa."_s);
    TADOConnection &connection = connectionOf(database_);
    connection.EnsureConnected();
    connection.aboutToExecute(nullptr);
    QSqlDatabase db = connection.database();
    if (!db.transaction())
        throw EDatabaseError(u"Não foi possível iniciar a transação em %1: %2"_s.arg(
            connection.Description(), db.lastError().text()));
    // Set only once the driver has accepted, so a refused start leaves the object inactive and can
    // be tried again.
    active_ = true;
}

void TTransaction::Commit()
{
    if (!active_)
        throw EDatabaseError(u"A transação não está ativa."_s);
    TADOConnection &connection = connectionOf(database_);
    QSqlDatabase db = connection.database();
    // Cleared after the lookup but before the commit: a missing database leaves the transaction
    // active, a refused commit leaves it inactive.
    active_ = false;
    if (!db.commit())
        throw EDatabaseError(u"Não foi possível confirmar a transação em %1: %2"_s.arg(
            connection.Description(), db.lastError().text()));
}

void TTransaction::Rollback()
{
    if (!active_)
        throw EDatabaseError(u"A transação não está ativa."_s);
    TADOConnection &connection = connectionOf(database_);
    QSqlDatabase db = connection.database();
    active_ = false;
    if (!db.rollback())
        throw EDatabaseError(u"Não foi possível desfazer a transação em %1: %2"_s.arg(
            connection.Description(), db.lastError().text()));
}
