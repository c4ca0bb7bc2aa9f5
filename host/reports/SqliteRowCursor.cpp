/*
 * Runs one report query on an SQLite handle and hands out its rows one at a time. exec() prepares
 * the statement, binds the values by name and already takes the first step, so errors of execution
 * show there; next() then hands out that waiting row before stepping further. value() reads from
 * the row the statement stands on. When next() returns false, readError() tells a normal end,
 * where it is empty, from a failure. The designer's check shares the preparation and its refusals
 * but runs nothing.
 */
#include "SqliteRowCursor.h"

#include "ReportStatementCommand.h"
#include "SqliteReportAuthorizer.h"
#include "SqliteValueBinding.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Copied at once, because the next call on the handle may overwrite SQLite's message.
QString messageOf(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}
} // namespace

SqliteRowCursor::SqliteRowCursor(sqlite3 *handle, SqliteReportAuthorizer *authorizer)
    : handle_(handle), authorizer_(authorizer)
{
}

SqliteRowCursor::~SqliteRowCursor()
{
    // Only the statement is owned here, not the handle, which must still be open at this point.
    // Finalizing null does nothing.
    sqlite3_finalize(statement_);
}

bool SqliteRowCursor::exec(const BoundQuery &query, QString *error)
{
    // A cursor can be executed again: the old statement goes first, and rows, names and errors of
    // the earlier run are cleared with it.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    names_.clear();
    pendingRow_ = done_ = false;
    readError_.clear();

    QString reason;
    statement_ = prepare(handle_, authorizer_, query.statement, &reason);
    if (!statement_) {
        *error = u"O banco de dados recusou a consulta do relatório: %1"_s.arg(reason);
        return false;
    }
    // Every placeholder of the statement takes its value; one left over is an error, as it is
    // for Qt's driver (which would otherwise bind NULL in silence).
    const int count = sqlite3_bind_parameter_count(statement_);
    // SQLite numbers parameters from 1 and this list from 0, hence the index - 1 below. A name
    // used twice in the statement has a single index.
    QList<bool> bound(count, false);
    for (const auto &[name, value] : query.values) {
        const int index = sqlite3_bind_parameter_index(statement_, (u':' + name).toUtf8().constData());
        // A value whose name the statement does not use is skipped, not treated as an error.
        if (index <= 0)
            continue;
        if (bindSqliteValue(statement_, index, value) != SQLITE_OK) {
            *error = u"Erro ao executar a consulta do relatório: o valor de %1 não foi aceito (%2)."_s
                         .arg(name, messageOf(handle_));
            return false;
        }
        bound[index - 1] = true;
    }
    for (int i = 0; i < count; ++i) {
        if (!bound.at(i)) {
            // A plain "?" has no name, so its position is given instead.
            const char *name = sqlite3_bind_parameter_name(statement_, i + 1);
            *error = u"Erro ao executar a consulta do relatório: o parâmetro %1 não tem valor."_s.arg(
                name ? QString::fromUtf8(name) : QString::number(i + 1));
            return false;
        }
    }
    const int columns = sqlite3_column_count(statement_);
    names_.reserve(columns);
    // Quotes are taken out of the names so that fieldIndex() finds a column called "total" in
    // quotes by the bare name.
    for (int c = 0; c < columns; ++c)
        names_.append(QString::fromUtf8(sqlite3_column_name(statement_, c)).remove(u'"'));
    // The first step runs the statement, so that a refused one (a write on the read-only file)
    // fails here, as it fails Qt's exec.
    pendingRow_ = step();
    // step() returns false both for an empty result and for a failure; only the noted error tells
    // them apart.
    if (!readError_.isEmpty()) {
        *error = u"Erro ao executar a consulta do relatório: %1"_s.arg(readError_);
        return false;
    }
    return true;
}

sqlite3_stmt *SqliteRowCursor::prepare(sqlite3 *handle, SqliteReportAuthorizer *authorizer,
                                       const QString &statement, QString *reason)
{
    // Clears what an earlier statement left, so that a refusal read below belongs to this one.
    if (authorizer)
        authorizer->clear();
    // Must stay alive until the end, because tail points into this buffer.
    const QByteArray text = statement.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *prepared = nullptr;
    // The authorizer's sentence is preferred, since it names what was refused; SQLite's own
    // message serves for other errors, such as a syntax error.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, &tail) !=
        SQLITE_OK) {
        *reason = authorizer && !authorizer->refusal().isEmpty() ? authorizer->refusal()
                                                                : messageOf(handle);
        sqlite3_finalize(prepared);
        return nullptr;
    }
    // For "SELECT 1; SELECT 2" the tail is " SELECT 2" and the query is refused; after "SELECT 1;
    // " only blanks remain and it passes.
    if (tail && !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty()) {
        *reason = u"um comando por consulta."_s;
    } else if (!prepared) {
        *reason = u"a consulta está vazia."_s;
    } else if (sqlite3_column_count(prepared) == 0 || !sqlite3_stmt_readonly(prepared)) {
        // What the authorizer has no say in (VACUUM, for one) and returns no rows anyway.
        const QString command = reportStatementCommand(statement);
        *reason = command.isEmpty()
                      ? u"a consulta de um relatório só lê e devolve linhas."_s
                      : u"a consulta de um relatório só lê; o comando %1 não é permitido."_s.arg(
                            command);
    } else {
        return prepared;
    }
    // The refusals above meet here, so a statement that was prepared but not accepted is released.
    sqlite3_finalize(prepared);
    return nullptr;
}

// Parameters need no values here, since nothing is bound or stepped.
QString SqliteRowCursor::check(sqlite3 *handle, SqliteReportAuthorizer *authorizer,
                               const QString &statement)
{
    QString reason;
    sqlite3_stmt *prepared = prepare(handle, authorizer, statement, &reason);
    sqlite3_finalize(prepared);
    return prepared ? QString() : reason;
}

int SqliteRowCursor::fieldIndex(const QString &name) const
{
    // With duplicate names the first column wins: for "SELECT a.id, b.id", "ID" gives 0.
    for (int i = 0; i < names_.size(); ++i) {
        if (names_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int SqliteRowCursor::fieldCount() const
{
    return int(names_.size());
}

bool SqliteRowCursor::step()
{
    // After the end, another sqlite3_step could start the statement over and return its rows
    // again; done_ prevents that.
    if (done_ || !statement_)
        return false;
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
        return true;
    done_ = true;
    if (status != SQLITE_DONE)
        readError_ = messageOf(handle_);
    return false;
}

bool SqliteRowCursor::next()
{
    // The statement already stands on this row since exec(), so stepping here would lose the first
    // row.
    if (pendingRow_) {
        pendingRow_ = false;
        return true;
    }
    return step();
}

QVariant SqliteRowCursor::value(int field) const
{
    // Call it after next() has returned true; the following next() moves the statement off this
    // row.
    return sqliteColumnValue(statement_, field);
}

QString SqliteRowCursor::readError() const
{
    return readError_;
}
