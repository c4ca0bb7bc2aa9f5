/*
 * Buffers rows per table and writes them as multi-row INSERT statements. addRow() converts the
 * values through the dialect and appends them to the table's buffer; write() binds and executes
 * that buffer once it holds a full batch, and flush() sends what is left. Tables fill
 * independently, so rows reach the database batch by batch, not in the order of the addRow()
 * calls. Both batch forms take this path and differ in how the buffer is kept and the SQL built.
 * One row counter, shared by the tables, decides when to commit.
 */
#include "SqlBatchInserter.h"

#include "DemoBuildError.h"

#include <QSqlError>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(DemoTable table, const QSqlError &error)
{
    throw DemoBuildError(
        u"falha ao gravar em %1: %2"_s.arg(demoTableName(table), error.text().trimmed()));
}

} // namespace

SqlBatchInserter::SqlBatchInserter(QSqlDatabase database, SqlDialect dialect, qint64 commitEvery)
    : m_database(std::move(database)), m_dialect(dialect), m_commitEvery(commitEvery)
{
    const bool arrays = m_dialect.batchForm() == SqlDialect::BatchForm::ColumnArrays;
    qsizetype mostPlaceholders = 0;
    // With a VALUES list, 8 columns give 1000 / 8 = 125 rows and 1000 placeholders; with arrays, a
    // batch of 5000 rows needs just 8, one per column.
    for (const DemoTable table : demoTablesInLoadOrder()) {
        Pending &pending = m_pending[std::size_t(table)];
        const auto columns = int(demoTableColumns(table).size());
        pending.rowsPerStatement = m_dialect.rowsPerStatement(columns);
        if (arrays)
            pending.elements.resize(std::size_t(columns));
        else
            pending.values.reserve(qsizetype(pending.rowsPerStatement) * columns);
        // The tables share one list of names, so it has to cover the longest statement; shorter
        // ones use its first names.
        mostPlaceholders = std::max<qsizetype>(
            mostPlaceholders, arrays ? columns : qsizetype(pending.rowsPerStatement) * columns);
    }
    // Named placeholders, bound by name: binding by position has Qt format a name for every
    // value, which costs more than the insert itself.
    m_placeholders.reserve(mostPlaceholders);
    for (qsizetype i = 0; i < mostPlaceholders; ++i)
        m_placeholders.append(u":v"_s + QString::number(i));
}

SqlBatchInserter::~SqlBatchInserter() = default;

QString SqlBatchInserter::insertStatement(DemoTable table, int rows) const
{
    // Table and column names are our own constants; every value is bound.
    const auto columns = demoTableColumns(table);
    QString names;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            names += u", "_s;
        names += columns[i].name;
    }
    QString sql = u"INSERT INTO "_s + demoTableName(table) + u" ("_s + names + u") "_s;

    // The text does not depend on rows here, so one prepared statement also serves a short last
    // batch. unnest pairs the arrays by position: element n of each forms row n.
    if (m_dialect.batchForm() == SqlDialect::BatchForm::ColumnArrays) {
        sql += u"SELECT * FROM unnest("_s;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sql += u", "_s;
            sql += u"CAST("_s + m_placeholders.at(qsizetype(i)) + u" AS "_s +
                   m_dialect.arrayType(columns[i].kind) + u')';
        }
        return sql + u')';
    }

    sql += u"VALUES "_s;
    // Numbering runs on across rows, matching the order of pending.values: 2 rows of 2 columns
    // give (:v0, :v1), (:v2, :v3).
    qsizetype placeholder = 0;
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? u"("_s : u", ("_s;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sql += u", "_s;
            sql += m_placeholders.at(placeholder++);
        }
        sql += u')';
    }
    return sql;
}

void SqlBatchInserter::addRow(DemoTable table, std::span<const DemoValue> values)
{
    const auto columns = demoTableColumns(table);
    // Checked before anything is buffered: a row of the wrong width would misalign the values of
    // the rows after it.
    if (values.size() != columns.size()) {
        throw DemoBuildError(
            u"linha de %1 com %2 valores; a tabela tem %3 colunas"_s.arg(demoTableName(table))
                .arg(values.size())
                .arg(columns.size()));
    }
    Pending &pending = m_pending[std::size_t(table)];
    if (m_dialect.batchForm() == SqlDialect::BatchForm::ColumnArrays) {
        for (std::size_t i = 0; i < values.size(); ++i)
            SqlDialect::appendArrayElement(pending.elements[i], m_dialect.bindValue(values[i]));
    } else {
        for (const DemoValue &value : values)
            pending.values.append(m_dialect.bindValue(value));
    }
    if (++pending.rows == pending.rowsPerStatement)
        write(table, pending);
}

void SqlBatchInserter::write(DemoTable table, Pending &pending)
{
    if (pending.rows == 0)
        return;
    const bool arrays = m_dialect.batchForm() == SqlDialect::BatchForm::ColumnArrays;

    // A full batch reuses its prepared statement; the last, shorter one of a VALUES list needs
    // a statement of its own.
    QSqlQuery tail(m_database);
    QSqlQuery *query = nullptr;
    if (arrays || pending.rows == pending.rowsPerStatement) {
        if (!pending.statement) {
            pending.statement = std::make_unique<QSqlQuery>(m_database);
            if (!pending.statement->prepare(insertStatement(table, pending.rows)))
                fail(table, pending.statement->lastError());
        }
        query = pending.statement.get();
    } else {
        if (!tail.prepare(insertStatement(table, pending.rows)))
            fail(table, tail.lastError());
        query = &tail;
    }

    if (arrays) {
        // The elements are already quoted and escaped, so braces complete the literal: 7 and NULL
        // give {"7",NULL}.
        for (std::size_t i = 0; i < pending.elements.size(); ++i) {
            query->bindValue(m_placeholders.at(qsizetype(i)),
                             QString(u'{' + pending.elements[i] + u'}'));
            pending.elements[i].clear();
        }
    } else {
        for (qsizetype i = 0; i < pending.values.size(); ++i)
            query->bindValue(m_placeholders.at(i), pending.values.at(i));
        pending.values.clear();
    }
    if (!query->exec())
        fail(table, query->lastError());

    m_rowsSinceCommit += pending.rows;
    pending.rows = 0;

    // Commits fall between batches: with commitEvery 12000 and batches of 5000, the first comes at
    // 15000. A new transaction begins right after each, so the caller opens the first and ends the
    // last.
    if (m_commitEvery > 0 && m_rowsSinceCommit >= m_commitEvery) {
        if (!m_database.commit() || !m_database.transaction())
            fail(table, m_database.lastError());
        m_rowsSinceCommit = 0;
    }
}

// Full batches went out in addRow(), so this writes the short remainders and skips empty tables.
void SqlBatchInserter::flush()
{
    for (const DemoTable table : demoTablesInLoadOrder())
        write(table, m_pending[std::size_t(table)]);
}
