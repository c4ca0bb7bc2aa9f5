#pragma once
// What differs between the engines the demo database is built on: the Qt driver, the schema
// file, how generated values are bound, and how many rows one INSERT statement carries.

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

    // Rows per multi-row INSERT, kept well inside each engine's limit on bound values.
    int rowsPerStatement(int columnCount) const;

private:
    DemoEngine m_engine;
};
