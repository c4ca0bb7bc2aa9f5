/*
 * Moves values both ways between a QVariant and an SQLite statement. On the way in, null is
 * settled first, then the variant's type id picks the bind call, with text as the fallback. On the
 * way out, the storage class of the current row's cell picks the accessor, and the bytes are
 * copied into Qt's own types. No state is kept between calls.
 */
#include "SqliteValueBinding.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Null as Qt SQL counts it: no value, or a value of a type that has a null state in that state.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    // In Qt 6 a QVariant holding a null QString is not itself null, so the contained value has to
    // be asked by type.
    switch (value.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime *>(value.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime *>(value.constData())->isNull();
    case QMetaType::QUuid: return static_cast<const QUuid *>(value.constData())->isNull();
    default: return false;
    }
}

int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text within the call, as utf8 is gone on return. The
    // length is in bytes: "é" counts 2.
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}
} // namespace

int bindSqliteValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Has to come before the switch, or a null QString would be bound as empty text instead of
    // NULL.
    if (isNullValue(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double: return sqlite3_bind_double(statement, index, value.toDouble());
    // Unsigned values take the 64-bit call because 3000000000, for one, does not fit a 32-bit int.
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return bindText(statement, index, value.toTime().toString(u"hh:mm:ss.zzz"_s));
    default: return bindText(statement, index, value.toString());
    }
}

QVariant sqliteColumnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    // A typed null: isNull() is true while typeId() still says QString.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default: {
        // The text is fetched before its size, as fetching may convert the cell to UTF-8 and the
        // byte count must be that of the converted text.
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    }
}
