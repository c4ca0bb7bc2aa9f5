#pragma once
// What differs between the engines the demo database is built on: the Qt driver, the schema
// file, how generated values are bound, and how many rows one INSERT statement carries.

#include "DemoTable.h"
#include "DemoValue.h"

#include <QString>
#include <QVariant>

enum class DemoEngine { Sqlite, Postgres };

class SqlDialect
{
public:
    explicit SqlDialect(DemoEngine engine) : m_engine(engine) {}

    DemoEngine engine() const { return m_engine; }
    QString driverName() const;
    // The embedded schema file (see demo/schema) of this engine.
    QString schemaResource() const;

    // The value as the driver should bind it. Dates and date-times become text in the form the
    // schema file documents for the engine; decimals are exact text on PostgreSQL.
    QVariant bindValue(const DemoValue &value) const;

    // How a batch of rows reaches the engine. SQLite: one INSERT ... VALUES list with a
    // placeholder per value. PostgreSQL: one text array per column, unnested by the server,
    // which spares it from parsing and planning thousands of literals per statement.
    enum class BatchForm { ValuesList, ColumnArrays };
    BatchForm batchForm() const;

    // Rows per INSERT statement, well inside each engine's limits.
    int rowsPerStatement(int columnCount) const;

    // For ColumnArrays: the SQL array type a column's array is cast to ("bigint[]"), and one
    // bound value (as bindValue gives it) appended to an array literal's element list.
    QString arrayType(DemoColumnKind kind) const;
    static void appendArrayElement(QString &elements, const QVariant &value);

private:
    DemoEngine m_engine;
};
