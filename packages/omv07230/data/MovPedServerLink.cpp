/*
 * Holds the connection to one remote data module and the two client datasets filled from it. The
 * constructor names the objects, declares the fields and binds the connect handler, which supplies
 * host and port whenever the connection is about to open. Each load method calls a remote method,
 * checks the answer and only then puts the data into its dataset.
 */
#include "MovPedServerLink.h"

#include "ClientListPieces.h"

#include <components/CheckResultServ.h>
#include <components/EnvironmentServices.h>
#include <components/TNetConnection.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TFloatField.h>
#include <vcl/TStringField.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the object it names, so creating and naming fit in one initializer expression.
template<class T>
T *named(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}

struct TextField
{
    QString name;
    int size;
    QString displayLabel; // empty: the field name shows
    bool visible;
    QString origin;
    TFieldType type = ftString;
};

// The dataset must already be named, as its name is the prefix: cdsLocalEntrega and CDCLIENTE give
// cdsLocalEntregaCDCLIENTE. The order of calls is the order of the fields.
TStringField *declare(TClientDataSet *dataSet, const TextField &declaration)
{
    auto *field = named(new TStringField(dataSet, declaration.type),
                        dataSet->objectName() + declaration.name);
    field->SetFieldName(declaration.name);
    field->SetSize(declaration.size);
    if (!declaration.displayLabel.isEmpty())
        field->SetDisplayLabel(declaration.displayLabel);
    field->SetVisible(declaration.visible);
    field->SetOrigin(declaration.origin);
    field->SetDataSet(dataSet);
    return field;
}

} // namespace

MovPedServerLink::MovPedServerLink(QObject *owner)
    : netMovePed(named(new TNetConnection(owner), u"netMovePed"_s)),
      cdsParamFilial(named(new TClientDataSet(owner), u"cdsParamFilial"_s)),
      cdsLocalEntrega(named(new TClientDataSet(owner), u"cdsLocalEntrega"_s)),
      dtsLocalEntrega__(named(new TDataSource(owner), u"dtsLocalEntrega__"_s))
{
    netMovePed->SetServerName(QString::fromUtf16(serverName));
    netMovePed->SetThrowException(false);
    // The lambda keeps this pointer, so the link object must stay alive and at its address for as
    // long as netMovePed can connect.
    netMovePed->BeforeConnect = [this](QObject *sender) { netMovePedBeforeConnect(sender); };

    cdsParamFilialCDFILIAL = declare(
        cdsParamFilial, {u"CDFILIAL"_s, 4, {}, true, u"DBMORVANE.PARAMFILIAL.CDFILIAL"_s});
    cdsParamFilialIDBLPRCOMEST =
        declare(cdsParamFilial,
                {u"IDBLPRCOMEST"_s, 1, {}, true, u"DBMORVANE.PARAMFILIAL.IDBLPRCOMEST"_s});

    // In this order, the picker's column order.
    cdsLocalEntregaIDMARCADO =
        declare(cdsLocalEntrega, {u"IDMARCADO"_s, 1, {}, true, {}, ftFixedChar});
    // Written out by hand because declare makes only text fields, and this one is a number without
    // a size.
    cdsLocalEntregaNRLOCALENTRCLIENTE =
        named(new TFloatField(cdsLocalEntrega), u"cdsLocalEntregaNRLOCALENTRCLIENTE"_s);
    cdsLocalEntregaNRLOCALENTRCLIENTE->SetFieldName(u"NRLOCALENTRCLIENTE"_s);
    cdsLocalEntregaNRLOCALENTRCLIENTE->SetDisplayLabel(u"Código"_s);
    cdsLocalEntregaNRLOCALENTRCLIENTE->SetDataSet(cdsLocalEntrega);
    cdsLocalEntregaDSLOCALENTRCLIENTE =
        declare(cdsLocalEntrega, {u"DSLOCALENTRCLIENTE"_s, 30, u"Descrição"_s, true, {}});
    cdsLocalEntregaCDCLIENTE = declare(cdsLocalEntrega, {u"CDCLIENTE"_s, 21, {}, false, {}});
    cdsLocalEntregaNRINSJURCLIE =
        declare(cdsLocalEntrega, {u"NRINSJURCLIE"_s, 20, u"Inscrição"_s, true, {}});
    cdsLocalEntregaNMFANTCLIE =
        declare(cdsLocalEntrega, {u"NMFANTCLIE"_s, 100, u"Nome Fantasia"_s, true, {}});
    cdsLocalEntregaIDTPIJURCLIE = declare(cdsLocalEntrega, {u"IDTPIJURCLIE"_s, 1, {}, false, {}});

    dtsLocalEntrega__->SetDataSet(cdsLocalEntrega);
}

void MovPedServerLink::netMovePedBeforeConnect(QObject *)
{
    // Read at each connect rather than once in the constructor, so a changed address takes effect
    // the next time the connection opens.
    netMovePed->SetHost(WebURL());
    netMovePed->SetPort(WebPort());
}

void MovPedServerLink::loadParamFilial(const QString &cdFilial)
{
    const QVariant result = netMovePed->AppServer().Call(u"GetParamFilial"_s, cdFilial);
    // If the call or the check raises, SetData is not reached and the dataset keeps its earlier
    // rows.
    cdsParamFilial->SetData(CheckResultServ(result, true, 0));
}

void MovPedServerLink::loadLocalEntrega(QString &clientList)
{
    // A long list goes in several calls under the server's body limit, the rows joined in order.
    DataPacket packet = callInPieces(clientList, [this](QString &piece) {
        // The server's version of the list is written back into piece, which callInPieces joins
        // into clientList. Checking inside the lambda lets an error surface where callInPieces can
        // catch it and halve the piece.
        const QVariant result = netMovePed->AppServer().CallByRef(u"getLocalDeEntrega"_s, piece);
        return CheckResultServ(result, true, 0);
    });
    // Runs once, after all pieces have arrived, so the dataset never holds only part of the list's
    // rows.
    cdsLocalEntrega->SetData(std::move(packet));
}
