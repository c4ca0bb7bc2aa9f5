#pragma once
// Values between Qt and an SQLite statement, typed as Qt's SQLite driver types them, so that a
// report reads the same through either: bindSqliteValue binds a QVariant as that driver's exec
// binds it (date-times as ISO text with milliseconds, times as "hh:mm:ss.zzz", null values of any
// type as NULL, other types as their text); sqliteColumnValue reads a column as that driver's
// fetch does (integers as qlonglong, reals as double, text as QString, blobs as QByteArray,
// NULL as a null QString).
#include <QVariant>

struct sqlite3_stmt;

// An SQLite result code (SQLITE_OK when bound).
int bindSqliteValue(sqlite3_stmt *statement, int index, const QVariant &value);
QVariant sqliteColumnValue(sqlite3_stmt *statement, int column);
