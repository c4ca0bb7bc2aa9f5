#include "DemoTable.h"

namespace {

constexpr QStringView filialColumns[] = {u"CDFILIAL", u"NMFILIAL"};
constexpr QStringView paramFilialColumns[] = {u"CDFILIAL", u"IDBLPRCOMEST"};
constexpr QStringView vendedorColumns[] = {u"CDVENDEDOR", u"NMFANVEN"};
constexpr QStringView produtoColumns[] = {u"CDPRODUTO", u"CDARVPROD", u"NMPRODUTO", u"CDNVPRODUTO"};
constexpr QStringView clienteColumns[] = {u"CDCLIENTE", u"IDTPIJURCLIE", u"NRINSJURCLIE",
                                          u"NMFANTCLIE", u"NMRAZSOCCLIE"};
constexpr QStringView localEntrColumns[] = {u"NRLOCALENTRCLIENTE", u"CDCLIENTE",
                                            u"DSLOCALENTRCLIENTE"};
constexpr QStringView pedidoColumns[] = {u"CDFILIAL",   u"NRPEDIDO",  u"CDCLIENTE",
                                         u"NRLOCALENTRCLIENTE", u"CDVENDEDOR", u"DTPEDIDO",
                                         u"DTENTREGA",  u"IDSITATUPED"};
constexpr QStringView itemPedidoColumns[] = {u"CDFILIAL",  u"NRPEDIDO",     u"NRITEMPEDIDO",
                                             u"CDPRODUTO", u"QTITEMPEDIDO", u"VRUNITITEMPEDIDO"};
constexpr QStringView histSitColumns[] = {u"CDFILIAL",     u"NRPEDIDO",     u"NRSEQHISTSIT",
                                          u"IDSITATUHIST", u"IDSITANTHIST", u"DTHISTSIT"};

constexpr std::array<DemoTable, demoTableCount> loadOrder = {
    DemoTable::Filial,  DemoTable::ParamFilial,      DemoTable::Vendedor,
    DemoTable::Produto, DemoTable::Cliente,          DemoTable::LocalEntrCliente,
    DemoTable::Pedido,  DemoTable::ItemPedido,       DemoTable::HistSitPedido,
};

} // namespace

QStringView demoTableName(DemoTable table)
{
    switch (table) {
    case DemoTable::Filial: return u"FILIAL";
    case DemoTable::ParamFilial: return u"PARAMFILIAL";
    case DemoTable::Vendedor: return u"VENDEDOR";
    case DemoTable::Produto: return u"PRODUTO";
    case DemoTable::Cliente: return u"CLIENTE";
    case DemoTable::LocalEntrCliente: return u"LOCALENTRCLIENTE";
    case DemoTable::Pedido: return u"PEDIDO";
    case DemoTable::ItemPedido: return u"ITEMPEDIDO";
    case DemoTable::HistSitPedido: return u"HISTSITPEDIDO";
    }
    return {};
}

std::span<const QStringView> demoTableColumns(DemoTable table)
{
    switch (table) {
    case DemoTable::Filial: return filialColumns;
    case DemoTable::ParamFilial: return paramFilialColumns;
    case DemoTable::Vendedor: return vendedorColumns;
    case DemoTable::Produto: return produtoColumns;
    case DemoTable::Cliente: return clienteColumns;
    case DemoTable::LocalEntrCliente: return localEntrColumns;
    case DemoTable::Pedido: return pedidoColumns;
    case DemoTable::ItemPedido: return itemPedidoColumns;
    case DemoTable::HistSitPedido: return histSitColumns;
    }
    return {};
}

std::span<const DemoTable> demoTablesInLoadOrder()
{
    return loadOrder;
}
