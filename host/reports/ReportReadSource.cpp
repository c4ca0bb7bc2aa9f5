/*
 * Opens the connection a report reads from. open() clears the earlier state and tries the replica
 * if there is one; openReplica connects, asks the standby how fresh it is and keeps the connection
 * only when it passes. Otherwise the primary is opened, with the refusal kept as the freshness
 * text.
 */
#include "ReportReadSource.h"

#include "PostgresReportSession.h"
#include "ReportConnection.h"

#include <vcl/StandbyFreshness.h>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {
// Reads row 0 only, so the caller first makes sure there is one. An SQL null gives a null QString,
// where PQgetvalue alone would give an empty text.
QString column(const PGresult *result, int field)
{
    if (PQgetisnull(result, 0, field))
        return {};
    return QString::fromUtf8(PQgetvalue(result, 0, field));
}
} // namespace

ReportReadSource::ReportReadSource() = default;

ReportReadSource::~ReportReadSource() = default;

bool ReportReadSource::openReplica(const ReadReplica &replica, QString *why, QString *error)
{
    // Held locally until every check has passed: an early return closes it and leaves the members
    // as open() reset them.
    auto connection = std::make_unique<ReportConnection>(replica.params);
    QString reason;
    if (!connection->open(&reason)) {
        *why = u"a réplica não respondeu"_s;
        *error = u"A réplica de leitura não está disponível. %1"_s.arg(reason);
        return false;
    }
    PostgresReportSession *session = connection->postgresSession();
    PGresult *result = PQexec(session->handle(), StandbyFreshnessQuery);
    std::optional<StandbyFreshness> freshness;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 &&
        PQnfields(result) == 3)
        freshness = StandbyFreshness::fromColumns(column(result, 0), column(result, 1),
                                                  column(result, 2));
    else
        reason = session->errorText(result);
    // Freed only here, after both branches have read from it.
    PQclear(result);
    // Reached with a reason when the query failed or had another shape, and without one when its
    // columns could not be read as a freshness.
    if (!freshness) {
        *why = u"não foi possível ler o atraso da réplica"_s;
        *error = u"Não foi possível ler o atraso da réplica de leitura %1: %2"_s.arg(
            connection->description(), reason.isEmpty() ? u"resposta inesperada."_s : reason);
        return false;
    }
    if (const QString refusal = freshness->refusal(replica.maxLagSeconds); !refusal.isEmpty()) {
        *why = refusal;
        *error = u"A réplica de leitura não pode ser usada: %1."_s.arg(refusal);
        return false;
    }
    const std::optional<qint64> until = freshness->dataUntilMs();
    freshness_ = until ? dataUntilText(*until, session->zone())
                       : u"Dados da réplica (nenhuma transação recebida desde que iniciou)"_s;
    connection_ = std::move(connection);
    readsReplica_ = true;
    return true;
}

bool ReportReadSource::open(const TConnectionParams &primary,
                            const std::optional<ReadReplica> &replica, QString *error)
{
    // The old transaction is ended before its connection is dropped, so the same object can be
    // opened again.
    end();
    connection_.reset();
    readsReplica_ = false;
    freshness_.clear();
    if (replica) {
        QString why;
        if (openReplica(*replica, &why, error))
            return true;
        // With a limit of 0 the primary is not tried, and the caller gets the message openReplica
        // left in error.
        if (replica->maxLagSeconds == 0)
            return false;
        freshness_ = primaryInsteadText(why);
    }
    connection_ = std::make_unique<ReportConnection>(primary);
    if (connection_->open(error))
        return true;
    // A connection that failed to open is dropped, so connection() gives null and end() does
    // nothing.
    connection_.reset();
    return false;
}

void ReportReadSource::end()
{
    if (connection_)
        connection_->end();
}
