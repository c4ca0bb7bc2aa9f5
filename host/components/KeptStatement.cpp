/*
 * Keeps at most one prepared statement, reused only while connection, text and precision all
 * match.
 */
#include "KeptStatement.h"

#include <vcl/TADOConnection.h>

KeptStatement::~KeptStatement()
{
    drop();
}

QSqlQuery *KeptStatement::prepared(TADOConnection &connection, const QString &sql,
                                   QSql::NumericalPrecisionPolicy precision, QSqlError *error)
{
    // The QPointer turns null once its connection is destroyed, so a new connection at the same
    // address cannot match.
    if (query_ && connection_ == &connection && sql_ == sql && precision_ == precision)
        return &*query_;
    drop();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(precision);
    if (!query.prepare(sql)) {
        *error = query.lastError();
        return nullptr;
    }
    query_.emplace(std::move(query));
    sql_ = sql;
    precision_ = precision;
    connection_ = &connection;
    // The pointer stays owned here and dies at the next drop() or mismatching call.
    return &*query_;
}

void KeptStatement::drop()
{
    query_.reset();
    connection_ = nullptr;
    sql_.clear();
}
