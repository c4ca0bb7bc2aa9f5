#pragma once
// The report cursor over libpq on the report's PostgreSQL session. The statement is prepared
// through the extended protocol, which takes exactly one command (text after it is refused by
// the server, never run), and must describe rows: a command without a result (SET, COPY, DO,
// SELECT ... INTO, a write without RETURNING) is refused before it runs. Values are bound as
// parameters in the Qt driver's text forms and the rows stream one at a time (single-row mode),
// typed as that driver types them (PostgresValueConversion).
#include "PostgresPlaceholders.h"
#include "ReportRowCursor.h"

#include <QList>
#include <QString>

class PostgresReportSession;
struct pg_result;

class PostgresRowCursor final : public ReportRowCursor
{
public:
    explicit PostgresRowCursor(PostgresReportSession &session);
    ~PostgresRowCursor() override;
    PostgresRowCursor(const PostgresRowCursor &) = delete;
    PostgresRowCursor &operator=(const PostgresRowCursor &) = delete;

    bool exec(const BoundQuery &query, QString *error) override;
    int fieldIndex(const QString &name) const override;
    int fieldCount() const override;
    bool next() override;
    QVariant value(int field) const override;
    QString readError() const override;

    // Prepares a statement without running it (the designer's check): empty when it may be a
    // report's statement, else the server's message or the reason it is refused (also a write
    // or a row lock that its plan shows, which a run would meet only when it runs).
    static QString check(PostgresReportSession &session, const QString &statement);

private:
    struct Prepared
    {
        PositionalStatement positional;
        QList<unsigned int> parameterTypes;
        QList<QString> fieldNames;
        QList<unsigned int> fieldTypes;
    };
    // false with *serverError (the server refused it), *refusal (it is not a query) or
    // *startError (the transaction it goes in did not open; the whole message).
    static bool prepare(PostgresReportSession &session, const QString &statement, Prepared *out,
                        QString *serverError, QString *refusal, QString *startError);
    // Empty, or why the statement's plan shows it is not a query (the check only).
    static QString writeInPlan(PostgresReportSession &session, const Prepared &prepared);
    bool step();

    PostgresReportSession &session_;
    Prepared prepared_;
    pg_result *row_ = nullptr; // the current row, one row's result in single-row mode
    bool pendingRow_ = false;  // exec's first step found a row that next() has not handed out
    bool done_ = true;
    QString readError_;
};
