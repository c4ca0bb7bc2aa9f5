/*
 * Derives the size of each part of the demo data from two requested counts, and fixes the period
 * it covers. forCounts() checks the ranges first, because the shaping of the product tree relies
 * on them to find a valid number of groups.
 */
#include "DemoScale.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QDate DemoScale::firstDay()
{
    return QDate(2022, 1, 1);
}

QDate DemoScale::lastDay()
{
    return QDate(2026, 11, 30);
}

qint64 DemoScale::minProducts(int categories)
{
    // Every category needs one group, and every group one product.
    return qint64(categories) * 3;
}

qint64 DemoScale::maxProducts(int categories)
{
    const qint64 groups = qint64(categories) * maxGroupsPerCategory;
    // Adds up the three levels: 10 categories allow 10 + 990 + 990 * 999 = 990,010 rows.
    return categories + groups + groups * maxLeavesPerGroup;
}

// On failure the message is written through error without a null check, so the pointer must be
// valid.
std::optional<DemoScale> DemoScale::forCounts(qint64 orders, qint64 products, int categories,
                                              QString *error)
{
    if (orders < 0 || orders > maxOrders) {
        *error = u"--orders deve estar entre 0 e %1"_s.arg(maxOrders);
        return std::nullopt;
    }
    if (products < minProducts(categories) || products > maxProducts(categories)) {
        *error = u"--products deve estar entre %1 e %2"_s.arg(minProducts(categories))
                     .arg(maxProducts(categories));
        return std::nullopt;
    }

    DemoScale scale;
    scale.orders = orders;
    scale.products = products;
    scale.clients = std::clamp<qint64>(orders / 20, 30, 100'000);
    scale.sellers = int(std::clamp<qint64>(8 + orders / 10'000, 8, 500));
    scale.categories = categories;

    // About sqrt(products) groups in all, so groups and products per group grow together; then
    // as many more as needed to keep every group within its three digits.
    int perCategory = int(std::ceil(std::sqrt(double(products)) / categories));
    // With 2,000 products and 10 categories, the root of about 44.7 gives 5 groups per category,
    // leaving 2000 - 10 - 50 = 1940 leaf products.
    perCategory = std::clamp(perCategory, 1, maxGroupsPerCategory);
    const auto leavesFor = [&](int per) {
        return products - categories - qint64(categories) * per;
    };
    while (perCategory < maxGroupsPerCategory &&
           leavesFor(perCategory) > qint64(categories) * perCategory * maxLeavesPerGroup)
        ++perCategory;
    // Keeps at least one product per group. With 6 products in 2 categories the estimate is 2
    // groups each, which leaves none; one group each leaves 2. The minimum checked above makes one
    // group always enough.
    while (perCategory > 1 && leavesFor(perCategory) < qint64(categories) * perCategory)
        --perCategory;
    scale.groupsPerCategory = perCategory;
    scale.leafProducts = leavesFor(perCategory);
    return scale;
}

bool DemoScale::setClients(qint64 count, QString *error)
{
    if (count < 1 || count > maxClients) {
        *error = u"--clients deve estar entre 1 e %1"_s.arg(maxClients);
        return false;
    }
    clients = count;
    return true;
}
