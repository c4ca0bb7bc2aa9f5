/*
 * Runs read statements through SQLite's C interface and appends their rows to a data packet. A
 * statement is prepared at its first use, kept by name until the reader is destroyed, and reset
 * after each run so the next can bind new values. The packet's fields, not the query's columns,
 * decide the order and the type of the values in a row.
 */
#include "SqliteReader.h"

#include <sqlite3.h>

namespace {

bool sameNameIgnoringCase(const char *column, const QString &field)
{
    return column && QString::fromUtf8(column).compare(field, Qt::CaseInsensitive) == 0;
}

// A column's value as the Qt driver gives it and the packet's reader turns it: numbers stay
// numbers, text and blobs are text, and each field takes its type's form.
QVariant valueOf(sqlite3_stmt *statement, int column, TFieldType type)
{
    // The stored type is asked for first, since SQLite leaves it undefined once a value has been
    // converted.
    const int stored = sqlite3_column_type(statement, column);
    if (stored == SQLITE_NULL)
        return {};
    // A stored integer 7 becomes 7.0 in an ftFloat field and the text "7" in any other. Text that
    // is no number becomes 0 here.
    if (type == ftFloat) {
        if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)
            return sqlite3_column_double(statement, column);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column)).toDouble();
    }
    if (stored == SQLITE_INTEGER)
        return QString::number(sqlite3_column_int64(statement, column));
    if (stored == SQLITE_FLOAT)
        return QString::number(sqlite3_column_double(statement, column), 'g', QLocale::FloatingPointShortest);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // The byte count is asked for after the text, so it is the length of the UTF-8 form just
    // produced.
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

SqliteReader::SqliteReader(sqlite3 *database) : database_(database) {}

SqliteReader::~SqliteReader()
{
    for (sqlite3_stmt *statement : std::as_const(statements_))
        sqlite3_finalize(statement);
}

SqliteReader::Failure SqliteReader::failure() const
{
    // The low byte is the primary code: an extended 517 (512 + 5) becomes 5, SQLITE_BUSY.
    return {sqlite3_errcode(database_) & 0xff, QString::fromUtf8(sqlite3_errmsg(database_))};
}

std::optional<SqliteReader::Failure> SqliteReader::read(const QString &name, const QString &sql,
                                                        const QList<std::pair<QString, QString>> &values,
                                                        DataPacket &packet, const QVariant &fill)
{
    // The name alone is the key: once it is known, the sql passed with it is not looked at.
    sqlite3_stmt *statement = statements_.value(name);
    if (!statement) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(database_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
            const Failure prepareFailure = failure();
            sqlite3_finalize(statement);
            return prepareFailure;
        }
        statements_.insert(name, statement);
    }
    for (const auto &[parameter, value] : values) {
        const int index = sqlite3_bind_parameter_index(statement, parameter.toUtf8().constData());
        const QByteArray text = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is gone after this pass of the loop.
        if (index == 0 ||
            sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            sqlite3_reset(statement);
            return Failure{SQLITE_RANGE, QStringLiteral("parâmetro %1 não encontrado").arg(parameter)};
        }
    }
    QList<int> columns;
    columns.reserve(packet.fields.size());
    const int columnCount = sqlite3_column_count(statement);
    for (const TFieldDef &field : packet.fields) {
        int found = -1;
        // When two columns share a name, the first one gives the value.
        for (int column = 0; column < columnCount && found < 0; ++column) {
            if (sameNameIgnoringCase(sqlite3_column_name(statement, column), field.name))
                found = column;
        }
        columns.append(found);
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.append(columns.at(i) < 0 ? fill : valueOf(statement, columns.at(i), packet.fields.at(i).type));
        packet.rows.append(std::move(row));
    }
    std::optional<Failure> result;
    if (step != SQLITE_DONE)
        result = failure();
    // Ends the statement's read, which would otherwise outlast this call; a reset keeps the bound
    // values, so they are cleared separately.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}
