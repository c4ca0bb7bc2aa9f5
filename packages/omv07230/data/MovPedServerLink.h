#pragma once
// The order-movement screen's link to the application server: the connection netMovePed to the
// remote data module "Omv07230.rdmMovPed", the client datasets the two remote methods fill, with
// their field objects as the screen definition declares them, and the data source the
// delivery-location picker receives. The screen owns one MovPedServerLink and exposes its members
// under these names; every object is a child of the owner given, named as its member.
//
// Each load follows the same three steps: the method by name with its one argument, the result
// through CheckResultServ (true, 0), the data packet as the whole content of the dataset, which
// is then open on its first row. Nothing is cached: every load asks the server again. Failures
// (no server, a server error, a packet the dataset refuses) propagate to the caller as exceptions;
// a refused packet leaves the dataset's previous content.
#include "screen/omv07230_export.h"

#include <QObject>
#include <QString>

class TClientDataSet;
class TDataSource;
class TFloatField;
class TNetConnection;
class TStringField;

class OMV07230_EXPORT MovPedServerLink
{
public:
    static constexpr const char16_t *serverName = u"Omv07230.rdmMovPed";

    explicit MovPedServerLink(QObject *owner);

    // Before-connect handler of netMovePed: host and port from WebURL and WebPort, read anew at
    // every connect.
    void netMovePedBeforeConnect(QObject *sender);

    // "GetParamFilial" with a branch code, by value, into cdsParamFilial.
    void loadParamFilial(const QString &cdFilial);
    // "getLocalDeEntrega" with a client selection list string, by reference (the screen passes
    // stCliente: the value the server leaves in the argument is written back into it), into
    // cdsLocalEntrega. A list too long for one request goes in several (see ClientListPieces.h).
    void loadLocalEntrega(QString &clientList);

    TNetConnection *const netMovePed;
    TClientDataSet *const cdsParamFilial;
    TClientDataSet *const cdsLocalEntrega;
    TDataSource *const dtsLocalEntrega__;

    TStringField *cdsParamFilialCDFILIAL = nullptr;
    TStringField *cdsParamFilialIDBLPRCOMEST = nullptr;
    TStringField *cdsLocalEntregaIDMARCADO = nullptr;
    TFloatField *cdsLocalEntregaNRLOCALENTRCLIENTE = nullptr;
    TStringField *cdsLocalEntregaDSLOCALENTRCLIENTE = nullptr;
    TStringField *cdsLocalEntregaCDCLIENTE = nullptr;
    TStringField *cdsLocalEntregaNRINSJURCLIE = nullptr;
    TStringField *cdsLocalEntregaNMFANTCLIE = nullptr;
    TStringField *cdsLocalEntregaIDTPIJURCLIE = nullptr;
};
