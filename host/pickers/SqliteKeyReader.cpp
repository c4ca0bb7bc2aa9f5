/*
 * Reads the first column of a query as text by calling SQLite directly on the handle a Qt
 * connection already holds open. canRead() tells beforehand whether the connection and the values
 * suit this path; read() then compiles the statement, binds the values and steps through the rows,
 * handing each key to the callback. Both get the handle from handleOf().
 */
#include "SqliteKeyReader.h"

#include <QSqlDriver>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (db.driverName() != u"QSQLITE"_s || !db.isOpen() || !db.driver())
        return nullptr;
    // The cast below reads the variant's raw bytes as a pointer, so the type name is checked
    // first. The handle stays the driver's and is not closed here.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString errorOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Null is tested first, so a null of a type the switch refuses still binds as NULL.
    if (value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // The length is in bytes, two per UTF-16 unit: "AB" passes 4. SQLITE_TRANSIENT makes
        // SQLite copy the text, because the local string is gone before the statement runs.
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default:
        return false;
    }
}

} // namespace

bool SqliteKeyReader::canRead(const QSqlDatabase &db, const QVariantMap &values)
{
    if (!handleOf(db))
        return false;
    for (const QVariant &value : values) {
        // Keep these types equal to those in bind(): one accepted only here would make read()
        // fail.
        switch (value.metaType().id()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            break;
        default:
            if (!value.isNull())
                return false;
        }
    }
    return true;
}

QString SqliteKeyReader::read(const QSqlDatabase &db, const QString &sql,
                              const QVariantMap &values, const Key &key)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return u"A conexão não é SQLite."_s;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &raw, nullptr) != SQLITE_OK)
        return errorOf(handle);
    const std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
    // Blank or comment-only sql compiles without error to a null statement, hence the first test.
    if (!statement || !sqlite3_stmt_readonly(statement.get()))
        return u"A leitura de códigos aceita só consultas."_s;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray name = (u':' + it.key()).toUtf8();
        // The index is 0 when the statement has no such parameter; that value is skipped.
        const int index = sqlite3_bind_parameter_index(statement.get(), name.constData());
        if (index > 0 && !bind(statement.get(), index, it.value()))
            return errorOf(handle);
    }
    while (true) {
        const int step = sqlite3_step(statement.get());
        if (step == SQLITE_DONE)
            return {};
        if (step != SQLITE_ROW)
            return errorOf(handle);
        // The text call comes first because it converts the column to UTF-16, which the byte count
        // then measures: the integer 125 gives 6 bytes, 3 characters. A NULL column becomes a null
        // QString.
        const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(statement.get(), 0));
        const int bytes = sqlite3_column_bytes16(statement.get(), 0);
        if (!key(text ? QString(reinterpret_cast<const QChar *>(text), bytes / 2) : QString()))
            return {};
    }
}
