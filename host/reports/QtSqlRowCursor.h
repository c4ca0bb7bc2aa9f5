#pragma once
// The report cursor through a Qt SQL connection (PostgreSQL and any other driver): a
// forward-only QSqlQuery with doubles for numeric columns.
#include "ReportRowCursor.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

class QtSqlRowCursor final : public ReportRowCursor
{
public:
    explicit QtSqlRowCursor(const QSqlDatabase &database);

    bool exec(const BoundQuery &query, QString *error) override;
    int fieldIndex(const QString &name) const override;
    int fieldCount() const override;
    bool next() override;
    QVariant value(int field) const override;
    QString readError() const override;

private:
    QSqlQuery query_;
    QSqlRecord record_;
};
