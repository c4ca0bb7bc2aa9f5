// The report cursor over libpq against Qt's PostgreSQL driver on the same server, in a zone
// other than UTC: every kind of bound value reaches the statement as that driver binds it,
// columns come back with its types; placeholders become $n as that driver numbers them; a
// statement cut short by the time-out says so in Portuguese; an early stop frees the session.
// Through a pooler in transaction mode, the session's settings hold for its own transactions
// only, whatever another client left on the server connection.
#include "support/PgBouncerProcess.h"
#include "support/ReportRuns.h"

#include <reports/PostgresPlaceholders.h>
#include <reports/ReportConnection.h>
#include <reports/ReportRowCursor.h>
#include <vcl/PostgresSessionSettings.h>
#include <vcl/TADOConnection.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QTcpServer>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// The process runs in São Paulo's zone while it lives (day boundaries differ from UTC's).
class ZoneGuard
{
public:
    // Members are initialised in the order they are declared, before the body runs, so the old
    // value and whether TZ existed are both captured before qputenv overwrites them.
    explicit ZoneGuard(const char *zone)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Changing the variable is not enough: tzset makes the C library read TZ again, and
        // conversions such as localtime_r need not do that themselves.
        tzset();
    }
    ~ZoneGuard()
    {
        // qgetenv gives an empty array both for an unset TZ and for an empty one. The two differ
        // to the C library (an empty TZ means UTC, an unset one the system's zone), so had_
        // decides between restoring and removing.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

// The rows of a statement as Qt's driver reads them on a session the host would open, the value
// bound to every :V.
QList<QVariantList> qtRows(const TConnectionParams &db, const QString &sql, const QVariant &value)
{
    // Declared before the query, so the query is destroyed first. The rows are copied into plain
    // lists and outlive both.
    TADOConnection connection;
    connection.SetParams(db);
    connection.Open();
    QSqlQuery q(connection.database());
    // Forward-only mode has to be chosen before the statement is prepared and executed.
    q.setForwardOnly(true);
    // As the report cursor reads them: PostgreSQL numerics as their exact decimal text.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // EXPECT and not ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value. After a failure next() yields nothing and the caller sees missing rows.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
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

// Runs the statement through the report cursor inside a transaction. A failed open, begin or exec
// returns no rows and leaves *error as that call set it; callers must check *error before trusting
// an empty list.
QList<QVariantList> cursorRows(const TConnectionParams &db, const QString &sql,
                               const QVariant &value, QString *error)
{
    ReportConnection connection(db);
    QList<QVariantList> rows;
    if (!connection.open(error) || !connection.begin(error))
        return rows;
    // Held after the connection in declaration order, so the cursor is gone before the connection
    // it reads from.
    const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
    BoundQuery query{sql, {}};
    // The name goes in without its colon, unlike Qt's bindValue, and once even when the statement
    // uses :V twice.
    if (sql.contains(u":V"_s))
        query.values.append({u"V"_s, value});
    if (!cursor->exec(query, error))
        return rows;
    // next() returns false both at the end of the rows and when the statement fails midway, so
    // readError() has to be asked after the loop to tell a whole result from a truncated one.
    while (cursor->next()) {
        QVariantList row;
        for (int i = 0; i < cursor->fieldCount(); ++i)
            row.append(cursor->value(i));
        rows.append(row);
    }
    *error = cursor->readError();
    return rows;
}

// The sizes are asserted because the loops index both lists by ours. A failed ASSERT returns from
// this helper alone, and the calling test goes on; the cells use EXPECT so that one run shows all
// differing fields.
void expectSameRows(const QList<QVariantList> &ours, const QList<QVariantList> &qt)
{
    ASSERT_EQ(ours.size(), qt.size());
    for (int r = 0; r < ours.size(); ++r) {
        ASSERT_EQ(ours[r].size(), qt[r].size());
        for (int c = 0; c < ours[r].size(); ++c) {
            // Compared apart from the value because QVariant equality converts between numeric
            // types: an int 1 equals a qlonglong 1, and a wrong column type would pass.
            EXPECT_EQ(ours[r][c].metaType(), qt[r][c].metaType())
                << "field " << c << ": " << ours[r][c].metaType().name() << " vs "
                << qt[r][c].metaType().name();
            // Equality looks at the stored value, so a null integer could pass for 0 without this
            // check.
            EXPECT_EQ(ours[r][c].isNull(), qt[r][c].isNull()) << "field " << c;
            EXPECT_EQ(ours[r][c], qt[r][c])
                << "field " << c << ": " << ours[r][c].toString().toStdString() << " vs "
                << qt[r][c].toString().toStdString();
        }
    }
}

struct PostgresBindCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold only ASCII
    // letters, digits and underscores.
    const char *name;
    const char *type; // the type the statement gives the parameter
    QVariant value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failing case is printed as raw bytes.
void PrintTo(const PostgresBindCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostgresCursorBinding : public ::testing::TestWithParam<PostgresBindCase>
{
};

} // namespace

// Qt's driver supplies the expected result, so a case states no value of its own: it passes when
// both paths return the same type, nullness and value, and the cursor reports no error.
TEST_P(PostgresCursorBinding, BindsAsQtsDriverBinds)
{
    DATABASE_OR_SKIP(Engine::Postgres, db);
    // Must come before either connection opens, so that both sides convert local times under the
    // same zone.
    ZoneGuard zone("America/Sao_Paulo");
    // The type is spliced into the text because a type name cannot be a bound value; arg()
    // replaces both %1 marks in the longer statement.
    const QString type = QString::fromLatin1(GetParam().type);
    // The parameter typed by where it stands, as the server infers it, and compared with a column.
    const QString sql = u"SELECT CAST(:V AS %1) AS V, (SELECT COUNT(*) FROM PEDIDO WHERE "
                        u"CAST(DTPEDIDO AS %1) = :V) AS N"_s.arg(type);
    // DTPEDIDO can sensibly be cast to these three types alone. For them :V appears twice, which
    // also checks that one value reaches both places; the others get the plain cast.
    const bool comparable = type == u"date"_s || type == u"timestamp"_s || type == u"timestamptz"_s;
    const QString statement = comparable ? sql : u"SELECT CAST(:V AS %1) AS V"_s.arg(type);
    QString error;
    const auto ours = cursorRows(db, statement, GetParam().value, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    expectSameRows(ours, qtRows(db, statement, GetParam().value));
}

// Some values sit on an edge. -9007199254740993 is one past 2^53 in magnitude, so a detour through
// double would change its last digit. 01:00 UTC on 2 March is 22:00 on 1 March in São Paulo, so
// the date depends on whether the zone is converted. The nulls carry a type, and the bytea gives
// its length, 4, because its first byte is zero.
INSTANTIATE_TEST_SUITE_P(
    EveryType, PostgresCursorBinding,
    ::testing::Values(
        PostgresBindCase{"TextOfText", "text", QVariant(u"Ação 'x' \\ \"y\""_s)},
        PostgresBindCase{"EmptyText", "text", QVariant(u""_s)},
        PostgresBindCase{"NullText", "text", QVariant(QString())},
        PostgresBindCase{"TextOfInt", "text", QVariant(42)},
        PostgresBindCase{"IntOfInt", "integer", QVariant(-7)},
        PostgresBindCase{"IntOfText", "integer", QVariant(u"42"_s)},
        PostgresBindCase{"IntOfDouble", "integer", QVariant(2.5)},
        PostgresBindCase{"NullInt", "integer", QVariant(QMetaType::fromType<int>())},
        PostgresBindCase{"BigintOfLongLong", "bigint", QVariant(qlonglong(-9007199254740993LL))},
        PostgresBindCase{"NumericOfDouble", "numeric", QVariant(-0.125)},
        PostgresBindCase{"NumericOfLargeDouble", "numeric", QVariant(1e20)},
        PostgresBindCase{"FloatOfDouble", "double precision", QVariant(0.1)},
        PostgresBindCase{"FloatOfInfinity", "double precision", QVariant(qInf())},
        PostgresBindCase{"Boolean", "boolean", QVariant(true)},
        PostgresBindCase{"DateOfLocalMidnight", "date",
                         QVariant(QDateTime(QDate(2022, 3, 1), QTime(0, 0)))},
        PostgresBindCase{"DateOfEndOfDay", "date",
                         QVariant(QDateTime(QDate(2022, 3, 1), QTime(23, 59, 59, 999)))},
        PostgresBindCase{"DateOfUtcEarlyMorning", "date",
                         QVariant(QDateTime(QDate(2022, 3, 2), QTime(1, 0), Qt::UTC))},
        PostgresBindCase{"DateOfDate", "date", QVariant(QDate(2022, 3, 1))},
        PostgresBindCase{"NullDateTime", "date", QVariant(QMetaType::fromType<QDateTime>())},
        PostgresBindCase{"TimestampOfLocal", "timestamp",
                         QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0, 250)))},
        PostgresBindCase{"TimestampOfOffset", "timestamp",
                         QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone(3600)))},
        PostgresBindCase{"TimestamptzOfLocal", "timestamptz",
                         QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0, 250)))},
        PostgresBindCase{"TimeOfTime", "time", QVariant(QTime(23, 59, 58, 7))},
        PostgresBindCase{"Bytea", "bytea", QVariant(QByteArray("\x00\xFF\x10'", 4))}),
    [](const ::testing::TestParamInfo<PostgresBindCase> &info) {
        return std::string(info.param.name);
    });

// ORDER BY with LIMIT makes both drivers read the same three rows; without the order the server
// could pick different ones. The time zone columns exercise conversion: 14:30 at +05:30 is 09:00
// UTC, 06:00 in São Paulo. The colons inside the quoted times must not be taken for placeholders.
TEST(PostgresCursor, ReadsEveryTypeAndNullAsQtsDriverDoes)
{
    DATABASE_OR_SKIP(Engine::Postgres, db);
    ZoneGuard zone("America/Sao_Paulo");
    const QString sql =
        u"SELECT CAST(1 AS SMALLINT) AS A, 2 AS B, CAST(-3 AS BIGINT) AS C, "
        u"CAST(9007199254740993 AS BIGINT) AS D, CAST(1.25 AS NUMERIC(12, 2)) AS E, "
        u"CAST(2.5 AS DOUBLE PRECISION) AS F, CAST(0.1 AS REAL) AS G, TRUE AS H, "
        u"DATE '2024-02-29' AS I, TIME '23:59:58.007' AS J, "
        u"TIMESTAMP '2024-03-05 14:30:00.25' AS K, TIMESTAMPTZ '2024-03-05 14:30:00+00' AS L, "
        u"TIMESTAMPTZ '2024-03-05 14:30:00+05:30' AS M, 'Ação' AS N, CAST('ab' AS CHAR(4)) AS O, "
        u"CAST('\\x00ff' AS BYTEA) AS P, CAST(NULL AS INTEGER) AS Q, CAST(NULL AS DATE) AS R, "
        u"CAST(NULL AS NUMERIC) AS S, CAST(NULL AS TEXT) AS T, CAST(NULL AS TIMESTAMP) AS U, "
        u"CAST('Infinity' AS DOUBLE PRECISION) AS V2, P.DTPEDIDO, P.NRPEDIDO, P.CDCLIENTE "
        u"FROM PEDIDO P ORDER BY P.CDFILIAL, P.NRPEDIDO LIMIT 3"_s;
    QString error;
    const auto ours = cursorRows(db, sql, {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(ours.size(), 3);
    expectSameRows(ours, qtRows(db, sql, {}));
}

TEST(PostgresCursor, AStatementPastTheTimeOutGetsTheHostsMessage)
{
    DATABASE_OR_SKIP(Engine::Postgres, db);
    TConnectionParams limited = db;
    // In seconds. The second statement sleeps 0.4 s for each of 3 rows, 1.2 s in all, so the limit
    // falls after its second row, at 0.8 s.
    limited.statementTimeout = 1;
    for (const QString &sql :
         {u"SELECT pg_sleep(3) AS X"_s,
          // cut short while its rows stream
          u"SELECT I AS X FROM generate_series(1, 3) I WHERE pg_sleep(0.4) IS NOT NULL"_s}) {
        QString error;
        cursorRows(limited, sql, {}, &error);
        // cursorRows returns the message through the same variable whether exec fails or the
        // reading does, so one check serves both statements.
        EXPECT_TRUE(error.contains(statementTimeoutText(1))) << error.toStdString();
    }
}

TEST(PostgresReportConnection, AServerThatNeverAnswersIsGivenUpAfterTheConnectTimeout)
{
    // A port that takes connections (the kernel's backlog) and never says a word.
    QTcpServer silent;
    // With no port given the system picks a free one, which serverPort() reports below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TConnectionParams params;
    params.driver = u"QPSQL"_s;
    params.hostName = u"127.0.0.1"_s;
    params.port = silent.serverPort();
    params.databaseName = u"omv"_s;
    params.userName = u"omv"_s;
    params.password = u"segredo-de-teste"_s;
    params.connectTimeout = 1;
    ReportConnection connection(params);
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(connection.open(&error));
    // Far looser than the 1 s limit: this catches an endless wait, not a time-out that comes
    // somewhat late.
    EXPECT_LT(timer.elapsed(), 30'000) << "the connection must not wait for ever";
    EXPECT_TRUE(error.startsWith(u"Não foi possível conectar ao banco de dados QPSQL 127.0.0.1:"_s))
        << error.toStdString();
    EXPECT_TRUE(error.contains(u"o servidor não respondeu em 1 s"_s)) << error.toStdString();
    // The message names driver, host and port, but the password must never reach it.
    EXPECT_FALSE(error.contains(params.password));
}

TEST(PostgresCursor, AnEarlyStopFreesTheSessionAndLongResultsComeWhole)
{
    DATABASE_OR_SKIP(Engine::Postgres, db);
    ReportConnection connection(db);
    QString error;
    ASSERT_TRUE(connection.open(&error) && connection.begin(&error)) << error.toStdString();
    const QString sql = u"SELECT I, 'linha ' || I AS TEXTO FROM generate_series(1, 200003) I"_s;
    {
        // The inner block destroys this cursor before another one is opened on the same
        // connection.
        const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
        ASSERT_TRUE(cursor->exec({sql, {}}, &error)) << error.toStdString();
        qint64 rows = 0;
        while (cursor->next()) {
            ++rows;
            // The series starts at 1, so each value equals its row's position: were row 501 lost,
            // the 501st read would give 502. FAIL leaves the test at once instead of reporting all
            // the rows after it.
            if (cursor->value(0).toLongLong() != rows)
                FAIL() << "row " << rows << " out of order";
        }
        // The loop cannot notice a missing tail, since the rows before it are in order; the total
        // does.
        EXPECT_EQ(rows, 200003);
        EXPECT_EQ(cursor->readError(), QString());
    }
    // Stops before the first next(), after one row and after 700. The transaction was begun once,
    // above, and PostgreSQL refuses statements in a transaction after an error, cancellation
    // included, so the next exec succeeds only if dropping the cursor left the session accepting
    // statements.
    for (const int read : {0, 1, 700}) {
        const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
        ASSERT_TRUE(cursor->exec({sql, {}}, &error)) << error.toStdString();
        for (int r = 0; r < read; ++r)
            ASSERT_TRUE(cursor->next());
    } // dropped with rows unread: the statement is cancelled and the session usable again
    const std::unique_ptr<ReportRowCursor> after = openReportCursor(connection);
    ASSERT_TRUE(after->exec({u"SELECT COUNT(*) AS N FROM FILIAL"_s, {}}, &error))
        << error.toStdString();
    ASSERT_TRUE(after->next());
    // Six is the number of FILIAL rows in the test data; it changes with that data.
    EXPECT_EQ(after->value(0).toLongLong(), 6);
}

namespace {
// names lists the bound name for each $n in order, $1 first, without colons and with repeats, so
// the caller can fill the parameters by position.
struct PlaceholderCase
{
    const char *name;
    const char *sql;
    const char *positional;
    QStringList names;
};

void PrintTo(const PlaceholderCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostgresPlaceholderNumbering : public ::testing::TestWithParam<PlaceholderCase>
{
};
} // namespace

TEST_P(PostgresPlaceholderNumbering, NumbersEachOccurrence)
{
    // The literals are UTF-8 and one holds an accented letter, hence fromUtf8 on both sides.
    const PositionalStatement out = toPositionalPlaceholders(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(out.text, QString::fromUtf8(GetParam().positional));
    EXPECT_EQ(out.names, GetParam().names);
}

// A repeated name gets a new number each time: :P_A becomes $1 and $3, and names holds P_A at
// indexes 0 and 2. Colons inside quotes, quoted identifiers and both comment styles stay as they
// are; a double colon is a cast, so :P_Z::int ends its name before it. A name may contain Ú and
// may end with the text.
INSTANTIATE_TEST_SUITE_P(
    Statements, PostgresPlaceholderNumbering,
    ::testing::Values(PlaceholderCase{"repeatedName",
                                      "SELECT :P_A, :P_B WHERE :P_A = 1",
                                      "SELECT $1, $2 WHERE $3 = 1",
                                      {u"P_A"_s, u"P_B"_s, u"P_A"_s}},
                      PlaceholderCase{"quotedAndCast",
                                      "SELECT ':P_X', \":P_Y\", X::text, :P_Z::int",
                                      "SELECT ':P_X', \":P_Y\", X::text, $1::int",
                                      {u"P_Z"_s}},
                      PlaceholderCase{"comments",
                                      "SELECT 1 -- :P_X\n/* :P_Y */ + :P_Z",
                                      "SELECT 1 -- :P_X\n/* :P_Y */ + $1",
                                      {u"P_Z"_s}},
                      PlaceholderCase{
                          "atTheEnd", "WHERE A = :P_ÚLTIMO", "WHERE A = $1", {u"P_ÚLTIMO"_s}},
                      PlaceholderCase{"none", "SELECT 1", "SELECT 1", {}}),
    [](const ::testing::TestParamInfo<PlaceholderCase> &info) {
        return std::string(info.param.name);
    });

TEST(PostgresCursorThroughPooler, TransactionModeGivesEachRunItsSettingsAndLeavesNoneBehind)
{
    DATABASE_OR_SKIP(Engine::Postgres, db);
    ZoneGuard zone("America/Sao_Paulo");
    // One server connection, so every client below shares it.
    PgBouncerProcess pooler(u"transaction"_s, 1);
    OMV_REQUIRE_POOLER(pooler);
    const TConnectionParams pooled = pooler.through(db);

    // The host's connection leaves its session settings on that server connection: a 1 s
    // statement time-out and Qt's escaped bytea output.
    TConnectionParams host = pooled;
    host.statementTimeout = 1;
    // Stays open to the end of the test, because its session is queried again after the report
    // runs.
    TADOConnection hostConnection;
    hostConnection.SetParams(host);
    ASSERT_NO_THROW(hostConnection.Open());

    // A report without a time limit, whose statement runs past the host's.
    const QString sql =
        u"SELECT current_setting('statement_timeout') AS A, current_setting('TimeZone') AS B, "
        u"CAST('\\x00ff' AS BYTEA) AS C, pg_sleep(1.5) IS NOT NULL AS D"_s;
    QString error;
    // pg_sleep(1.5) outlasts the host's 1 s, so a leaked time-out would cancel the statement and
    // fill error.
    const auto rows = cursorRows(pooled, sql, {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), u"0"_s);
    EXPECT_EQ(rows[0][1].toString(), u"America/Sao_Paulo"_s);
    // The length is explicit because the first byte is zero. Had the escaped output format leaked
    // and been read as hex, these two bytes would not come back.
    EXPECT_EQ(rows[0][2].toByteArray(), QByteArray("\x00\xff", 2));

    // A run with its own limit leaves it behind for nobody.
    TConnectionParams limited = pooled;
    limited.statementTimeout = 7;
    // value(0) yields a default for a missing row or column, so a failed run compares an empty
    // string and fails the check instead of indexing out of range.
    EXPECT_EQ(cursorRows(limited, u"SELECT current_setting('statement_timeout') AS A"_s, {}, &error)
                  .value(0)
                  .value(0)
                  .toString(),
              u"7s"_s)
        << error.toStdString();
    QSqlQuery after(hostConnection.database());
    ASSERT_TRUE(after.exec(u"SELECT current_setting('statement_timeout')"_s))
        << after.lastError().text().toStdString();
    ASSERT_TRUE(after.next());
    // Still the host's own setting: 7s here would mean the limited run leaked its limit, and 0
    // that a run had cleared the host's.
    EXPECT_EQ(after.value(0).toString(), u"1s"_s);
}
