#pragma once
// The six read-only queries of the order-movement screen (OMV07230), with their data sources and
// field objects, as the screen definition declares them: statements line by line, parameters,
// fields in order with sizes, labels, visibility and origins, and the settings common to all six.
// The screen owns one MovPedQueries and exposes its members under these names; every object is
// made a child of the owner given (the field objects children of their query), named as its member.
//
// The queries run over the shared objects of the data module dtmDBGeral (adcGeral, dtbGeral,
// ibtGeral), which they never open, close or configure; all six start closed. The handlers bound
// here are the screen's own (qryProdutoBeforeOpen and the two display-text handlers); an empty
// handler leaves its event unbound.
#include <vcl/TDataSet.h>
#include <vcl/TField.h>

#include <QObject>

class TADOIBQuery;
class TADOIBStringField;
class TDataSource;
class TdtmDBGeral;

struct MovPedQueryHandlers
{
    TDataSetNotifyEvent qryProdutoBeforeOpen;
    TFieldGetTextEvent qryProduto1CDARVPRODGetText;
    TFieldGetTextEvent qryCliente1NRINSJURCLIEGetText;
};

class MovPedQueries
{
public:
    MovPedQueries(QObject *owner, TdtmDBGeral &database,
                  const MovPedQueryHandlers &handlers = MovPedQueryHandlers());

    TADOIBQuery *const qryFilial;
    TADOIBQuery *const qryPesqFilial;
    TADOIBQuery *const qryProduto;
    TADOIBQuery *const qryValidaProd;
    TADOIBQuery *const qryCliente;
    TADOIBQuery *const qryVendedor;

    TDataSource *const dtsFilial__;
    TDataSource *const dtsPesqFilial__;
    TDataSource *const dtsProduto__;
    TDataSource *const dtsValidaProd__;
    TDataSource *const dtsCliente__;
    TDataSource *const dtsVendedor__;

    TADOIBStringField *qryFilialCDFILIAL = nullptr;
    TADOIBStringField *qryFilialNMFILIAL = nullptr;
    TADOIBStringField *qryPesqFilialCDFILIAL = nullptr;
    TADOIBStringField *qryPesqFilialNMFILIAL = nullptr;
    TADOIBStringField *qryProdutoCDARVPROD = nullptr;
    TADOIBStringField *qryProdutoNMPRODUTO = nullptr;
    TADOIBStringField *qryProdutoCDPRODUTO = nullptr;
    TADOIBStringField *qryValidaProdCDPRODUTO = nullptr;
    TADOIBStringField *qryValidaProdCDARVPROD = nullptr;
    TADOIBStringField *qryValidaProdNMPRODUTO = nullptr;
    TADOIBStringField *qryValidaProdCDNVPRODUTO = nullptr;
    TADOIBStringField *qryClienteCDCLIENTE = nullptr;
    TADOIBStringField *qryClienteIDTPIJURCLIE = nullptr;
    TADOIBStringField *qryClienteNRINSJURCLIE = nullptr;
    TADOIBStringField *qryClienteNMFANTCLIE = nullptr;
    TADOIBStringField *qryVendedorCDVENDEDOR = nullptr;
    TADOIBStringField *qryVendedorNMFANVEN = nullptr;
};
