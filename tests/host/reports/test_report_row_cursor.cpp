// The report cursor over SQLite's own interface against Qt's SQLite driver on the same file:
// every kind of bound value reaches the statement as that driver binds it, columns come back
// with its types, and the handle refuses to write. Rows are read a batch ahead on a thread of
// their own: long results come whole and in order, and a report that stops early frees the
// connection.
#include <reports/ReportConnection.h>
#include <reports/ReportRowCursor.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A small SQLite file with a row of every storage class and a NULL.
class SqliteFile
{
public:
    SqliteFile()
    {
        path = dir.filePath(u"cursor.db"_s);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        exec(u"CREATE TABLE T (ID INTEGER, Amount REAL, Name TEXT, Data BLOB, Maybe TEXT)"_s);
        // The blob starts with a zero byte, which would cut it short if it were handled as a C
        // string, and the text has accents and quotes.
        exec(u"INSERT INTO T VALUES (1, 2.5, 'Ação \"x\"', x'00FF10', NULL)"_s);
        // This ID is one past 2^53 in magnitude, so a detour through a double would change it. The
        // empty text and empty blob stand beside the first row's NULL to keep empty and null
        // apart.
        exec(u"INSERT INTO T VALUES (-9007199254740993, -0.125, '', x'', 'sim')"_s);
    }
    ~SqliteFile()
    {
        // The false keeps a closed connection from being reopened here. The handle is a temporary
        // that is gone before removeDatabase(), which needs the connection to be no longer in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    // The rows of a statement as Qt's driver reads them, the same value bound to every :V.
    QList<QVariantList> qtRows(const QString &sql, const QVariant &value) const
    {
        // This is the reference side of each comparison, read through Qt's driver from the same
        // file the cursor reads.
        QSqlQuery q(QSqlDatabase::database(name));
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        // Statements without the placeholder pass through unbound, so callers can hand in an empty
        // value for them. A single named bind covers each occurrence of :V.
        if (sql.contains(u":V"_s))
            q.bindValue(u":V"_s, value);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i));
            rows.append(row);
        }
        return rows;
    }
    TConnectionParams params() const
    {
        TConnectionParams p;
        p.databaseName = path;
        return p;
    }

    // Declared before the other members, so the directory is removed last, after the destructor
    // has closed the database inside it.
    QTemporaryDir dir;
    QString path;
    // Qt keeps connections in a registry by name, so a fresh UUID stops two instances from
    // replacing each other's connection.
    const QString name = u"cursor-"_s + QUuid::createUuid().toString();
};

QList<QVariantList> cursorRows(ReportRowCursor &cursor, int fields)
{
    QList<QVariantList> rows;
    while (cursor.next()) {
        QVariantList row;
        for (int i = 0; i < fields; ++i)
            row.append(cursor.value(i));
        rows.append(row);
    }
    // next() returns false both at the end and after a failure, so only an empty error shows that
    // the rows are complete.
    EXPECT_EQ(cursor.readError(), QString());
    return rows;
}

// Same values and the same types, so a sink sees no difference between the two paths.
void expectSameRows(const QList<QVariantList> &ours, const QList<QVariantList> &qt)
{
    // The size checks are fatal because the loops below index both lists by the size of the first.
    ASSERT_EQ(ours.size(), qt.size());
    for (int r = 0; r < ours.size(); ++r) {
        ASSERT_EQ(ours[r].size(), qt[r].size());
        for (int c = 0; c < ours[r].size(); ++c) {
            // QVariant's equality converts between numeric types, so an int 1 equals a 64-bit 1,
            // and a null string equals an empty one. Type and nullness are therefore compared
            // separately.
            EXPECT_EQ(ours[r][c].metaType(), qt[r][c].metaType()) << "row " << r << " field " << c;
            EXPECT_EQ(ours[r][c].isNull(), qt[r][c].isNull()) << "row " << r << " field " << c;
            EXPECT_EQ(ours[r][c], qt[r][c]) << "row " << r << " field " << c << ": "
                                            << ours[r][c].toString().toStdString() << " vs "
                                            << qt[r][c].toString().toStdString();
        }
    }
}

struct BindCase
{
    const char *name;
    QVariant value;
};

void PrintTo(const BindCase &c, std::ostream *os)
{
    *os << c.name;
}

class SqliteCursorBinding : public ::testing::TestWithParam<BindCase>
{
};

} // namespace

TEST_P(SqliteCursorBinding, BindsAsQtsDriverBinds)
{
    SqliteFile file;
    ReportConnection connection(file.params());
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    // Without SQLite's own handle the cursor could not be reading through that interface, and the
    // comparison would prove nothing about it.
    ASSERT_NE(connection.sqliteHandle(), nullptr);
    // The value itself, its storage class, and whether it matches stored values as Qt's does.
    const QString sql =
        u"SELECT :V AS V, typeof(:V) AS K, (SELECT COUNT(*) FROM T WHERE Name = :V OR ID = :V "
        u"OR Data = :V OR Amount = :V) AS N"_s;
    const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
    ASSERT_TRUE(cursor->exec({sql, {{u"V"_s, GetParam().value}}}, &error)) << error.toStdString();
    expectSameRows(cursorRows(*cursor, 3), file.qtRows(sql, GetParam().value));
}

// The numbers sit where a narrower type would break them: 4000000000 does not fit a signed int,
// and 18446744073709551615 exceeds SQLite's signed 64-bit integers. The blob gives its length of 3
// explicitly because it begins with a zero byte. Dates and times come with milliseconds and in
// local time, UTC and a fixed offset of -10800 seconds, since each may be turned into text
// differently.
INSTANTIATE_TEST_SUITE_P(
    EveryType, SqliteCursorBinding,
    ::testing::Values(
        BindCase{"Invalid", QVariant()}, BindCase{"NullString", QVariant(QString())},
        BindCase{"NullDate", QVariant(QDate())}, BindCase{"NullDateTime", QVariant(QDateTime())},
        BindCase{"NullByteArray", QVariant(QByteArray())},
        BindCase{"Text", QVariant(u"Ação \"x\""_s)}, BindCase{"EmptyText", QVariant(u""_s)},
        BindCase{"Int", QVariant(1)}, BindCase{"Bool", QVariant(true)},
        BindCase{"UInt", QVariant(4000000000u)},
        BindCase{"LongLong", QVariant(qlonglong(-9007199254740993LL))},
        BindCase{"ULongLong", QVariant(qulonglong(18446744073709551615ULL))},
        BindCase{"Double", QVariant(-0.125)}, BindCase{"Blob", QVariant(QByteArray("\x00\xFF\x10", 3))},
        BindCase{"Date", QVariant(QDate(2024, 2, 29))},
        BindCase{"Time", QVariant(QTime(23, 59, 58, 7))},
        BindCase{"LocalDateTime", QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0, 250)))},
        BindCase{"UtcDateTime",
                 QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::UTC))},
        BindCase{"OffsetDateTime",
                 QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone(-3 * 3600)))}),
    [](const ::testing::TestParamInfo<BindCase> &info) { return std::string(info.param.name); });

TEST(SqliteCursor, ReadsEveryStorageClassAndNullAsQtsDriverDoes)
{
    SqliteFile file;
    ReportConnection connection(file.params());
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    // The last column is an expression, so it has no declared type to go by, and its quoted alias
    // tests the lookup by name.
    const QString sql = u"SELECT ID, Amount, Name, Data, Maybe, \"ID\" * 2 AS \"Twice\" FROM T ORDER BY ID DESC"_s;
    const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
    ASSERT_TRUE(cursor->exec({sql, {}}, &error)) << error.toStdString();
    EXPECT_EQ(cursor->fieldIndex(u"name"_s), 2) << "case-insensitive, as a Qt record";
    EXPECT_EQ(cursor->fieldIndex(u"TWICE"_s), 5);
    EXPECT_EQ(cursor->fieldIndex(u"NOPE"_s), -1);
    expectSameRows(cursorRows(*cursor, 6), file.qtRows(sql, {}));
    EXPECT_FALSE(cursor->next()) << "stays at the end";
}

TEST(SqliteCursor, RefusesWritesSeveralStatementsAndUnboundPlaceholders)
{
    SqliteFile file;
    ReportConnection connection(file.params());
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    // Each entry must fail for its own reason. The UPDATE has its value bound, so only the write
    // can stop it; the INSERT returns rows like a query; the SELECT followed by DELETE starts out
    // harmless; :B has no value; and NOPE is no column.
    const QList<BoundQuery> refused{
        {u"DELETE FROM T"_s, {}},
        {u"UPDATE T SET Name = :V"_s, {{u"V"_s, u"x"_s}}},
        {u"INSERT INTO T (ID) VALUES (3) RETURNING ID"_s, {}},
        {u"CREATE TABLE U (A)"_s, {}},
        {u"SELECT ID FROM T; DELETE FROM T"_s, {}},
        {u"SELECT ID FROM T WHERE ID = :A OR ID = :B"_s, {{u"A"_s, 1}}},
        {u"SELECT NOPE FROM T"_s, {}},
    };
    for (const BoundQuery &query : refused) {
        // Each statement gets a new cursor on the same connection, so a refusal must also leave
        // the connection usable for the next.
        const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
        // Cleared each time, so that a message found afterwards belongs to this statement.
        error.clear();
        EXPECT_FALSE(cursor->exec(query, &error)) << query.statement.toStdString();
        EXPECT_FALSE(error.isEmpty()) << query.statement.toStdString();
    }
    // Two rows rule out the DELETE and the INSERT. MAX(Name) rules out the UPDATE, since the 'x'
    // it would store sorts after the expected text.
    EXPECT_EQ(file.qtRows(u"SELECT COUNT(*), MAX(Name) FROM T"_s, {}),
              (QList<QVariantList>{{qlonglong(2), u"Ação \"x\""_s}}));
    // One entry in the schema means that table U was not created.
    EXPECT_EQ(file.qtRows(u"SELECT COUNT(*) FROM sqlite_master"_s, {}),
              (QList<QVariantList>{{qlonglong(1)}}));
}

TEST(SqliteCursor, LongResultsComeWholeInOrderAndAnEarlyStopFreesTheConnection)
{
    SqliteFile file;
    ReportConnection connection(file.params());
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    // Many batches of the reading thread, and a last one that is not full.
    const QString sql = u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5003) "
                        u"SELECT I, 'linha ' || I AS Texto, I * 0.5 AS Metade FROM N"_s;
    {
        const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
        ASSERT_TRUE(cursor->exec({sql, {}}, &error)) << error.toStdString();
        EXPECT_EQ(cursor->fieldCount(), 3);
        expectSameRows(cursorRows(*cursor, 3), file.qtRows(sql, {}));
        EXPECT_FALSE(cursor->next());
    }
    for (const int read : {0, 1, 700}) {
        const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
        ASSERT_TRUE(cursor->exec({sql, {}}, &error)) << error.toStdString();
        for (int r = 0; r < read; ++r) {
            ASSERT_TRUE(cursor->next());
            EXPECT_EQ(cursor->value(0).toLongLong(), r + 1);
        }
    } // dropped with rows unread: the reading thread must stop and give the handle back
    // The same connection has to accept a new statement and return a correct count after the three
    // abandoned cursors.
    const std::unique_ptr<ReportRowCursor> after = openReportCursor(connection);
    ASSERT_TRUE(after->exec({u"SELECT COUNT(*) FROM T"_s, {}}, &error)) << error.toStdString();
    EXPECT_EQ(cursorRows(*after, 1), (QList<QVariantList>{{qlonglong(2)}}));
}
