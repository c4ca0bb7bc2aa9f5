#include "PostgresRowCursor.h"

#include "PostgresReportSession.h"
#include "PostgresValueConversion.h"
#include "ReportStatementCommand.h"

#include <QRegularExpression>
#include <algorithm>
#include <libpq-fe.h>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

PostgresRowCursor::PostgresRowCursor(PostgresReportSession &session) : session_(session)
{}

PostgresRowCursor::~PostgresRowCursor()
{
    // PQclear accepts null. A statement still unread has to be drained here, or its results would
    // stay on the connection for the session's next user; the session must therefore outlive the
    // cursor.
    PQclear(row_);
    if (!done_)
        session_.drain();
}

bool PostgresRowCursor::prepare(PostgresReportSession &session, const QString &statement,
                                Prepared *out, QString *serverError, QString *refusal,
                                QString *startError)
{
    pg_conn *conn = session.handle();
    out->positional = toPositionalPlaceholders(statement);
    const QByteArray text = out->positional.text.toUtf8();
    // The unnamed statement: prepared again by each query, freed with the session. The commands
    // that open the transaction (the first statement's), its PREPARE and the question of its
    // parameters' and columns' types go in one flight, a single wait on a distant server (a
    // pipeline: the server skips what follows a command that fails). Nothing of the statement
    // runs here: whether it may run is known from its description.
    int setup = 0;
    bool sent = PQenterPipelineMode(conn) == 1;
    if (sent)
        setup = session.queueBegin();
    sent = sent &&
           PQsendPrepare(conn, "", text.constData(), int(out->positional.names.size()), nullptr) ==
               1 &&
           PQsendDescribePrepared(conn, "") == 1 && PQpipelineSync(conn) == 1;
    std::vector<PGresult *> results =
        sent ? session.pipelineResults(std::size_t(setup) + 2) : std::vector<PGresult *>{};
    session.endPipeline();
    const auto clearAll = [&] {
        for (PGresult *result : results)
            PQclear(result);
    };
    if (setup > 0) {
        const auto opened =
            results.begin() + std::ptrdiff_t(std::min(results.size(), std::size_t(setup)));
        std::vector<PGresult *> opening(results.begin(), opened);
        if (opening.size() < std::size_t(setup))
            opening.push_back(nullptr); // the connection broke on the way: its own message
        if (!session.begun(opening, startError)) {
            clearAll();
            return false;
        }
        for (PGresult *result : opening)
            PQclear(result);
        results.erase(results.begin(), opened);
    }
    if (results.size() < 2) {
        *serverError = session.errorText(results.empty() ? nullptr : results.front());
        clearAll();
        return false;
    }
    PGresult *made = results[0], *description = results[1];
    for (PGresult *step : {made, description}) {
        if (PQresultStatus(step) != PGRES_COMMAND_OK) {
            *serverError = session.errorText(step);
            clearAll();
            return false;
        }
    }
    PQclear(made);
    out->parameterTypes.clear();
    for (int p = 0; p < PQnparams(description); ++p)
        out->parameterTypes.append(PQparamtype(description, p));
    out->fieldNames.clear();
    out->fieldTypes.clear();
    for (int f = 0; f < PQnfields(description); ++f) {
        out->fieldNames.append(QString::fromUtf8(PQfname(description, f)));
        out->fieldTypes.append(PQftype(description, f));
    }
    PQclear(description);
    if (out->fieldNames.isEmpty()) {
        const QString command = reportStatementCommand(statement);
        *refusal = command.isEmpty()
                       ? u"a consulta não devolve linhas; a de um relatório só lê (SELECT)."_s
                       : u"o comando %1 não devolve linhas; a consulta de um relatório só lê "
                         u"(SELECT)."_s.arg(command);
        return false;
    }
    return true;
}

QString PostgresRowCursor::check(PostgresReportSession &session, const QString &statement)
{
    Prepared prepared;
    QString serverError, refusal, startError;
    if (!prepare(session, statement, &prepared, &serverError, &refusal, &startError))
        return !startError.isEmpty() ? startError : serverError.isEmpty() ? refusal : serverError;
    return writeInPlan(session, prepared);
}

QString PostgresRowCursor::writeInPlan(PostgresReportSession &session, const Prepared &prepared)
{
    // A write that returns rows (RETURNING, a WITH that changes data) or a row lock prepares like
    // a query; the run's read-only transaction refuses it when it runs. Its plan shows it, and
    // EXPLAIN gives the plan without running the statement (its parameters NULL). A plan that
    // cannot be had says nothing: the savepoint keeps the check's transaction usable.
    pg_conn *conn = session.handle();
    QString ignored;
    // SAVEPOINT works only inside a transaction; without one the plan is not examined and the
    // answer is empty.
    if (!session.command("SAVEPOINT report_check", &ignored))
        return {};
    const QByteArray text = "EXPLAIN (FORMAT JSON) " + prepared.positional.text.toUtf8();
    const int count = int(prepared.positional.names.size());
    QString plan;
    // This replaces the unnamed statement that prepare left, so the checked statement cannot be
    // executed afterwards without preparing it again.
    PGresult *made = PQprepare(conn, "", text.constData(), count, nullptr);
    if (PQresultStatus(made) == PGRES_COMMAND_OK) {
        const std::vector<const char *> nulls(std::size_t(count), nullptr);
        PGresult *explained = PQexecPrepared(conn, "", count, nulls.data(), nullptr, nullptr, 0);
        if (PQresultStatus(explained) == PGRES_TUPLES_OK) {
            for (int r = 0; r < PQntuples(explained); ++r)
                plan += QString::fromUtf8(PQgetvalue(explained, r, 0));
        }
        PQclear(explained);
    }
    PQclear(made);
    // A failed EXPLAIN leaves the transaction in error, and only rolling back to the savepoint
    // clears that; after a success the savepoint is just released.
    session.command(plan.isEmpty() ? "ROLLBACK TO SAVEPOINT report_check"
                                   : "RELEASE SAVEPOINT report_check",
                    &ignored);
    // Matches at any depth of the plan: WITH d AS (DELETE ... RETURNING *) SELECT ... has a
    // ModifyTable node with the operation Delete, reported as DELETE.
    static const QRegularExpression modify(
        u"\"Node Type\":\\s*\"ModifyTable\",\\s*\"Operation\":\\s*\"(\\w+)\""_s);
    if (const auto m = modify.match(plan); m.hasMatch())
        return u"a consulta altera dados (%1); a consulta de um relatório só lê."_s.arg(
            m.captured(1).toUpper());
    if (plan.contains(u"\"Node Type\": \"LockRows\""_s))
        return u"a consulta bloqueia linhas (FOR UPDATE/FOR SHARE); a consulta de um relatório "
               u"só lê."_s;
    return {};
}

bool PostgresRowCursor::exec(const BoundQuery &query, QString *error)
{
    PQclear(row_);
    row_ = nullptr;
    if (!done_)
        session_.drain();
    pendingRow_ = false;
    done_ = true;
    readError_.clear();

    QString serverError, refusal, startError;
    if (!prepare(session_, query.statement, &prepared_, &serverError, &refusal, &startError)) {
        *error = !startError.isEmpty()
                     ? startError
                     : u"O banco de dados recusou a consulta do relatório: %1"_s.arg(
                           serverError.isEmpty() ? refusal : serverError);
        return false;
    }
    // Every placeholder takes its value; one left over is an error (never a silent NULL).
    const QStringList &names = prepared_.positional.names;
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(std::size_t(names.size()));
    for (qsizetype p = 0; p < names.size(); ++p) {
        const auto bound =
            std::find_if(query.values.cbegin(), query.values.cend(), [&](const auto &v) {
                return v.first.compare(names.at(p), Qt::CaseInsensitive) == 0;
            });
        if (bound == query.values.cend()) {
            *error =
                u"Erro ao executar a consulta do relatório: o parâmetro %1 não tem valor."_s.arg(
                    names.at(p));
            return false;
        }
        texts.push_back(postgresParameterText(bound->second, prepared_.parameterTypes.value(p),
                                              session_.zone()));
    }
    std::vector<const char *> values;
    values.reserve(texts.size());
    for (const auto &text : texts)
        values.push_back(text ? text->constData() : nullptr);

    pg_conn *conn = session_.handle();
    // The statement runs, its rows one at a time (single-row mode: memory does not grow with the
    // result); when it is the transaction's last, the rollback follows in the same flight.
    const bool closing = session_.takeRollbackWithNext();
    bool sent =
        PQenterPipelineMode(conn) == 1 &&
        PQsendQueryPrepared(conn, "", int(values.size()), values.data(), nullptr, nullptr, 0) == 1;
    if (sent)
        PQsetSingleRowMode(conn);
    sent = sent &&
           (!closing ||
            PQsendQueryParams(conn, "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1) &&
           PQpipelineSync(conn) == 1;
    if (!sent) {
        *error = u"Erro ao executar a consulta do relatório: %1"_s.arg(session_.errorText(nullptr));
        session_.endPipeline();
        return false;
    }
    session_.setBusy(true);
    done_ = false;
    // The first result runs the statement, so that a refused one (a write in the read-only
    // transaction, a time-out) fails here.
    pendingRow_ = step();
    if (!readError_.isEmpty()) {
        *error = u"Erro ao executar a consulta do relatório: %1"_s.arg(readError_);
        return false;
    }
    return true;
}

bool PostgresRowCursor::step()
{
    PQclear(row_);
    row_ = nullptr;
    if (done_)
        return false;
    pg_conn *conn = session_.handle();
    PGresult *result = PQgetResult(conn);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
        row_ = result;
        return true;
    }
    if (status != PGRES_TUPLES_OK)
        readError_ = session_.errorText(result);
    PQclear(result);
    // The end of the statement: what is left of its flight (the rollback's answer, if one was
    // sent, and the end of the pipeline).
    session_.endPipeline();
    session_.setBusy(false);
    done_ = true;
    return false;
}

// With duplicate column names the first one wins; -1 when there is none, which value() answers
// with an invalid QVariant.
int PostgresRowCursor::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < prepared_.fieldNames.size(); ++i) {
        if (prepared_.fieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int PostgresRowCursor::fieldCount() const
{
    return int(prepared_.fieldNames.size());
}

bool PostgresRowCursor::next()
{
    // exec has already read the first row. For a two-row result the first call only clears the
    // flag, the second reads row two and the third finds the end.
    if (pendingRow_) {
        pendingRow_ = false;
        return true;
    }
    return step();
}

QVariant PostgresRowCursor::value(int field) const
{
    // No row or a bad index gives an invalid QVariant, unlike a NULL column, which keeps its type.
    // The row index is 0 because each result holds a single row.
    if (!row_ || field < 0 || field >= prepared_.fieldTypes.size())
        return {};
    return postgresColumnValue(PQgetvalue(row_, 0, field), PQgetlength(row_, 0, field),
                               PQgetisnull(row_, 0, field) != 0, prepared_.fieldTypes.at(field));
}

QString PostgresRowCursor::readError() const
{
    return readError_;
}
