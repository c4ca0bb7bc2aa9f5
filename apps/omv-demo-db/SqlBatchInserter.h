#pragma once
// Writes generated rows into a database in batches: one INSERT per batch, prepared once per
// table and reused with bound values, in the batch form the engine's SqlDialect names. Call
// flush() when done; rows still buffered are not written.

#include "DemoRowSink.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

class SqlBatchInserter final : public DemoRowSink
{
public:
    // commitEvery > 0: commit the open transaction and begin the next after about that many rows;
    // 0: leave transactions to the caller.
    SqlBatchInserter(QSqlDatabase database, SqlDialect dialect, qint64 commitEvery);
    ~SqlBatchInserter() override;
    Q_DISABLE_COPY_MOVE(SqlBatchInserter)

    void addRow(DemoTable table, std::span<const DemoValue> values) override;
    // Writes every buffered row. Throws DemoBuildError on a database error.
    void flush();

private:
    struct Pending
    {
        int rows = 0;
        int rowsPerStatement = 0;
        QVariantList values;                  // ValuesList: every value, row after row
        std::vector<QString> elements;        // ColumnArrays: each column's array elements
        std::unique_ptr<QSqlQuery> statement; // for a full batch (or any, for arrays)
    };

    QString insertStatement(DemoTable table, int rows) const;
    void write(DemoTable table, Pending &pending);

    QSqlDatabase m_database;
    SqlDialect m_dialect;
    qint64 m_commitEvery;
    qint64 m_rowsSinceCommit = 0;
    QStringList m_placeholders; // ":v0", ":v1", ...
    std::array<Pending, demoTableCount> m_pending;
};
