#pragma once
// How big each part of the demo database is, derived from the requested orders and products,
// and the period the orders cover. Clients and sellers grow with the orders; the product tree
// (levels 1, 2, 3 with codes of 1, 3 and 6 digits) is shaped to hold exactly the products asked.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

struct DemoScale
{
    qint64 orders = 0;
    qint64 products = 0; // PRODUTO rows, the tree's groups included

    qint64 clients = 0;
    int sellers = 0;
    int categories = 0;        // level 1
    int groupsPerCategory = 0; // level 2 under each level-1 row
    qint64 leafProducts = 0;   // level 3

    // Orders are dated from firstDay to lastDay; no status movement happens after lastDay.
    static QDate firstDay();
    static QDate lastDay();

    static constexpr qint64 maxOrders = 20'000'000;
    static constexpr qint64 maxClients = 10'000'000;
    static constexpr int maxGroupsPerCategory = 99; // two digits at level 2
    static constexpr int maxLeavesPerGroup = 999;   // three digits at level 3
    static qint64 minProducts(int categories);
    static qint64 maxProducts(int categories);

    // The scale for these counts, or a message saying which count is out of range.
    static std::optional<DemoScale> forCounts(qint64 orders, qint64 products, int categories,
                                              QString *error);
    // Sets the clients instead of deriving them from the orders (--clients); false, with the
    // message, when out of range.
    bool setClients(qint64 count, QString *error);
};
