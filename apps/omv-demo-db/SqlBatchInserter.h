#pragma once
// Writes generated rows into a database through multi-row INSERT statements, prepared once per
// table and reused with bound values. Call flush() when done; rows still buffered are not written.

#include "DemoRowSink.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>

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
        QVariantList values;
        int rows = 0;
        int rowsPerStatement = 0;
        std::unique_ptr<QSqlQuery> fullStatement;
    };

    QString insertStatement(DemoTable table, int rows) const;
    void write(DemoTable table, Pending &pending);

    QSqlDatabase m_database;
    SqlDialect m_dialect;
    qint64 m_commitEvery;
    qint64 m_rowsSinceCommit = 0;
    QStringList m_placeholders;  // ":v0", ":v1", ...
    std::array<Pending, demoTableCount> m_pending;
};
