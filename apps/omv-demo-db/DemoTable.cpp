/*
 * Keeps the demo tables as compile-time constants and looks up a table's SQL name, its columns and
 * the load sequence from them. The load sequence yields the enumerators that the two lookups take,
 * so one walk over it reaches the name and columns of each table. The returned views and spans
 * point at static data: they own nothing and stay valid for the whole run.
 */
#include "DemoTable.h"

namespace {

using K = DemoColumnKind;

// Position matters in these column arrays: the values of a row have to come in the same sequence,
// with the type that each kind announces.
constexpr DemoColumn filialColumns[] = {{u"CDFILIAL", K::Text}, {u"NMFILIAL", K::Text}};
constexpr DemoColumn paramFilialColumns[] = {{u"CDFILIAL", K::Text}, {u"IDBLPRCOMEST", K::Text}};
constexpr DemoColumn vendedorColumns[] = {{u"CDVENDEDOR", K::Text}, {u"NMFANVEN", K::Text}};
constexpr DemoColumn produtoColumns[] = {{u"CDPRODUTO", K::Text},
                                         {u"CDARVPROD", K::Text},
                                         {u"NMPRODUTO", K::Text},
                                         {u"CDNVPRODUTO", K::Text}};
constexpr DemoColumn clienteColumns[] = {{u"CDCLIENTE", K::Text},
                                         {u"IDTPIJURCLIE", K::Text},
                                         {u"NRINSJURCLIE", K::Text},
                                         {u"NMFANTCLIE", K::Text},
                                         {u"NMRAZSOCCLIE", K::Text}};
constexpr DemoColumn localEntrColumns[] = {
    {u"NRLOCALENTRCLIENTE", K::Integer}, {u"CDCLIENTE", K::Text}, {u"DSLOCALENTRCLIENTE", K::Text}};
constexpr DemoColumn pedidoColumns[] = {
    {u"CDFILIAL", K::Text},   {u"NRPEDIDO", K::Integer},
    {u"CDCLIENTE", K::Text},  {u"NRLOCALENTRCLIENTE", K::Integer},
    {u"CDVENDEDOR", K::Text}, {u"DTPEDIDO", K::Date},
    {u"DTENTREGA", K::Date},  {u"IDSITATUPED", K::Text}};
constexpr DemoColumn itemPedidoColumns[] = {
    {u"CDFILIAL", K::Text},  {u"NRPEDIDO", K::Integer},     {u"NRITEMPEDIDO", K::Integer},
    {u"CDPRODUTO", K::Text}, {u"QTITEMPEDIDO", K::Decimal}, {u"VRUNITITEMPEDIDO", K::Decimal}};
constexpr DemoColumn histSitColumns[] = {
    {u"CDFILIAL", K::Text},     {u"NRPEDIDO", K::Integer},  {u"NRSEQHISTSIT", K::Integer},
    {u"IDSITATUHIST", K::Text}, {u"IDSITANTHIST", K::Text}, {u"DTHISTSIT", K::DateTime}};

// The length is tied to demoTableCount. A surplus entry fails to compile, but a missing one would
// be filled with the zero enumerator, Filial, which would then appear twice. A new table needs its
// enumerator, the count, a place here after its parents and a case in both switches.
constexpr std::array<DemoTable, demoTableCount> loadOrder = {
    DemoTable::Filial,  DemoTable::ParamFilial, DemoTable::Vendedor,
    DemoTable::Produto, DemoTable::Cliente,     DemoTable::LocalEntrCliente,
    DemoTable::Pedido,  DemoTable::ItemPedido,  DemoTable::HistSitPedido,
};

} // namespace

QStringView demoTableName(DemoTable table)
{
    // There is no default label, so a compiler that warns about switches can report an enumerator
    // without a case.
    switch (table) {
    case DemoTable::Filial:
        return u"FILIAL";
    case DemoTable::ParamFilial:
        return u"PARAMFILIAL";
    case DemoTable::Vendedor:
        return u"VENDEDOR";
    case DemoTable::Produto:
        return u"PRODUTO";
    case DemoTable::Cliente:
        return u"CLIENTE";
    case DemoTable::LocalEntrCliente:
        return u"LOCALENTRCLIENTE";
    case DemoTable::Pedido:
        return u"PEDIDO";
    case DemoTable::ItemPedido:
        return u"ITEMPEDIDO";
    case DemoTable::HistSitPedido:
        return u"HISTSITPEDIDO";
    }
    // Reached only with a value that is no enumerator; the name is then a null view.
    return {};
}

std::span<const DemoColumn> demoTableColumns(DemoTable table)
{
    switch (table) {
    case DemoTable::Filial:
        return filialColumns;
    case DemoTable::ParamFilial:
        return paramFilialColumns;
    case DemoTable::Vendedor:
        return vendedorColumns;
    case DemoTable::Produto:
        return produtoColumns;
    case DemoTable::Cliente:
        return clienteColumns;
    case DemoTable::LocalEntrCliente:
        return localEntrColumns;
    case DemoTable::Pedido:
        return pedidoColumns;
    case DemoTable::ItemPedido:
        return itemPedidoColumns;
    case DemoTable::HistSitPedido:
        return histSitColumns;
    }
    // As with the name, a value outside the enumerators gives an empty span.
    return {};
}

std::span<const DemoTable> demoTablesInLoadOrder()
{
    return loadOrder;
}
