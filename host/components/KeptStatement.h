#pragma once
// A prepared statement a query keeps between its runs. While the statement's text stays the same
// and its connection stays open, the next run binds its values and executes it again, with no
// fresh PREPARE: on PostgreSQL one round trip less per run, and no DEALLOCATE between runs, each a
// wait on a distant server. Its owner drops it before the connection closes.
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>

class TADOConnection;

class KeptStatement
{
public:
    KeptStatement() = default;
    ~KeptStatement();
    KeptStatement(const KeptStatement &) = delete;
    KeptStatement &operator=(const KeptStatement &) = delete;

    // The statement sql over connection, prepared now unless it is kept already; null when the
    // driver refused to prepare it (its reason in *error).
    QSqlQuery *prepared(TADOConnection &connection, const QString &sql,
                        QSql::NumericalPrecisionPolicy precision, QSqlError *error);
    // Frees the kept statement (after a failure, so that the next run prepares it afresh).
    void drop();

private:
    QString sql_;
    QSql::NumericalPrecisionPolicy precision_ = QSql::LowPrecisionDouble;
    QPointer<TADOConnection> connection_;
    std::optional<QSqlQuery> query_;
};
