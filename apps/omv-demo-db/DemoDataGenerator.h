#pragma once
// Generates the rows of the demo database, deterministically from a seed, into a DemoRowSink.
//
// Orders follow this status life cycle (HISTSITPEDIDO holds every movement, PEDIDO the last):
//   1 entry -> 2 confirmation -> 3 approval -> 4 settlement
//                                           -> 7 partial fulfilment (up to 3 such movements)
//                                                -> 6 settlement of the rest
//   and 5 cancellation from 1, 2, 3 or 7.
// An order may stop in any non-final status; no movement is dated after DemoScale::lastDay().

#include "DemoScale.h"
#include "DemoTable.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class DemoRowSink;

struct DemoCounts
{
    std::array<qint64, demoTableCount> rows{};

    qint64 of(DemoTable table) const { return rows[std::size_t(table)]; }
};

class DemoDataGenerator
{
public:
    // Called now and then while orders are generated, and once when they are all done.
    using Progress = std::function<void(qint64 ordersDone, qint64 ordersTotal)>;

    DemoDataGenerator(const DemoScale &scale, quint64 seed);
    ~DemoDataGenerator();
    Q_DISABLE_COPY_MOVE(DemoDataGenerator)

    // Writes every table in load order (orders with their items and history together).
    DemoCounts generate(DemoRowSink &sink, const Progress &progress = {});

    // The number of categories (level-1 rows) of the product tree the generator builds.
    static int productCategories();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
