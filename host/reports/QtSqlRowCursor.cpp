/*
 * Runs a report's bound query through QSqlQuery and hands out its rows one at a time. A successful
 * exec() saves the result's record, which answers field positions and the field count; next() then
 * steps forward and value() reads the current row.
 */
#include "QtSqlRowCursor.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

QtSqlRowCursor::QtSqlRowCursor(const QSqlDatabase &database) : query_(database)
{
    query_.setForwardOnly(true);
    // A numeric comes as its text, so that sums and the cells keep every digit of it.
    query_.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

bool QtSqlRowCursor::exec(const BoundQuery &bound, QString *error)
{
    if (!query_.prepare(bound.statement)) {
        *error = u"O banco de dados recusou a consulta do relatório: %1"_s.arg(
            query_.lastError().text());
        return false;
    }
    // The names in bound.values come without the colon that marks placeholders, so it is put in
    // front here.
    for (const auto &[name, value] : bound.values)
        query_.bindValue(u':' + name, value);
    if (!query_.exec()) {
        *error = u"Erro ao executar a consulta do relatório: %1"_s.arg(query_.lastError().text());
        return false;
    }
    record_ = query_.record();
    return true;
}

int QtSqlRowCursor::fieldIndex(const QString &name) const
{
    return record_.indexOf(name);
}

int QtSqlRowCursor::fieldCount() const
{
    return record_.count();
}

bool QtSqlRowCursor::next()
{
    return query_.next();
}

QVariant QtSqlRowCursor::value(int field) const
{
    return query_.value(field);
}

QString QtSqlRowCursor::readError() const
{
    return query_.lastError().isValid() ? query_.lastError().text() : QString();
}
