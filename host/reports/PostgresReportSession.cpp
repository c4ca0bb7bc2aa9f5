#include "PostgresReportSession.h"

#include <vcl/PostgresSessionSettings.h>

#include <QList>
#include <libpq-fe.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

PostgresReportSession::PostgresReportSession(const TConnectionParams &params) : params_(params)
{}

PostgresReportSession::~PostgresReportSession()
{
    end();
    if (conn_)
        PQfinish(conn_);
}

QString PostgresReportSession::description() const
{
    QString server = params_.hostName.isEmpty() ? u"localhost"_s : params_.hostName;
    if (params_.port > 0)
        server += u':' + QString::number(params_.port);
    return u"%1 %2/%3"_s.arg(params_.driver, server, params_.databaseName);
}

bool PostgresReportSession::open(QString *error)
{
    const auto fail = [&](const QString &reason) {
        *error = u"Não foi possível conectar ao banco de dados %1: %2"_s.arg(description(), reason);
        return false;
    };
    if (params_.databaseName.isEmpty())
        return fail(u"nenhum banco de dados configurado."_s);

    // Keywords and values apart (never one connection string put together from pieces), so that
    // no setting can smuggle another in.
    std::vector<std::pair<QByteArray, QByteArray>> settings;
    // Only the options the settings give go in the startup packet: a connection pooler refuses
    // that parameter, and without it libpq reads PGOPTIONS. The session's own settings are given
    // to each transaction instead (begin).
    QByteArray options;
    // The driver options of the settings, "KEY=VALUE;...", as the Qt driver takes them.
    for (const QString &option : params_.connectOptions.split(u';', Qt::SkipEmptyParts)) {
        const QString key = option.section(u'=', 0, 0).trimmed();
        const QString value = option.section(u'=', 1).trimmed();
        if (key.isEmpty())
            continue;
        if (key == u"options"_s)
            options += (options.isEmpty() ? "" : " ") + value.toUtf8();
        else
            settings.emplace_back(key.toUtf8(), value.toUtf8());
    }
    if (!params_.hostName.isEmpty())
        settings.emplace_back("host", params_.hostName.toUtf8());
    if (params_.port > 0)
        settings.emplace_back("port", QByteArray::number(params_.port));
    settings.emplace_back("dbname", params_.databaseName.toUtf8());
    if (!params_.userName.isEmpty())
        settings.emplace_back("user", params_.userName.toUtf8());
    if (!params_.password.isEmpty())
        settings.emplace_back("password", params_.password.toUtf8());
    if (params_.connectTimeout > 0)
        settings.emplace_back("connect_timeout", QByteArray::number(params_.connectTimeout));
    settings.emplace_back("client_encoding", "UTF8");
    settings.emplace_back("fallback_application_name", "omv-reports");
    if (!options.isEmpty()) {
        // Given options replace PGOPTIONS in libpq; it stays in force before them.
        const QByteArray environment = qgetenv("PGOPTIONS");
        if (!environment.isEmpty())
            options = environment + ' ' + options;
        settings.emplace_back("options", options);
    }
    const QString zone = postgresSessionTimeZone();

    std::vector<const char *> keys, values;
    for (const auto &[key, value] : settings) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_)
        return fail(u"sem memória para a conexão."_s);
    if (PQstatus(conn_) != CONNECTION_OK) {
        QString reason =
            withoutPassword(QString::fromUtf8(PQerrorMessage(conn_)).trimmed(), params_);
        PQfinish(conn_);
        conn_ = nullptr;
        if (params_.connectTimeout > 0 && reason.contains(u"timeout expired"_s))
            reason =
                u"o servidor não respondeu em %1 s (%2)."_s.arg(params_.connectTimeout).arg(reason);
        return fail(reason.isEmpty() ? u"erro desconhecido."_s : reason);
    }
    transactionSetup_ = transactionSetup(zone);
    // The zone date-time parameters are given in: the one set above, else the server's.
    zone_ = QTimeZone(zone.toLatin1());
    if (!zone_.isValid()) {
        zone_ = QTimeZone::utc();
        if (const char *serverZone = PQparameterStatus(conn_, "TimeZone")) {
            const QTimeZone named(serverZone);
            if (named.isValid())
                zone_ = named;
        }
    }
    return true;
}

bool PostgresReportSession::command(const char *text, QString *error)
{
    PGresult *result = PQexec(conn_, text);
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok)
        *error = errorText(result);
    PQclear(result);
    return ok;
}

QByteArray PostgresReportSession::transactionSetup(const QString &zone) const
{
    // SET LOCAL lasts as long as the transaction: through a pooler in transaction mode the next
    // transaction may run on another server connection, and a setting made for the whole
    // session would stay behind on this one for other clients. For the same reason the formats
    // the values are read in are set here: another client's session may have changed them on
    // the server connection this transaction runs on.
    QByteArray setup = "BEGIN TRANSACTION READ ONLY; SET LOCAL DateStyle = ISO; "
                       "SET LOCAL bytea_output = hex;";
    if (!zone.isEmpty()) {
        const QByteArray name = zone.toUtf8();
        if (char *literal = PQescapeLiteral(conn_, name.constData(), size_t(name.size()))) {
            setup += " SET LOCAL TimeZone = " + QByteArray(literal) + ';';
            PQfreemem(literal);
        }
    }
    // No limit is said as well (0): another client's limit may be in force on the connection.
    const QString timeout = postgresStatementTimeoutMs(params_);
    setup += " SET LOCAL statement_timeout = " +
             (timeout.isEmpty() ? QByteArray("0") : timeout.toLatin1()) + ';';
    // The first query takes the snapshot.
    return setup + " SELECT 1";
}

bool PostgresReportSession::begin(QString *error)
{
    // The transaction is read-only from its start, and its first query takes the snapshot: from
    // then on the server refuses to make it read-write (transaction_read_only can no longer be
    // turned off), whatever a statement says. One round trip: the settings and the snapshot go
    // with the BEGIN.
    QString reason;
    inTransaction_ = true;
    if (command(transactionSetup_.constData(), &reason))
        return true;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE)
        inTransaction_ = false;
    *error = u"Não foi possível iniciar a leitura em %1: %2"_s.arg(description(), reason);
    return false;
}

void PostgresReportSession::end()
{
    drain();
    if (inTransaction_ && conn_) {
        QString ignored;
        command("ROLLBACK", &ignored);
    }
    inTransaction_ = false;
}

void PostgresReportSession::drain()
{
    if (!busy_ || !conn_)
        return;
    busy_ = false;
    if (PGcancel *cancel = PQgetCancel(conn_)) {
        char message[256];
        PQcancel(cancel, message, int(sizeof message));
        PQfreeCancel(cancel);
    }
    while (PGresult *rest = PQgetResult(conn_))
        PQclear(rest);
    // A statement cancelled in the middle fails the transaction; the next statement gets a fresh
    // read-only one.
    if (inTransaction_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        QString ignored;
        command("ROLLBACK", &ignored);
        inTransaction_ = false;
        begin(&ignored);
    }
}

QString PostgresReportSession::errorText(const pg_result *result) const
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && qstrcmp(state, PostgresQueryCanceled) == 0 && params_.statementTimeout > 0)
        return statementTimeoutText(params_.statementTimeout);
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    QString text =
        QString::fromUtf8(message && *message ? message : PQerrorMessage(conn_)).trimmed();
    text = withoutPassword(text, params_);
    return text.isEmpty() ? u"erro desconhecido."_s : text;
}
