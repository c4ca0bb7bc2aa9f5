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
    if (transaction_ == Transaction::Wanted && qstrcmp(text, "ROLLBACK") != 0 &&
        !openTransaction(error))
        return false;
    PGresult *result = PQexec(conn_, text);
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok)
        *error = errorText(result);
    PQclear(result);
    return ok;
}

QList<QByteArray> PostgresReportSession::transactionSetup(const QString &zone) const
{
    // SET LOCAL lasts as long as the transaction: through a pooler in transaction mode the next
    // transaction may run on another server connection, and a setting made for the whole
    // session would stay behind on this one for other clients. For the same reason the formats
    // the values are read in are set here: another client's session may have changed them on
    // the server connection this transaction runs on.
    QList<QByteArray> setup{"BEGIN TRANSACTION READ ONLY", "SET LOCAL DateStyle = ISO",
                            "SET LOCAL bytea_output = hex"};
    if (!zone.isEmpty()) {
        const QByteArray name = zone.toUtf8();
        if (char *literal = PQescapeLiteral(conn_, name.constData(), size_t(name.size()))) {
            setup.append("SET LOCAL TimeZone = " + QByteArray(literal));
            PQfreemem(literal);
        }
    }
    // No limit is said as well (0): another client's limit may be in force on the connection.
    const QString timeout = postgresStatementTimeoutMs(params_);
    setup.append("SET LOCAL statement_timeout = " +
                 (timeout.isEmpty() ? QByteArray("0") : timeout.toLatin1()));
    // The first query takes the snapshot.
    setup.append("SELECT 1");
    return setup;
}

bool PostgresReportSession::begin(QString *)
{
    // The transaction is read-only from its start, and its first query takes the snapshot: from
    // then on the server refuses to make it read-write (transaction_read_only can no longer be
    // turned off), whatever a statement says. No round trip of its own: the settings and the
    // snapshot go ahead of the first statement (queueBegin).
    if (transaction_ == Transaction::None)
        transaction_ = Transaction::Wanted;
    return true;
}

QString PostgresReportSession::beginFailed(const QString &reason) const
{
    return u"Não foi possível iniciar a leitura em %1: %2"_s.arg(description(), reason);
}

bool PostgresReportSession::openTransaction(QString *error)
{
    QByteArray text;
    for (const QByteArray &command : transactionSetup_)
        text += command + "; ";
    transaction_ = Transaction::Open;
    PGresult *result = PQexec(conn_, text.constData());
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok)
        *error = beginFailed(errorText(result));
    PQclear(result);
    if (!ok && PQtransactionStatus(conn_) == PQTRANS_IDLE)
        transaction_ = Transaction::None;
    return ok;
}

int PostgresReportSession::queueBegin()
{
    if (transaction_ != Transaction::Wanted)
        return 0;
    transaction_ = Transaction::Open;
    int queued = 0;
    for (const QByteArray &command : transactionSetup_) {
        if (PQsendQueryParams(conn_, command.constData(), 0, nullptr, nullptr, nullptr, nullptr,
                              0) != 1)
            break;
        ++queued;
    }
    return queued;
}

bool PostgresReportSession::begun(const std::vector<PGresult *> &results, QString *error)
{
    for (const PGresult *result : results) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            *error = beginFailed(errorText(result));
            return false;
        }
    }
    return true;
}

bool PostgresReportSession::takeRollbackWithNext()
{
    return std::exchange(rollbackWithNext_, false) && transaction_ == Transaction::Open;
}

std::vector<PGresult *> PostgresReportSession::pipelineResults(std::size_t commands)
{
    std::vector<PGresult *> results;
    // Between two commands PQgetResult gives null once; twice in a row, nothing more is coming
    // (the connection broke on the way).
    bool betweenCommands = false;
    for (;;) {
        PGresult *result = PQgetResult(conn_);
        if (!result) {
            if (betweenCommands)
                break;
            betweenCommands = true;
            continue;
        }
        betweenCommands = false;
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        if (results.size() < commands)
            results.push_back(result);
        else
            PQclear(result);
    }
    return results;
}

void PostgresReportSession::endPipeline()
{
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF)
        return;
    pipelineResults(0); // keeps none: every result up to the sync is cleared
    PQexitPipelineMode(conn_);
    if (transaction_ == Transaction::Open && PQtransactionStatus(conn_) == PQTRANS_IDLE)
        transaction_ = Transaction::None;
}

void PostgresReportSession::end()
{
    drain();
    rollbackWithNext_ = false;
    if (transaction_ == Transaction::Open && conn_) {
        QString ignored;
        command("ROLLBACK", &ignored);
    }
    transaction_ = Transaction::None;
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
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) {
        endPipeline();
    } else {
        while (PGresult *rest = PQgetResult(conn_))
            PQclear(rest);
    }
    // A statement cancelled in the middle fails the transaction; the next statement gets a fresh
    // read-only one.
    if (transaction_ == Transaction::Open && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        QString ignored;
        command("ROLLBACK", &ignored);
        transaction_ = Transaction::Wanted;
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
