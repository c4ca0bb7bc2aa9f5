#pragma once
// The tables of the demo database, their columns in insert order with the kind of value each
// holds, and the order they are loaded in.

#include <QStringView>

#include <array>
#include <cstddef>
#include <span>

enum class DemoTable {
    Filial,
    ParamFilial,
    Vendedor,
    Produto,
    Cliente,
    LocalEntrCliente,
    Pedido,
    ItemPedido,
    HistSitPedido,
};

inline constexpr std::size_t demoTableCount = 9;

enum class DemoColumnKind { Text, Integer, Decimal, Date, DateTime };

struct DemoColumn
{
    QStringView name;
    DemoColumnKind kind;
};

QStringView demoTableName(DemoTable table);
std::span<const DemoColumn> demoTableColumns(DemoTable table);
// Parents before children: the order to load in, reversed the order to drop in.
std::span<const DemoTable> demoTablesInLoadOrder();
