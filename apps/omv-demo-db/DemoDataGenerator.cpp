/*
 * Builds a whole demo data set in memory-light fashion, handing rows to the sink as they are made
 * and keeping just the codes, prices and weights that later steps need. generate() runs the steps
 * in a fixed order: branches, sellers, products and clients come first and fill the lists in
 * Private, and makeOrders() then picks from those lists by index. For an order, makeHistory()
 * first plays through its status changes, because the order row carries the last of them; the
 * items and the history rows follow. Every random choice comes from a Prng started from the seed,
 * so adding, dropping or reordering a draw shifts all later values of that stream.
 */
#include "DemoDataGenerator.h"

#include "DemoNames.h"
#include "DemoRowSink.h"
#include "Prng.h"
#include "ProductCatalogue.h"
#include "RegistrationNumber.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The numbers go into the rows as text. No status is 0, so makeHistory() can use 0 for "no
// previous status" and "no next step".
enum Status : int {
    Entered = 1,
    Confirmed = 2,
    Approved = 3,
    Settled = 4,
    Cancelled = 5,
    SettledAfterPartial = 6,
    PartiallyFulfilled = 7,
};

// Times are counted in seconds, so a Julian day number times day gives that day's midnight.
constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Each part of the data draws from its own stream: more orders leave the clients unchanged.
enum Stream : quint64 {
    // The number goes into Prng::stream() with the seed. Add new streams at the end: one put in
    // the middle would renumber those after it and change their data.
    BranchStream = 1,
    SellerStream,
    ProductStream,
    ClientStream,
    OrderStream,
};

constexpr int nameLength = 50;
constexpr int locationLength = 30;
// Counts the first partial fulfilment too, so at most two can follow it.
constexpr int maxPartialMovements = 3;

// Pads but does not cut: 7 at width 4 gives "0007", while 12345 at width 4 stays "12345".
QString zeroPadded(qint64 number, int width)
{
    return QString::number(number).rightJustified(width, u'0');
}

// Keeps codes up to count equally long, so that they sort as text in number order: 1,500,000 with
// a minimum of 6 gives 7.
int codeWidth(qint64 count, int minimum)
{
    return std::max<int>(minimum, int(QString::number(count).size()));
}

QString statusText(int status)
{
    return QString::number(status);
}

// floor(count * u^power): low indices are picked more often, as a few clients and products
// account for much of the business.
qint64 skewedIndex(Prng &prng, qint64 count, double power)
{
    // With count 1000, power 1.7 and a draw of 0.5 the index is 307, so half of the picks fall in
    // the first 31 percent. A higher power skews more.
    const auto index = qint64(double(count) * std::pow(prng.unit(), power));
    // Keeps a product rounded up to count inside the list. The count must be at least 1, as 0
    // would give -1.
    return std::min(index, count - 1);
}

// An index into weights, each picked in proportion to its weight.
int weightedPick(Prng &prng, std::span<const int> weights)
{
    int total = 0;
    for (const int w : weights)
        total += w;
    // The draw is below the total, so the loop stops inside the list. With weights 30, 25, 20, 15,
    // 10 a draw of 60 leaves 30, then 5, and index 2 is picked. A weight of 0 is never picked; the
    // total must be positive.
    int left = int(prng.below(quint64(total)));
    int index = 0;
    while (left >= weights[std::size_t(index)]) {
        left -= weights[std::size_t(index)];
        ++index;
    }
    return index;
}

// Status changes are made at work: a time in the night moves on to the next morning.
qint64 duringBusinessHours(Prng &prng, qint64 at)
{
    // The result is never earlier than the time given, which keeps the movements of an order in
    // sequence. 07:30 becomes a time from 08:00 to 10:00 the same day, and 19:00 one in that range
    // the next day.
    const qint64 dayStart = at - at % day;
    const qint64 time = at % day;
    if (time < 8 * hour)
        return dayStart + 8 * hour + prng.between(0, 2 * hour);
    if (time >= 19 * hour)
        return dayStart + day + 8 * hour + prng.between(0, 2 * hour);
    return at;
}

struct Movement
{
    int status;
    int previous; // 0 for the entry
    qint64 at;    // seconds since the start of Julian day 0
};

} // namespace

// Holds what one step leaves for the next, along with the sink and the row counts of the current
// run.
struct DemoDataGenerator::Private
{
    struct Leaf
    {
        QString code; // CDPRODUTO
        qint64 priceCents;
    };
    struct Client
    {
        QString code;
        // A client's locations have consecutive numbers, so this and locationCount are enough to
        // pick one.
        qint64 firstLocation;
        int locationCount;
        // An index into sellerCodes, not the code itself.
        int seller;
    };

    DemoScale scale;
    quint64 seed;
    DemoNames names;
    ProductCatalogue catalogue;

    // Borrowed from the caller of generate() for one run, not owned.
    DemoRowSink *sink = nullptr;
    DemoCounts counts;

    // branchCodes and branchWeights run in parallel: a pick from the weights is used as an index
    // into the codes.
    std::vector<QString> branchCodes;
    std::vector<int> branchWeights;
    std::vector<QString> sellerCodes;
    std::vector<Leaf> leaves;
    std::vector<Client> clients;

    // All rows pass through here, which keeps the counts in step with what the sink is given.
    void emitRow(DemoTable table, std::initializer_list<DemoValue> values)
    {
        ++counts.rows[std::size_t(table)];
        sink->add(table, values);
    }

    void makeBranches();
    void makeSellers();
    void makeProducts();
    void makeClients();
    void makeOrders(const Progress &progress);
    void makeHistory(Prng &prng, qint64 orderDay, qint64 deliveryDay, qint64 end,
                     std::vector<Movement> &moves) const;
};

DemoDataGenerator::DemoDataGenerator(const DemoScale &scale, quint64 seed)
    : d(std::make_unique<Private>())
{
    d->scale = scale;
    d->seed = seed;
}

DemoDataGenerator::~DemoDataGenerator() = default;

int DemoDataGenerator::productCategories()
{
    return ProductCatalogue().categoryCount();
}

// Counts and lists are cleared and each stream starts again from the seed, so a second call does
// not build on the first. makeOrders() must stay last, as it reads the lists the other steps fill.
DemoCounts DemoDataGenerator::generate(DemoRowSink &sink, const Progress &progress)
{
    d->sink = &sink;
    d->counts = {};
    d->makeBranches();
    d->makeSellers();
    d->makeProducts();
    d->makeClients();
    d->makeOrders(progress);
    d->sink = nullptr;
    return d->counts;
}

void DemoDataGenerator::Private::makeBranches()
{
    Prng prng = Prng::stream(seed, BranchStream);
    branchCodes.clear();
    branchWeights.clear();
    for (const DemoBranch &branch : names.branches()) {
        emitRow(DemoTable::Filial, {branch.code, branch.name});
        branchCodes.push_back(branch.code);
        branchWeights.push_back(branch.orderWeight);
    }

    // Most branches have their parameters row; one (never the head office) has none, and both
    // flag values occur.
    const auto count = qint64(branchCodes.size());
    // The range starts at 1 to spare the first branch, so there must be at least two branches.
    const qint64 without = prng.between(1, count - 1);
    std::vector<std::pair<QString, bool>> params;
    for (qint64 i = 0; i < count; ++i) {
        if (i != without)
            params.emplace_back(branchCodes[std::size_t(i)], prng.chance(0.5));
    }
    const bool allSame = std::all_of(params.begin(), params.end(), [&](const auto &p) {
        return p.second == params.front().second;
    });
    // Flipping the last row gives the missing value. The size test is needed because all_of is
    // also true for an empty list, which has no back(), and because a single row cannot show both
    // values.
    if (allSame && params.size() > 1)
        params.back().second = !params.back().second;
    for (const auto &[code, blocked] : params)
        emitRow(DemoTable::ParamFilial, {code, blocked ? u"S"_s : u"N"_s});
}

void DemoDataGenerator::Private::makeSellers()
{
    Prng prng = Prng::stream(seed, SellerStream);
    sellerCodes.clear();
    // Code i lands at index i - 1, and exactly scale.sellers codes are made; makeClients() relies
    // on that when it draws seller indexes.
    for (int i = 1; i <= scale.sellers; ++i) {
        const QString code = zeroPadded(i, 4);
        emitRow(DemoTable::Vendedor, {code, names.person(prng).shortName});
        sellerCodes.push_back(code);
    }
}

void DemoDataGenerator::Private::makeProducts()
{
    Prng prng = Prng::stream(seed, ProductStream);
    const int width = codeWidth(scale.products, 6);
    // Used to share out the products: 10 over 4 groups gives 3, 3, 2 and 2, the remainder going to
    // the first groups.
    const qint64 groupCount = qint64(scale.categories) * scale.groupsPerCategory;
    // One running number serves all three levels, so product codes are unique across them: the
    // first category gets 1, its first group 2 and that group's first product 3.
    qint64 sequence = 0;
    qint64 groupNumber = 0;
    leaves.clear();
    leaves.reserve(std::size_t(scale.leafProducts));

    for (int category = 0; category < scale.categories; ++category) {
        // The tree code grows by level, each starting with its parent's code: category 3 is "3",
        // its second group "302" and tree number 5 in it "302005".
        const QString level1 = QString::number(category + 1);
        emitRow(DemoTable::Produto,
                {zeroPadded(++sequence, width), level1, catalogue.categoryName(category), u"1"_s});

        for (int group = 0; group < scale.groupsPerCategory; ++group, ++groupNumber) {
            const QString level2 = level1 + zeroPadded(group + 1, 2);
            emitRow(DemoTable::Produto, {zeroPadded(++sequence, width), level2,
                                         catalogue.groupName(category, group, nameLength), u"2"_s});

            // The products spread evenly over the groups.
            const qint64 inGroup = scale.leafProducts / groupCount +
                                   (groupNumber < scale.leafProducts % groupCount ? 1 : 0);
            int treeNumber = 0;
            for (qint64 k = 0; k < inGroup; ++k) {
                // Now and then a variant shares the tree code of the product before it; the
                // first group always has one, so even a tiny database shows the case.
                const bool variant = k > 0 && ((groupNumber == 0 && k == 1) || prng.chance(0.02));
                // A variant repeats the tree code but still gets its own product code, name and
                // price.
                if (!variant)
                    ++treeNumber;
                const QString code = zeroPadded(++sequence, width);
                emitRow(DemoTable::Produto,
                        {code, level2 + zeroPadded(treeNumber, 3),
                         catalogue.productName(category, group, prng, nameLength), u"3"_s});
                // Only level-3 rows are kept here, so categories and groups cannot be ordered.
                leaves.push_back({code, catalogue.basePriceCents(category, prng)});
            }
        }
    }
}

void DemoDataGenerator::Private::makeClients()
{
    Prng prng = Prng::stream(seed, ClientStream);
    const int width = codeWidth(scale.clients, 6);
    QSet<QString> numbers;
    numbers.reserve(qsizetype(scale.clients));
    qint64 location = 0;
    clients.clear();
    clients.reserve(std::size_t(scale.clients));

    for (qint64 i = 1; i <= scale.clients; ++i) {
        const bool company = prng.chance(0.75);
        QString number;
        // Draws again until the number is new, so no two clients share a registration number.
        do {
            number = company ? RegistrationNumber::randomCnpj(prng)
                             : RegistrationNumber::randomCpf(prng);
        } while (numbers.contains(number));
        numbers.insert(number);

        QString fantasy;
        QString legal;
        if (company) {
            const DemoCompanyName name = names.company(prng);
            fantasy = name.fantasy;
            legal = name.legal;
        } else {
            const DemoPersonName name = names.person(prng);
            fantasy = name.shortName;
            legal = name.full;
        }
        const QString code = zeroPadded(i, width);
        emitRow(DemoTable::Cliente, {code, company ? u"J"_s : u"F"_s, number, fantasy, legal});

        // 55 percent of clients have one location, 30 percent two and 15 percent three.
        const double r = prng.unit();
        const int locations = r < 0.55 ? 1 : r < 0.85 ? 2 : 3;
        // Taken before the loop raises location, which runs on across clients: after location 7, a
        // client with three gets 8, 9 and 10, and first is 8.
        const qint64 first = location + 1;
        for (int k = 0; k < locations; ++k) {
            emitRow(
                DemoTable::LocalEntrCliente,
                {++location, code, names.deliveryLocation(prng, company, k == 0, locationLength)});
        }
        clients.push_back({code, first, locations, int(prng.below(quint64(scale.sellers)))});
    }
}

// Fills moves with at least the entry, in time order, each movement starting from the status
// before it. The last one is the status the order is left in.
void DemoDataGenerator::Private::makeHistory(Prng &prng, qint64 orderDay, qint64 deliveryDay,
                                             qint64 end, std::vector<Movement> &moves) const
{
    moves.clear();
    // Entry falls between 08:00 and 18:59, so it needs no shift to working hours and cannot pass
    // the end of the last day.
    qint64 at = orderDay * day + prng.between(8 * hour, 18 * hour + 59 * minute);
    moves.push_back({Entered, 0, at});

    int status = Entered;
    int partials = 0;
    for (;;) {
        // One draw decides each step against cumulative limits. From Entered, 90 percent are
        // confirmed, 7 percent cancelled, and the remaining 3 percent leave next at 0 and stop
        // there.
        const double r = prng.unit();
        int next = 0;
        qint64 when = 0;
        switch (status) {
        case Entered:
            if (r < 0.90) {
                next = Confirmed;
                when = at + prng.between(10 * minute, 48 * hour);
            } else if (r < 0.97) {
                next = Cancelled;
                when = at + prng.between(hour, 7 * day);
            }
            break;
        case Confirmed:
            if (r < 0.92) {
                next = Approved;
                when = at + prng.between(30 * minute, 72 * hour);
            } else if (r < 0.97) {
                next = Cancelled;
                when = at + prng.between(hour, 7 * day);
            }
            break;
        case Approved:
            if (r < 0.62) {
                next = Settled;
                // Settlement waits for the delivery day, but approval may come later than that;
                // then an hour after approval is the earliest start.
                when = std::max(at + hour, deliveryDay * day + prng.between(8 * hour, 18 * hour)) +
                       prng.between(0, 3 * day);
            } else if (r < 0.90) {
                next = PartiallyFulfilled;
                // Partial fulfilment falls between an hour after approval and 18:00 on the
                // delivery day: approval at 10:00 two days earlier allows up to 56 hours. The
                // inner max keeps the range valid when approval comes too late for that.
                when = at + prng.between(hour, std::max(hour, deliveryDay * day + 18 * hour - at));
            } else if (r < 0.94) {
                next = Cancelled;
                when = at + prng.between(day, 10 * day);
            }
            break;
        case PartiallyFulfilled:
            if (r < 0.70) {
                next = SettledAfterPartial;
                when =
                    std::max(at + hour, deliveryDay * day + 8 * hour) + prng.between(day, 15 * day);
            } else if (r < 0.85 && partials < maxPartialMovements) {
                next = PartiallyFulfilled;
                when = at + prng.between(day, 10 * day);
            } else if (r < 0.90) {
                next = Cancelled;
                when = at + prng.between(day, 10 * day);
            }
            break;
        default:
            break; // settled or cancelled: nothing follows
        }
        if (next == 0)
            return;
        when = duringBusinessHours(prng, when);
        // Must follow the shift to working hours, which can carry a time into the next day. The
        // order then keeps its earlier status, so recent orders are more often still open.
        if (when > end)
            return;
        if (next == PartiallyFulfilled)
            ++partials;
        moves.push_back({next, status, when});
        status = next;
        at = when;
    }
}

void DemoDataGenerator::Private::makeOrders(const Progress &progress)
{
    Prng prng = Prng::stream(seed, OrderStream);
    const qint64 firstDay = DemoScale::firstDay().toJulianDay();
    const qint64 lastDay = DemoScale::lastDay().toJulianDay();
    const qint64 span = lastDay - firstDay + 1;
    // The last second of the last day.
    const qint64 end = lastDay * day + day - 1;

    // Numbers start at 1 in each branch, so an order is identified by branch code and number
    // together.
    std::vector<qint64> orderNumbers(branchCodes.size(), 0);

    // Popular products are spread over the whole tree rather than bunched in its first groups:
    // a step that is prime and larger than the product count visits every product once.
    const auto leafCount = qint64(leaves.size());
    // With 1000 products the step advances 3 places, so indexes 0, 1 and 2 give the offset, offset
    // + 3 and offset + 6, wrapping at the end. Different indexes thus stay different products.
    constexpr qint64 spreadStep = 1'000'003;
    const qint64 spreadOffset = prng.between(0, leafCount - 1);

    std::vector<Movement> moves;
    std::vector<qint64> picked;
    const qint64 total = scale.orders;

    // The day offset is i * span / total in whole numbers: 4 orders over 10 days fall on days 0,
    // 2, 5 and 7. As i stays below total, the last day is not passed.
    for (qint64 i = 0; i < total; ++i) {
        // Orders come in date order, evenly over the period, numbered per branch.
        const qint64 orderDay = firstDay + i * span / total;

        const int branch = weightedPick(prng, branchWeights);
        const QString &branchCode = branchCodes[std::size_t(branch)];
        const qint64 number = ++orderNumbers[std::size_t(branch)];

        const Client &client = clients[std::size_t(skewedIndex(prng, qint64(clients.size()), 1.7))];
        // The first location gets 70 percent of the orders of clients with several. Testing for a
        // single location first avoids a range from 1 to 0.
        const qint64 location =
            (client.locationCount == 1 || prng.chance(0.7))
                ? client.firstLocation
                : client.firstLocation + prng.between(1, client.locationCount - 1);
        const int seller =
            prng.chance(0.8) ? client.seller : int(prng.below(quint64(sellerCodes.size())));

        const double r = prng.unit();
        // The delivery day may lie after the last day of the period; only movements are cut off
        // there.
        const qint64 delay = r < 0.2   ? prng.between(0, 2)
                             : r < 0.8 ? prng.between(3, 10)
                                       : prng.between(11, 30);
        const qint64 deliveryDay = orderDay + delay;

        // Comes before the order row, which takes its status from the last movement.
        makeHistory(prng, orderDay, deliveryDay, end, moves);

        emitRow(DemoTable::Pedido,
                {branchCode, number, client.code, location, sellerCodes[std::size_t(seller)],
                 DemoDate{orderDay}, DemoDate{deliveryDay}, statusText(moves.back().status)});

        static constexpr int itemWeights[] = {30, 25, 20, 15, 10}; // 1..5 items
        // The pick is zero-based, hence the 1. Items of an order are different products, so
        // without the cap the redraw below would never end when there are fewer products than
        // items.
        const int items = int(std::min<qint64>(1 + weightedPick(prng, itemWeights), leafCount));

        picked.clear();
        for (int item = 1; item <= items; ++item) {
            qint64 leaf = 0;
            // The skewed index is spread over the tree, then drawn again if this order already has
            // that product.
            do {
                leaf = (skewedIndex(prng, leafCount, 1.4) * spreadStep + spreadOffset) % leafCount;
            } while (std::find(picked.begin(), picked.end(), leaf) != picked.end());
            picked.push_back(leaf);

            const double q = prng.unit();
            const qint64 quantity = q < 0.6   ? prng.between(1, 10)
                                    : q < 0.9 ? prng.between(11, 50)
                                              : prng.between(51, 200);
            const qint64 discount = prng.chance(0.6) ? 0 : prng.between(1, 10);
            // Adding 50 before dividing rounds half a cent up: 1990 cents less 5 percent is
            // 1890.5, which becomes 1891.
            const qint64 price =
                (leaves[std::size_t(leaf)].priceCents * (100 - discount) + 50) / 100;
            emitRow(DemoTable::ItemPedido,
                    {branchCode, number, qint64(item), leaves[std::size_t(leaf)].code, quantity,
                     DemoDecimal{price, 2}});
        }

        qint64 sequence = 0;
        for (const Movement &move : moves) {
            // The entry has no previous status and gets an empty value. The time is split back
            // into Julian day and seconds within the day.
            emitRow(DemoTable::HistSitPedido,
                    {branchCode, number, ++sequence, statusText(move.status),
                     move.previous == 0 ? DemoValue{} : DemoValue{statusText(move.previous)},
                     DemoDateTime{move.at / day, int(move.at % day)}});
        }

        // Reports every 1024 orders and at the last one; the single condition keeps a total such
        // as 2048 from being reported twice. The callback is optional, and calling an empty one
        // would throw.
        if (progress && ((i + 1) % 1024 == 0 || i + 1 == total))
            progress(i + 1, total);
    }
    // With no orders the loop reports nothing, so the closing call is made here.
    if (progress && total == 0)
        progress(0, 0);
}
