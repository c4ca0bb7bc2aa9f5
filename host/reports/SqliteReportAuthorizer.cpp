/*
 * Decides, action by action, what a report's SQL may do while SQLite prepares it. SQLite calls a
 * plain function with the object's pointer, which passes the action on to decide(); reading is
 * allowed from a short list and the rest is denied. The first denial since clear() is kept as a
 * sentence for the user, so a caller clears before preparing and reads the refusal after a
 * failure.
 */
#include "SqliteReportAuthorizer.h"

#include <QStringList>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// SQLite's callback is a C function without an object; self is the pointer that install()
// registered.
int authorize(void *self, int action, const char *first, const char *second, const char *,
              const char *)
{
    return static_cast<SqliteReportAuthorizer *>(self)->decide(action, first, second);
}

// SQLite passes null for arguments that an action does not have.
QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// PRAGMAs that only report (on the schema, the functions, the build), never change anything.
bool isReportingPragma(const QString &name)
{
    static const QStringList names{
        u"table_info"_s,    u"table_xinfo"_s, u"table_list"_s,       u"index_info"_s,
        u"index_xinfo"_s,   u"index_list"_s,  u"foreign_key_list"_s, u"collation_list"_s,
        u"function_list"_s, u"module_list"_s, u"pragma_list"_s,      u"compile_options"_s};
    return names.contains(name, Qt::CaseInsensitive);
}

// What the action asks for, as the user would name it.
QString actionName(int action, const QString &first)
{
    switch (action) {
    case SQLITE_INSERT:
        return u"INSERT em %1"_s.arg(first);
    case SQLITE_UPDATE:
        return u"UPDATE em %1"_s.arg(first);
    case SQLITE_DELETE:
        return u"DELETE em %1"_s.arg(first);
    case SQLITE_ATTACH:
        return u"ATTACH"_s;
    case SQLITE_DETACH:
        return u"DETACH"_s;
    case SQLITE_TRANSACTION:
        return u"%1 (controle de transação)"_s.arg(first);
    case SQLITE_SAVEPOINT:
        return u"SAVEPOINT"_s;
    // The first argument is the database here, not the table, so it is left out of the text.
    case SQLITE_ALTER_TABLE:
        return u"ALTER TABLE"_s;
    case SQLITE_REINDEX:
        return u"REINDEX"_s;
    case SQLITE_ANALYZE:
        return u"ANALYZE"_s;
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return u"tabela virtual %1"_s.arg(first);
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
        return u"CREATE %1"_s.arg(first);
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
        return u"DROP %1"_s.arg(first);
    default:
        return u"a operação %1 do SQLite"_s.arg(action);
    }
}
} // namespace

void SqliteReportAuthorizer::install(sqlite3 *handle)
{
    // A handle has one authorizer at a time, so this replaces any earlier one. SQLite may also
    // call it during sqlite3_step, when a schema change makes it prepare the statement again.
    sqlite3_set_authorizer(handle, &authorize, this);
}

int SqliteReportAuthorizer::decide(int action, const char *first, const char *second)
{
    QString refused;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    // For a function call the name comes in the second argument. SQL function names ignore case,
    // and so does the comparison.
    case SQLITE_FUNCTION:
        // Loading a library into the process is never a report's business.
        if (qstricmp(second, "load_extension") != 0)
            return SQLITE_OK;
        refused = u"a função load_extension"_s;
        break;
    case SQLITE_PRAGMA:
        if (isReportingPragma(text(first)))
            return SQLITE_OK;
        refused = second ? u"PRAGMA %1 = %2"_s.arg(text(first), text(second))
                         : u"PRAGMA %1"_s.arg(text(first));
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // A CREATE or DROP is asked as a write of the schema table first.
        refused = QByteArrayView(first).startsWith("sqlite_")
                      ? u"mudar o esquema do banco (CREATE, DROP, ALTER)"_s
                      : actionName(action, text(first));
        break;
    // Action codes not listed above, including those a newer SQLite may add, are refused by
    // default.
    default:
        refused = actionName(action, text(first));
        break;
    }
    // Later refusals do not replace the first one, which stays until clear().
    if (refusal_.isEmpty())
        refusal_ = u"a consulta de um relatório só lê; %1 não é permitido."_s.arg(refused);
    // SQLITE_DENY makes the whole prepare fail; SQLITE_IGNORE would let a refused column read as
    // NULL.
    return SQLITE_DENY;
}
