/*
 * Owns one named Qt SQL connection and opens, closes and re-establishes it, raising EDatabaseError
 * when it cannot. Open checks the stored parameters, registers or reuses the Qt connection, and
 * marks it connected only after the driver and the session steps have succeeded. Where the driver
 * is not listed as supporting several results at once, aboutToExecute makes the other attached
 * readers fetch their remaining rows before a statement runs. Close drops those readers, and
 * RecoverLostConnection is a probe followed by Close and Open.
 */
#include "TADOConnection.h"

#include "PostgresSessionSettings.h"
#include "SqlConnectionSetup.h"

#include "Exceptions.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;

struct TADOConnection::Private
{
    QString name;
    TConnectionParams params;
    std::optional<ReadReplica> replica;
    // Keyed by the reader's address, which serves only as an identity; the function fetches the
    // rows that reader still has pending.
    QHash<const void *, std::function<void()>> readers;
    // The object's own state, not the driver's: it stays true when the server drops the
    // connection, which is how RecoverLostConnection knows there is something to restore.
    bool connected = false;
};

TADOConnection::TADOConnection(QObject *owner) : QObject(owner), d(std::make_unique<Private>())
{
    // A name of its own, so that several connections (a host and a test, two test databases)
    // never share a Qt connection by accident.
    d->name = u"omv-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TADOConnection::~TADOConnection()
{
    Close();
    if (QSqlDatabase::contains(d->name))
        QSqlDatabase::removeDatabase(d->name);
}

void TADOConnection::SetParams(const TConnectionParams &params)
{
    // Qt fixes the driver when a connection is added, so the old one is removed and the next Open
    // adds it again with the new driver. Closing comes first, while the old parameters still
    // apply.
    Close();
    if (QSqlDatabase::contains(d->name))
        QSqlDatabase::removeDatabase(d->name);
    d->params = params;
}

const TConnectionParams &TADOConnection::Params() const
{
    return d->params;
}

void TADOConnection::SetReplica(const std::optional<ReadReplica> &replica)
{
    // Only stored here: the open connection is neither closed nor redirected.
    d->replica = replica;
}

const std::optional<ReadReplica> &TADOConnection::Replica() const
{
    return d->replica;
}

QString TADOConnection::Driver() const
{
    return d->params.driver;
}

QString TADOConnection::Description() const
{
    return connectionDescription(d->params);
}

QString TADOConnection::ConnectionName() const
{
    return d->name;
}

bool TADOConnection::Connected() const
{
    return d->connected;
}

void TADOConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    if (d->connected)
        return;
    const TConnectionParams &p = d->params;
    // Builds the exception without throwing it, so each check below reads as a throw.
    const auto fail = [this](const QString &reason) {
        return EDatabaseError(
            u"Não foi possível conectar ao banco de dados %1: %2"_s.arg(Description(), reason));
    };
    if (p.driver.isEmpty())
        throw fail(u"nenhum driver configurado."_s);
    if (!QSqlDatabase::isDriverAvailable(p.driver))
        throw fail(u"o driver %1 não está instalado."_s.arg(p.driver));
    if (p.databaseName.isEmpty())
        throw fail(u"nenhum banco de dados configurado."_s);
    // Qt's SQLite driver would create an empty file in place of a missing one.
    const bool sqliteFile = p.driver == u"QSQLITE"_s && p.databaseName != u":memory:"_s &&
                            !p.databaseName.startsWith(u"file:"_s);
    if (sqliteFile && !QFileInfo::exists(p.databaseName))
        throw fail(u"o arquivo não existe."_s);
    if (sqliteFile && QFileInfo(p.databaseName).isDir())
        throw fail(u"é uma pasta, não um arquivo de banco de dados."_s);

    // Close leaves the Qt connection registered, so a second Open finds it here. The false keeps
    // database() from opening it before the parameters and options are set.
    QSqlDatabase db = QSqlDatabase::contains(d->name)
                          ? QSqlDatabase::database(d->name, false)
                          : QSqlDatabase::addDatabase(p.driver, d->name);
    applyConnectionParams(db, p);
    db.setConnectOptions(qtDriverOptions(p));
    if (!db.open()) {
        // Never let a driver's message carry the secret along.
        QString reason = withoutPassword(db.lastError().text().trimmed(), p);
        db.close();
        // "timeout expired" is libpq's wording. The user gets the configured limit in seconds,
        // with the driver's text kept in parentheses.
        if (p.connectTimeout > 0 && reason.contains(u"timeout expired"_s))
            reason = u"o servidor não respondeu em %1 s (%2)."_s.arg(p.connectTimeout).arg(reason);
        throw fail(reason.isEmpty() ? u"erro desconhecido."_s : reason);
    }
    if (sqliteFile)
        requireSqliteDatabase(db);
    if (p.driver == u"QPSQL"_s) {
        const QString refused = setUpPostgresSession(db, p, Description());
        // The text already names the connection, so it is thrown as it is instead of going through
        // fail, which would name it twice.
        if (!refused.isEmpty()) {
            db.close();
            throw EDatabaseError(refused);
        }
    }
    // Set before the signal, so a slot that asks Connected() sees true. Any throw above leaves it
    // false.
    d->connected = true;
    emit connectedChanged(true);
}

void TADOConnection::requireSqliteDatabase(QSqlDatabase &db)
{
    // SQLite opens any file lazily; reading its schema is what tells a database from a text file.
    QSqlQuery probe(db);
    if (!probe.exec(u"SELECT COUNT(*) FROM sqlite_master"_s)) {
        const QString reason = probe.lastError().text().trimmed();
        // Replacing the query releases its statement before the connection closes; the reason was
        // copied first because it goes with the query.
        probe = QSqlQuery();
        db.close();
        throw EDatabaseError(
            u"Não foi possível conectar ao banco de dados %1: o arquivo não é um banco de dados "
            u"SQLite (%2)."_s.arg(Description(), reason));
    }
}

QString TADOConnection::ErrorText(const QSqlError &error) const
{
    // PostgreSQL's query_canceled: the statement time-out of the session cut it short.
    if (error.nativeErrorCode() == QLatin1StringView(PostgresQueryCanceled) &&
        d->params.statementTimeout > 0)
        return statementTimeoutText(d->params.statementTimeout);
    const QString text = error.text().trimmed();
    return text.isEmpty() ? u"erro desconhecido."_s : text;
}

// True means a new connection was made and the caller's statement can be tried again; false means
// there was none to restore or the present one still answers. Throws when reconnecting fails, and
// the object is then left disconnected.
bool TADOConnection::RecoverLostConnection()
{
    if (!d->connected)
        return false;
    {
        // The inner block ends this handle and the probe before Close runs on the same connection.
        QSqlDatabase db = QSqlDatabase::database(d->name, false);
        if (db.isOpen()) {
            QSqlQuery probe(db);
            if (probe.exec(u"SELECT 1"_s))
                return false; // the connection answers: the failure was the statement's own
        }
    }
    // Needed because Open returns at once while connected is true. It also discards the attached
    // readers, whose pending rows went with the old connection.
    Close();
    try {
        Open();
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(
            u"A conexão com o banco de dados foi perdida e não pôde ser refeita. "_s +
            error.Message());
    }
    return true;
}

void TADOConnection::EnsureConnected()
{
    if (!d->connected)
        Open();
}

void TADOConnection::Close()
{
    if (!d->connected)
        return;
    // Sent while the connection is still open and the readers are attached, so listeners can
    // finish with it. Readers left after that are dropped without fetching their rows.
    emit aboutToDisconnect();
    d->readers.clear();
    QSqlDatabase::database(d->name, false).close();
    d->connected = false;
    emit connectedChanged(false);
}

QSqlDatabase TADOConnection::database() const
{
    // Before the first Open there is no registered connection, and the caller gets an invalid
    // QSqlDatabase. The false again prevents an implicit open.
    return QSqlDatabase::contains(d->name) ? QSqlDatabase::database(d->name, false)
                                           : QSqlDatabase();
}

bool TADOConnection::SupportsConcurrentResults() const
{
    // Any driver not named here is treated as unable to keep several results, which costs extra
    // fetching in aboutToExecute.
    return d->params.driver == u"QSQLITE"_s || d->params.driver == u"QIBASE"_s;
}

void TADOConnection::attachReader(const void *reader, std::function<void()> readRest)
{
    // Attaching the same reader again replaces its function.
    d->readers.insert(reader, std::move(readRest));
}

void TADOConnection::detachReader(const void *reader)
{
    d->readers.remove(reader);
}

void TADOConnection::aboutToExecute(const void *reader)
{
    if (SupportsConcurrentResults())
        return;
    // Reading the rest detaches a reader, so work on a copy.
    const auto readers = d->readers;
    for (auto it = readers.cbegin(); it != readers.cend(); ++it) {
        // The reader about to execute is skipped: its old rows are not fetched on its own account.
        if (it.key() != reader)
            it.value()();
    }
}
