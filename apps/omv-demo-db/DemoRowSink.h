#pragma once
// Where the generator puts its rows: a database writer, or anything a test wants to collect.

#include "DemoTable.h"
#include "DemoValue.h"

#include <initializer_list>
#include <span>

class DemoRowSink
{
public:
    virtual ~DemoRowSink() = default;

    // values are in the order of demoTableColumns(table). Failures throw DemoBuildError.
    virtual void addRow(DemoTable table, std::span<const DemoValue> values) = 0;

    void add(DemoTable table, std::initializer_list<DemoValue> values)
    {
        addRow(table, std::span<const DemoValue>(values.begin(), values.size()));
    }
};
