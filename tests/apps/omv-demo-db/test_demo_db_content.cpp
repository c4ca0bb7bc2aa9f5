// The data omv-demo-db writes, checked on a small SQLite build made by the real binary.

#include "DemoDbTestSupport.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using demodb::Connection;
using demodb::runBuilder;
using demodb::scalar;

namespace {

// The tests need these orders to cover at least four years and reach statuses 1 to 7, so a much
// smaller number could fail them without a fault in the builder.
constexpr int fixtureOrders = 300;
constexpr int fixtureProducts = 400;

// The builds every case here reads: seed 7 twice, seed 8, and seed 7 with more orders.
struct Builds
{
    // Owns the folder of the four databases; destroying Builds deletes them.
    QTemporaryDir dir;
    QString seed7;
    QString seed7Again;
    QString seed8;
    QString seed7MoreOrders;
    QString seed7Output;
    // Collects the errors of failed builds. It stays empty when all of them succeed.
    QString failure;

    // Returns the path even when the build fails; the error goes into failure, where SetUp finds
    // it. The number of products is the same for every build, so two files can differ by seed or
    // number of orders alone.
    QString build(const QString &name, int seed, int orders, QString *output = nullptr)
    {
        const QString file = dir.filePath(name);
        const auto result = runBuilder({u"--sqlite"_s, file, u"--orders"_s, QString::number(orders),
                                        u"--products"_s, QString::number(fixtureProducts),
                                        u"--seed"_s, QString::number(seed)});
        if (result.exitCode != 0)
            failure += name + u": "_s + result.err;
        if (output)
            *output = result.out;
        return file;
    }
};

// Builds the databases once for the whole suite, as the tests only read them, and gives each test
// its own read-only connection to the seed 7 file.
class DemoDbContent : public ::testing::Test
{
protected:
    // GoogleTest calls this once, before the first test of the suite. Build errors are kept as
    // text and not asserted here, so that each test reports them through SetUp.
    static void SetUpTestSuite()
    {
        builds = std::make_unique<Builds>();
        builds->seed7 = builds->build(u"seed7.db"_s, 7, fixtureOrders, &builds->seed7Output);
        builds->seed7Again = builds->build(u"seed7-again.db"_s, 7, fixtureOrders);
        builds->seed8 = builds->build(u"seed8.db"_s, 8, fixtureOrders);
        builds->seed7MoreOrders = builds->build(u"seed7-more.db"_s, 7, 2 * fixtureOrders);
    }
    // Removes the files. By then no test object is left, and so no connection in its db member.
    static void TearDownTestSuite() { builds.reset(); }

    void SetUp() override
    {
        // Checked before opening, so a failed build shows the builder's own message and not just a
        // missing file.
        ASSERT_TRUE(builds->failure.isEmpty()) << builds->failure.toStdString();
        db = std::make_unique<Connection>(builds->seed7);
        ASSERT_TRUE(db->isOpen()) << db->error().toStdString();
    }

    // Runs a counting query on the seed 7 database. An error text would convert to 0 and satisfy
    // the many checks that expect 0, so it is reported as a failure here.
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        const QVariant value = scalar(db->db(), sql, values);
        EXPECT_FALSE(value.toString().startsWith(u"error"_s))
            << sql.toStdString() << ": " << value.toString().toStdString();
        return value.toLongLong();
    }

    // A pointer, so that the folder comes into being in SetUpTestSuite and goes in
    // TearDownTestSuite, not at program start and exit.
    static inline std::unique_ptr<Builds> builds;
    std::unique_ptr<Connection> db;
};

// Compares content, not file bytes: two builds with seed 7 must hash alike and seed 8 must differ.
TEST_F(DemoDbContent, SameSeedGivesTheSameDataAndAnotherSeedOtherData)
{
    Connection again(builds->seed7Again);
    Connection other(builds->seed8);
    const QString checksum = demodb::contentChecksum(db->db());
    // Two failing queries could return the same error text and compare as equal, so the first
    // result must be a real checksum.
    ASSERT_FALSE(checksum.startsWith(u"error"_s)) << checksum.toStdString();
    EXPECT_EQ(checksum, demodb::contentChecksum(again.db()));
    EXPECT_NE(checksum, demodb::contentChecksum(other.db()));
}

// Doubles the orders from 300 to 600 at the same seed and product count. The checksums of the four
// tables listed must not move, so generating orders must not disturb how those rows are made.
TEST_F(DemoDbContent, MoreOrdersLeaveProductsClientsAndSellersAsTheyWere)
{
    Connection more(builds->seed7MoreOrders);
    const QStringList master = {u"FILIAL"_s, u"PARAMFILIAL"_s, u"PRODUTO"_s, u"VENDEDOR"_s};
    EXPECT_EQ(demodb::contentChecksum(db->db(), master),
              demodb::contentChecksum(more.db(), master));
    // Makes sure the second file really holds the larger number of orders; otherwise equal
    // checksums would show nothing.
    EXPECT_EQ(scalar(more.db(), u"SELECT COUNT(*) FROM PEDIDO"_s).toLongLong(), 2 * fixtureOrders);
}

// Checks the row counts against the flags given, then against the table lines the builder printed.
TEST_F(DemoDbContent, CountsMatchTheFlagsAndTheReport)
{
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM PEDIDO"_s), fixtureOrders);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM PRODUTO"_s), fixtureProducts);

    // The builder's closing lines name every table with the rows it holds.
    const QRegularExpression line(u"^\\s+([A-Z]+)\\s+(\\d+)$"_s,
                                  QRegularExpression::MultilineOption);
    // A printed line such as "  PEDIDO  300" is stored here as PEDIDO with 300. The multiline
    // option lets ^ and $ match at each line of the output.
    QMap<QString, qint64> reported;
    for (auto it = line.globalMatch(builds->seed7Output); it.hasNext();) {
        const auto match = it.next();
        reported.insert(match.captured(1), match.captured(2).toLongLong());
    }
    const QStringList tables = {u"FILIAL"_s,  u"PARAMFILIAL"_s, u"VENDEDOR"_s,
                                u"PRODUTO"_s, u"CLIENTE"_s,     u"LOCALENTRCLIENTE"_s,
                                u"PEDIDO"_s,  u"ITEMPEDIDO"_s,  u"HISTSITPEDIDO"_s};
    // Equal sizes rule out an extra table in the report. A table missing from it would read as 0
    // in the loop below.
    ASSERT_EQ(reported.keys().size(), tables.size()) << builds->seed7Output.toStdString();
    for (const QString &table : tables) {
        // The table names are this test's own constants.
        EXPECT_EQ(reported.value(table), count(u"SELECT COUNT(*) FROM "_s + table))
            << table.toStdString();
    }
}

// Branch codes are four digits: '0001' passes, while '00A1' is caught by GLOB and '001' by its
// length. Parameter rows must belong to a branch and be fewer than the branches, and both values
// of the S/N flag must occur.
TEST_F(DemoDbContent, BranchesAndTheirParameters)
{
    const qint64 branches = count(u"SELECT COUNT(*) FROM FILIAL"_s);
    const qint64 params = count(u"SELECT COUNT(*) FROM PARAMFILIAL"_s);
    EXPECT_GE(branches, 3);
    EXPECT_GE(params, 1);
    EXPECT_LT(params, branches) << "some branch must lack its parameters row";
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILIAL WHERE LENGTH(CDFILIAL) <> 4 "
                    u"OR CDFILIAL GLOB '*[^0-9]*' OR NMFILIAL = ''"_s),
              0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM PARAMFILIAL P "
                    u"WHERE NOT EXISTS (SELECT 1 FROM FILIAL F WHERE F.CDFILIAL = P.CDFILIAL)"_s),
              0);
    EXPECT_GT(count(u"SELECT COUNT(*) FROM PARAMFILIAL WHERE IDBLPRCOMEST = 'S'"_s), 0);
    EXPECT_GT(count(u"SELECT COUNT(*) FROM PARAMFILIAL WHERE IDBLPRCOMEST = 'N'"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM PARAMFILIAL WHERE IDBLPRCOMEST NOT IN ('S', 'N')"_s), 0);
}

// Type F needs a valid 11-digit CPF and type J a valid 14-digit CNPJ; another type is a failure.
// Numbers must not repeat between clients.
TEST_F(DemoDbContent, RegistrationNumbersAreValidForTheirPersonType)
{
    QSqlQuery query(db->db());
    ASSERT_TRUE(query.exec(u"SELECT CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE FROM CLIENTE"_s));
    // One set serves both types, because valid numbers of 11 and 14 digits cannot be equal.
    QSet<QString> seen;
    QMap<QString, int> perType;
    while (query.next()) {
        const QString code = query.value(0).toString();
        const QString type = query.value(1).toString();
        const QString number = query.value(2).toString();
        ++perType[type];
        if (type == u"F") {
            EXPECT_TRUE(demodb::validCpf(number))
                << code.toStdString() << " " << number.toStdString();
        } else if (type == u"J") {
            EXPECT_TRUE(demodb::validCnpj(number))
                << code.toStdString() << " " << number.toStdString();
        } else {
            ADD_FAILURE() << code.toStdString() << " has person type " << type.toStdString();
        }
        EXPECT_FALSE(seen.contains(number)) << number.toStdString() << " repeated";
        seen.insert(number);
    }
    // The loop would also pass on a table with a single type or with no rows, so both types must
    // have been seen.
    EXPECT_GT(perType.value(u"F"_s), 0);
    EXPECT_GT(perType.value(u"J"_s), 0);
}

// A product's tree code contains those of its parents: 102003 at level 3 belongs under 102 at
// level 2 and 1 at level 1. The first pass checks each row by itself and collects the codes, the
// second looks up the parents.
TEST_F(DemoDbContent, ProductTreeLevelsAreConsistent)
{
    QSqlQuery query(db->db());
    ASSERT_TRUE(query.exec(u"SELECT CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO FROM PRODUTO"_s));
    QMap<QString, QSet<QString>> codesPerLevel;
    // Counts how many products use a level 3 code, while leafCodes below keeps one entry per
    // product, repeats included.
    QMap<QString, int> leafCodeUses;
    QList<QString> leafCodes;
    const QRegularExpression digits(u"^[0-9]+$"_s);
    while (query.next()) {
        const QString product = query.value(0).toString();
        const QString tree = query.value(1).toString();
        const QString level = query.value(2).toString();
        const QString name = query.value(3).toString();
        // An unknown level gives -1, which no string length equals, so such a row fails the next
        // check.
        const int expectedLength = level == u"1" ? 1 : level == u"2" ? 3 : level == u"3" ? 6 : -1;
        EXPECT_EQ(tree.size(), expectedLength)
            << product.toStdString() << " level " << level.toStdString();
        EXPECT_TRUE(digits.match(tree).hasMatch()) << tree.toStdString();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_LE(name.size(), 50) << name.toStdString();
        codesPerLevel[level].insert(tree);
        if (level == u"3") {
            ++leafCodeUses[tree];
            leafCodes.append(tree);
        }
    }
    // Done after the whole table is read, since the query sets no order and a parent may come
    // after its children.
    for (const QString &leaf : std::as_const(leafCodes)) {
        EXPECT_TRUE(codesPerLevel[u"1"_s].contains(leaf.left(1))) << leaf.toStdString();
        EXPECT_TRUE(codesPerLevel[u"2"_s].contains(leaf.left(3))) << leaf.toStdString();
    }
    for (const QString &group : std::as_const(codesPerLevel[u"2"_s]))
        EXPECT_TRUE(codesPerLevel[u"1"_s].contains(group.left(1))) << group.toStdString();

    // With 400 products, more than 200 must be at level 3.
    EXPECT_GT(leafCodes.size(), fixtureProducts / 2) << "products sold are most of the rows";
    // Iterating a QMap yields its values, so the lambda receives the number of uses and not the
    // tree code.
    const bool shared =
        std::any_of(leafCodeUses.cbegin(), leafCodeUses.cend(), [](int uses) { return uses > 1; });
    EXPECT_TRUE(shared) << "some products share a tree code";
}

// Each query in the array counts rows that break a rule, so the expected result is 0 and a failure
// prints its SQL. The last two check values rather than references: amounts above zero, and no
// delivery before the order date.
TEST_F(DemoDbContent, OrdersReferenceWhatExists)
{
    const QString orphanChecks[] = {
        u"SELECT COUNT(*) FROM PEDIDO P WHERE NOT EXISTS "
        u"(SELECT 1 FROM FILIAL F WHERE F.CDFILIAL = P.CDFILIAL)"_s,
        u"SELECT COUNT(*) FROM PEDIDO P WHERE NOT EXISTS "
        u"(SELECT 1 FROM CLIENTE C WHERE C.CDCLIENTE = P.CDCLIENTE)"_s,
        // The delivery location is one of the order's own client.
        u"SELECT COUNT(*) FROM PEDIDO P WHERE NOT EXISTS (SELECT 1 FROM LOCALENTRCLIENTE L "
        u"WHERE L.NRLOCALENTRCLIENTE = P.NRLOCALENTRCLIENTE AND L.CDCLIENTE = P.CDCLIENTE)"_s,
        u"SELECT COUNT(*) FROM PEDIDO P WHERE NOT EXISTS "
        u"(SELECT 1 FROM VENDEDOR V WHERE V.CDVENDEDOR = P.CDVENDEDOR)"_s,
        u"SELECT COUNT(*) FROM ITEMPEDIDO I WHERE NOT EXISTS (SELECT 1 FROM PEDIDO P "
        u"WHERE P.CDFILIAL = I.CDFILIAL AND P.NRPEDIDO = I.NRPEDIDO)"_s,
        // Orders sell level-3 products only.
        u"SELECT COUNT(*) FROM ITEMPEDIDO I WHERE NOT EXISTS (SELECT 1 FROM PRODUTO R "
        u"WHERE R.CDPRODUTO = I.CDPRODUTO AND R.CDNVPRODUTO = '3')"_s,
        u"SELECT COUNT(*) FROM HISTSITPEDIDO H WHERE NOT EXISTS (SELECT 1 FROM PEDIDO P "
        u"WHERE P.CDFILIAL = H.CDFILIAL AND P.NRPEDIDO = H.NRPEDIDO)"_s,
        u"SELECT COUNT(*) FROM LOCALENTRCLIENTE L WHERE NOT EXISTS "
        u"(SELECT 1 FROM CLIENTE C WHERE C.CDCLIENTE = L.CDCLIENTE)"_s,
        u"SELECT COUNT(*) FROM ITEMPEDIDO WHERE QTITEMPEDIDO <= 0 OR VRUNITITEMPEDIDO <= 0"_s,
        u"SELECT COUNT(*) FROM PEDIDO WHERE DTENTREGA < DTPEDIDO"_s,
    };
    for (const QString &sql : orphanChecks)
        EXPECT_EQ(count(sql), 0) << sql.toStdString();

    // 1 to 5 items per order, numbered from 1 without gaps; 1 to 3 locations per client.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM (SELECT COUNT(*) AS N, MAX(NRITEMPEDIDO) AS LAST "
                    u"FROM ITEMPEDIDO GROUP BY CDFILIAL, NRPEDIDO) "
                    u"WHERE N < 1 OR N > 5 OR LAST <> N"_s),
              0);
    // The grouping above sees only orders that have items, so an order without any needs this
    // query of its own.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM PEDIDO P WHERE NOT EXISTS (SELECT 1 FROM ITEMPEDIDO I "
                    u"WHERE I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO)"_s),
              0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM (SELECT COUNT(*) AS N FROM LOCALENTRCLIENTE "
                    u"GROUP BY CDCLIENTE) WHERE N > 3"_s),
              0);
    // The lower bound of one location per client, which the grouped query cannot see for the same
    // reason.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM CLIENTE C WHERE NOT EXISTS "
                    u"(SELECT 1 FROM LOCALENTRCLIENTE L WHERE L.CDCLIENTE = C.CDCLIENTE)"_s),
              0);
    // A few recent years.
    EXPECT_GE(count(u"SELECT COUNT(DISTINCT SUBSTR(DTPEDIDO, 1, 4)) FROM PEDIDO"_s), 4);
}

// The status movements of every order, in sequence, against the order's life cycle.
TEST_F(DemoDbContent, HistoriesFollowTheStatusLifeCycle)
{
    // Pairs written as from-to. "-1" is the entry, which has no earlier status. 4, 5 and 6 have no
    // move out and so end a history, while 7 may follow itself.
    const QSet<QString> allowed = {u"-1"_s,  u"1-2"_s, u"1-5"_s, u"2-3"_s, u"2-5"_s, u"3-4"_s,
                                   u"3-7"_s, u"3-5"_s, u"7-7"_s, u"7-6"_s, u"7-5"_s};
    // Both maps are keyed by branch and order number joined with a slash, because the number is
    // paired with its branch to identify an order.
    QMap<QString, QString> currentStatus;
    QMap<QString, QString> orderDay;
    {
        QSqlQuery orders(db->db());
        ASSERT_TRUE(orders.exec(u"SELECT CDFILIAL, NRPEDIDO, IDSITATUPED, DTPEDIDO FROM PEDIDO"_s));
        while (orders.next()) {
            const QString key = orders.value(0).toString() + u'/' + orders.value(1).toString();
            currentStatus.insert(key, orders.value(2).toString());
            orderDay.insert(key, orders.value(3).toString().left(10));
        }
    }

    // The loop keeps the state of one order at a time, so an order's rows must arrive together and
    // in sequence; the ORDER BY provides that.
    QSqlQuery history(db->db());
    ASSERT_TRUE(
        history.exec(u"SELECT CDFILIAL, NRPEDIDO, NRSEQHISTSIT, IDSITATUHIST, IDSITANTHIST, "
                     u"DTHISTSIT FROM HISTSITPEDIDO ORDER BY CDFILIAL, NRPEDIDO, NRSEQHISTSIT"_s));
    QString order;
    QString status;
    QString at;
    qint64 sequence = 0;
    QSet<QString> ordersWithHistory;
    QSet<QString> movements;
    // Compares the last status reached with the one stored in PEDIDO. It does nothing while order
    // is empty, as on the first row.
    const auto finishOrder = [&] {
        if (!order.isEmpty()) {
            EXPECT_EQ(status, currentStatus.value(order))
                << order.toStdString() << ": PEDIDO has "
                << "another status than its last movement";
        }
    };
    while (history.next()) {
        const QString key = history.value(0).toString() + u'/' + history.value(1).toString();
        const qint64 seq = history.value(2).toLongLong();
        const QString to = history.value(3).toString();
        const QVariant from = history.value(4);
        const QString when = history.value(5).toString();
        // A new key closes the previous order and clears the state. With status empty, the first
        // movement must come from no status and forms the pair "-1".
        if (key != order) {
            finishOrder();
            order = key;
            sequence = 0;
            status.clear();
            at.clear();
            ordersWithHistory.insert(key);
            EXPECT_EQ(when.left(10), orderDay.value(key))
                << key.toStdString() << ": entry on another day than the order";
        }
        // Sequence numbers must run 1, 2, 3 without gaps, restarting with each order.
        EXPECT_EQ(seq, ++sequence) << key.toStdString();
        // A NULL earlier status counts as empty and matches the cleared status of a new order.
        // Later rows must name the status the row before moved to: after an entry to 1, a move to
        // 2 must say it came from 1.
        EXPECT_EQ(from.isNull() ? QString() : from.toString(), status) << key.toStdString();
        EXPECT_TRUE(allowed.contains(status + u'-' + to))
            << key.toStdString() << ": " << status.toStdString() << " -> " << to.toStdString();
        // The times are ISO texts of equal layout, so comparing text compares time. The test is
        // strict, so even a move from 7 to 7 needs a later time; the first row passes because at
        // is empty.
        EXPECT_GT(when, at) << key.toStdString() << ": movements out of time order";
        EXPECT_LE(when, u"2026-11-30T23:59:59.000"_s) << key.toStdString();
        movements.insert(to);
        status = to;
        at = when;
    }
    // The last order has no following row to trigger its check, so it is closed here.
    finishOrder();
    EXPECT_EQ(ordersWithHistory.size(), currentStatus.size()) << "every order has its entry";
    // Statuses 1 to 7 must all be reached; otherwise parts of the life cycle above could go
    // untested without notice.
    for (const QString &s : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s})
        EXPECT_TRUE(movements.contains(s)) << "no movement to status " << s.toStdString();
}

// Report queries bind their date parameters as QDateTime (start at 00:00:00, end at 23:59:59);
// the stored form must compare with them so that both boundary days are kept.
TEST_F(DemoDbContent, StoredDatesCompareWithBoundDateTimes)
{
    // Order and delivery dates must be stored as midnight, with the T and the milliseconds.
    EXPECT_EQ(
        count(u"SELECT COUNT(*) FROM PEDIDO WHERE DTPEDIDO NOT GLOB "
              u"'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T00:00:00.000' OR DTENTREGA NOT GLOB "
              u"'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T00:00:00.000'"_s),
        0);
    // Qt binds a QDateTime to SQLite as text such as 2024-01-05T00:00:00.000, and the comparison
    // goes character by character. A stored 2024-01-05T00:00:00 would sort before it, being
    // shorter, and a space in place of the T would too, so the first day would drop out of a
    // range.
    EXPECT_EQ(
        count(u"SELECT COUNT(*) FROM HISTSITPEDIDO WHERE DTHISTSIT NOT GLOB '[0-9][0-9][0-9][0-9]-"
              u"[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].000'"_s),
        0);

    const QString firstDay = scalar(db->db(), u"SELECT MIN(DTPEDIDO) FROM PEDIDO"_s).toString();
    const QDate from = QDate::fromString(firstDay.left(10), Qt::ISODate);
    ASSERT_TRUE(from.isValid()) << firstDay.toStdString();
    // Both ends count, so the range covers 41 days: from 3 January it reaches 12 February.
    const QDate to = from.addDays(40);
    const QVariantList range = {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59))};
    const QVariantList days = {from.toString(Qt::ISODate), to.toString(Qt::ISODate)};

    // The reference count looks at the day part alone and so does not depend on how the time is
    // stored. It must be above 0, or the comparison below could match 0 with 0.
    const qint64 byDay = count(u"SELECT COUNT(*) FROM PEDIDO WHERE SUBSTR(DTPEDIDO, 1, 10) "
                               u"BETWEEN ? AND ?"_s,
                               days);
    ASSERT_GT(byDay, 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM PEDIDO WHERE DTPEDIDO BETWEEN ? AND ?"_s, range), byDay);
    // An equality filter finds rows only if stored and bound text agree in full, which makes it
    // stricter than the range.
    EXPECT_EQ(
        count(u"SELECT COUNT(*) FROM PEDIDO WHERE DTPEDIDO = ?"_s, {QDateTime(from, QTime(0, 0))}),
        count(u"SELECT COUNT(*) FROM PEDIDO WHERE SUBSTR(DTPEDIDO, 1, 10) = ?"_s, {days.front()}));
    // Movements carry a time of day, so this tests the upper bound: one made at 18:30 on the last
    // day must still be counted.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HISTSITPEDIDO WHERE DTHISTSIT BETWEEN ? AND ?"_s, range),
              count(u"SELECT COUNT(*) FROM HISTSITPEDIDO WHERE SUBSTR(DTHISTSIT, 1, 10) "
                    u"BETWEEN ? AND ?"_s,
                    days));
}

} // namespace
