/*
 * Starts the demo database builder as a child process, opens the databases it makes and reduces
 * their content to values a test can compare. A test calls runBuilder, checks the RunResult, opens
 * the result through a Connection and passes its db() to contentChecksum or scalar. The checksum
 * walks the list in checkedTables and sends each value through canonical, so drivers that return
 * different variant types still hash alike. A failed query comes back as text starting with
 * "error: ", which the caller has to look for. validCpf and validCnpj share checkDigit and need no
 * database.
 */
#include "DemoDbTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace demodb {

namespace {

enum class Kind { Text, Integer, Decimal2, Decimal3, Date, DateTime };

struct Column
{
    const char16_t *name;
    Kind kind;
};

// One table as the checksum reads it. orderBy must name a key that identifies a row, since tied
// rows could come back in either order and change the hash.
struct CheckedTable
{
    const char16_t *name;
    std::vector<Column> columns;
    const char16_t *orderBy;
};

// Built on the first call and shared afterwards. Tables enter the hash in this order, and a
// column's position is both its place in the SELECT and the index that finds its Kind, so moving
// an entry changes the checksum.
const std::vector<CheckedTable> &checkedTables()
{
    static const std::vector<CheckedTable> tables = {
        {u"FILIAL", {{u"CDFILIAL", Kind::Text}, {u"NMFILIAL", Kind::Text}}, u"CDFILIAL"},
        {u"PARAMFILIAL", {{u"CDFILIAL", Kind::Text}, {u"IDBLPRCOMEST", Kind::Text}}, u"CDFILIAL"},
        {u"VENDEDOR", {{u"CDVENDEDOR", Kind::Text}, {u"NMFANVEN", Kind::Text}}, u"CDVENDEDOR"},
        {u"PRODUTO",
         {{u"CDPRODUTO", Kind::Text},
          {u"CDARVPROD", Kind::Text},
          {u"NMPRODUTO", Kind::Text},
          {u"CDNVPRODUTO", Kind::Text}},
         u"CDPRODUTO"},
        {u"CLIENTE",
         {{u"CDCLIENTE", Kind::Text},
          {u"IDTPIJURCLIE", Kind::Text},
          {u"NRINSJURCLIE", Kind::Text},
          {u"NMFANTCLIE", Kind::Text},
          {u"NMRAZSOCCLIE", Kind::Text}},
         u"CDCLIENTE"},
        {u"LOCALENTRCLIENTE",
         {{u"NRLOCALENTRCLIENTE", Kind::Integer},
          {u"CDCLIENTE", Kind::Text},
          {u"DSLOCALENTRCLIENTE", Kind::Text}},
         u"NRLOCALENTRCLIENTE"},
        {u"PEDIDO",
         {{u"CDFILIAL", Kind::Text},
          {u"NRPEDIDO", Kind::Integer},
          {u"CDCLIENTE", Kind::Text},
          {u"NRLOCALENTRCLIENTE", Kind::Integer},
          {u"CDVENDEDOR", Kind::Text},
          {u"DTPEDIDO", Kind::Date},
          {u"DTENTREGA", Kind::Date},
          {u"IDSITATUPED", Kind::Text}},
         u"CDFILIAL, NRPEDIDO"},
        {u"ITEMPEDIDO",
         {{u"CDFILIAL", Kind::Text},
          {u"NRPEDIDO", Kind::Integer},
          {u"NRITEMPEDIDO", Kind::Integer},
          {u"CDPRODUTO", Kind::Text},
          {u"QTITEMPEDIDO", Kind::Decimal3},
          {u"VRUNITITEMPEDIDO", Kind::Decimal2}},
         u"CDFILIAL, NRPEDIDO, NRITEMPEDIDO"},
        {u"HISTSITPEDIDO",
         {{u"CDFILIAL", Kind::Text},
          {u"NRPEDIDO", Kind::Integer},
          {u"NRSEQHISTSIT", Kind::Integer},
          {u"IDSITATUHIST", Kind::Text},
          {u"IDSITANTHIST", Kind::Text},
          {u"DTHISTSIT", Kind::DateTime}},
         u"CDFILIAL, NRPEDIDO, NRSEQHISTSIT"},
    };
    return tables;
}

// SQLite hands dates back as the stored text, PostgreSQL as QDate/QDateTime.
QDateTime asDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // Text that does not parse gives an invalid QDateTime, which canonical writes as an empty
    // string, distinct from the mark for NULL.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

// Brings a value to one text whatever type the driver returned: the number 12.5 and the text
// "12.5" both become "12.50" as Decimal2 and "12.500" as Decimal3. DateTime keeps whole seconds,
// so fractions do not affect the checksum.
QString canonical(const QVariant &value, Kind kind)
{
    // Tested first, because a null variant would otherwise convert to an empty string or zero and
    // hash like real data.
    if (value.isNull())
        return u"\\N"_s;
    switch (kind) {
    case Kind::Text:
        return value.toString();
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Decimal2:
        return QString::number(value.toDouble(), 'f', 2);
    case Kind::Decimal3:
        return QString::number(value.toDouble(), 'f', 3);
    case Kind::Date:
        return asDateTime(value).toString(u"yyyy-MM-dd"_s);
    case Kind::DateTime:
        return asDateTime(value).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    return {};
}

// Modulo 11 check digit over the first count characters, which the caller must already know to be
// 0 to 9. Weights fall by one from firstWeight to 2, then restart at wrapAt. For 123456789 with
// weights 10 to 2 the sum is 210, the remainder 1 and the digit 0; a remainder of 2 would give 9.
int checkDigit(const QString &digits, int count, int firstWeight, int wrapAt)
{
    int sum = 0;
    int weight = firstWeight;
    for (int i = 0; i < count; ++i) {
        sum += digits.at(i).digitValue() * weight;
        weight = weight == 2 ? wrapAt : weight - 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

} // namespace

// $OMV_BUILD_DIR/bin/omv-demo-db as CTest says; beside this test binary (the same bin folder)
// when the variable did not come through.
QString builderPath()
{
    const QString fromEnvironment = qEnvironmentVariable("OMV_BUILD_DIR") + u"/bin/omv-demo-db"_s;
    // With the variable unset, the path above is just /bin/omv-demo-db, so the variable is tested
    // as well as the file.
    if (!qEnvironmentVariableIsEmpty("OMV_BUILD_DIR") && QFileInfo::exists(fromEnvironment))
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + u"/omv-demo-db"_s;
}

RunResult runBuilder(const QStringList &arguments,
                     const QList<std::pair<QString, QString>> &extraEnv)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password in the developer's own environment must not reach the builder; a test that wants
    // one passes it in extraEnv, which is applied afterwards.
    env.remove(u"OMV_DB_PASSWORD"_s);
    for (const auto &[name, value] : extraEnv)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(builderPath(), arguments);
    RunResult result;
    if (!process.waitForStarted(10'000)) {
        result.err = u"omv-demo-db did not start: "_s + process.errorString();
        return result;
    }
    // A child that reads standard input now gets end of file instead of waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(240'000)) {
        process.kill();
        process.waitForFinished();
        result.err = u"omv-demo-db did not finish"_s;
        return result;
    }
    // After a crash exitCode() means nothing, so -1 stands for it, the same value RunResult keeps
    // when the builder does not start or finish.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The unique name lets several connections be open at once in one test. Opening may fail without
// notice here, so callers check isOpen().
Connection::Connection(const QString &sqliteFile)
    : m_name(u"demodb-test-"_s + QUuid::createUuid().toString())
{
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    m_db.setDatabaseName(sqliteFile);
    // Read-only also means that a missing file fails to open instead of being created empty.
    m_db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    m_db.open();
}

Connection::Connection(const QString &host, int port, const QString &database, const QString &user,
                       const QString &password)
    : m_name(u"demodb-test-"_s + QUuid::createUuid().toString())
{
    m_db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
    m_db.setHostName(host);
    m_db.setPort(port);
    m_db.setDatabaseName(database);
    m_db.setUserName(user);
    m_db.setPassword(password);
    m_db.open();
}

Connection::~Connection()
{
    m_db.close();
    // removeDatabase needs every handle to the connection gone, so the member is replaced by an
    // empty one first. Queries made from db() must have ended before this destructor runs.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString Connection::error() const
{
    return m_db.lastError().text();
}

// An empty list means all tables. The order of names in the list has no effect, because the loop
// follows checkedTables.
QString contentChecksum(QSqlDatabase &db, const QStringList &tables)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const CheckedTable &checked : checkedTables()) {
        const QString table = QString::fromUtf16(checked.name);
        if (!tables.isEmpty() && !tables.contains(table))
            continue;
        QStringList names;
        for (const Column &column : checked.columns)
            names.append(QString::fromUtf16(column.name));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const QString sql = u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + table +
                            u" ORDER BY "_s + QString::fromUtf16(checked.orderBy);
        if (!query.exec(sql))
            return u"error: "_s + query.lastError().text();
        hash.addData(table.toUtf8());
        qint64 rows = 0;
        while (query.next()) {
            QString line;
            for (int i = 0; i < int(checked.columns.size()); ++i)
                line += canonical(query.value(i), checked.columns[std::size_t(i)].kind) + u'|';
            hash.addData(line.toUtf8());
            ++rows;
        }
        // The table name before the rows and the row count after them mark where one table's data
        // ends and the next begins.
        hash.addData(QByteArray::number(rows));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QVariant scalar(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return QVariant(u"error: "_s + query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    // A query that runs but yields no row also ends up here, possibly with no text after the
    // prefix.
    if (!query.exec() || !query.next())
        return QVariant(u"error: "_s + query.lastError().text());
    return query.value(0);
}

// The first check digit weighs nine digits from 10 to 2, the second ten digits from 11 to 2, so
// the wrap is not used. 12345678909 passes: the sums 210 and 255 give 0 and 9.
bool validCpf(const QString &digits)
{
    if (digits.size() != 11 || !allDigits(digits))
        return false;
    return checkDigit(digits, 9, 10, 10) == digits.at(9).digitValue() &&
           checkDigit(digits, 10, 11, 11) == digits.at(10).digitValue();
}

bool validCnpj(const QString &digits)
{
    if (digits.size() != 14 || !allDigits(digits))
        return false;
    // Weights run 5..2 then 9..2 for the first digit, 6..2 then 9..2 for the second.
    return checkDigit(digits, 12, 5, 9) == digits.at(12).digitValue() &&
           checkDigit(digits, 13, 6, 9) == digits.at(13).digitValue();
}

} // namespace demodb
