/*
 * Builds six closed queries, each paired with its own data source, and gives them their SQL,
 * parameters and field objects. The initializer list creates and names the objects; the
 * constructor body then applies the common settings, and after that handles one query at a time:
 * statement, then parameters, then fields. That order matters, because parameters refer to markers
 * in the statement and field names are built from the query's name. The caller's event handlers
 * are attached last, to one query and two of its siblings' fields. Nothing here opens a query or
 * fetches a row.
 */
#include "MovPedQueries.h"

#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TDataSource.h>
#include <vcl/TParams.h>

using namespace Qt::StringLiterals;

namespace {

// The name is set at creation because declareField later uses it as the prefix of every field's
// object name.
TADOIBQuery *makeQuery(QObject *owner, const QString &name)
{
    auto *query = new TADOIBQuery(owner);
    query->setObjectName(name);
    return query;
}

// Expects a query that already exists, since the source is pointed at it at once.
TDataSource *makeSource(QObject *owner, const QString &name, TADOIBQuery *query)
{
    auto *source = new TDataSource(owner);
    source->setObjectName(name);
    source->SetDataSet(query);
    return source;
}

// The settings the definition gives all six queries.
void applyCommonSettings(TADOIBQuery *query, TDataSource *source, TdtmDBGeral &database)
{
    // Nothing later in this setup activates the query, so it stays closed until other code opens
    // it.
    query->SetActive(false);
    query->SetAutoCalcFields(true);
    query->SetADOCacheSize(1);
    // The query gets the ADO connection here and the database with its transaction further down;
    // all three pointers are read from the data module now, so that module must have created them
    // before the queries are built.
    query->SetADOConnection(database.adcGeral);
    query->SetADOCursorLocation(clUseClient);
    query->SetADOCursorType(ctKeyset);
    query->SetADOEnableBCD(false);
    query->SetADOExecuteOptions(0);
    query->SetDataSource(source);
    query->SetADOFiltered(false);
    query->SetADOLockType(ltReadOnly);
    query->SetADOMarshalOptions(moMarshalAll);
    // In ADO terms 0 means no row limit, so the statements without a WHERE clause return their
    // whole table.
    query->SetADOMaxRecords(0);
    query->SetParamCheck(true);
    query->SetADOPrepared(false);
    query->SetCachedUpdates(false);
    query->SetConstraints({});
    query->SetDataBase(database.dtbGeral);
    query->SetObjectView(false);
    query->SetTransaction(database.ibtGeral);
}

// Replaces the whole statement. Lines are passed on unchanged, so blanks at their ends and empty
// lines stay part of the SQL text.
void setStatement(TADOIBQuery *query, const QStringList &lines)
{
    query->SQL().SetLines(lines);
}

// Call this after setStatement: the parameter is looked up by the name its marker has in the SQL,
// without the colon, and the result is used straight away. P_CDFILIAL, for example, stands for
// :P_CDFILIAL.
void declareStringParam(TADOIBQuery *query, const QString &name)
{
    TParam *param = query->ParamByName(name);
    param->SetDataType(ftString);
    param->SetParamType(ptUnknown);
}

// One column of a query as declareField takes it; column must match the name the SELECT list
// returns.
struct FieldDeclaration
{
    QString column;
    int size; // 0: not set, the field class's default stays
    QString displayLabel;
    bool visible;
    QString origin;
};

// Creates a text field as a child of the query and returns it for the matching member. Calls are
// made in the order the fields are to have in the query.
TADOIBStringField *declareField(TADOIBQuery *query, const FieldDeclaration &declaration)
{
    auto *field = new TADOIBStringField(query);
    // Query qryFilial and column CDFILIAL give qryFilialCDFILIAL, the same as the member's name.
    field->setObjectName(query->objectName() + declaration.column);
    field->SetFieldName(declaration.column);
    if (declaration.size > 0)
        field->SetSize(declaration.size);
    // Unlike a size of 0, an empty label is not skipped but set as it is.
    field->SetDisplayLabel(declaration.displayLabel);
    field->SetVisible(declaration.visible);
    field->SetOrigin(declaration.origin);
    // Joined to the query last, when name, size, label and visibility are already in place.
    field->SetDataSet(query);
    return field;
}

} // namespace

// C++ initializes members in the order the class declares them, not in the order of this list. The
// class declares the six queries before the six sources, so each makeSource receives a finished
// query; moving a source above its query in the header would hand it an uninitialized pointer.
MovPedQueries::MovPedQueries(QObject *owner, TdtmDBGeral &database,
                             const MovPedQueryHandlers &handlers)
    : qryFilial(makeQuery(owner, u"qryFilial"_s)),
      qryPesqFilial(makeQuery(owner, u"qryPesqFilial"_s)),
      qryProduto(makeQuery(owner, u"qryProduto"_s)),
      qryValidaProd(makeQuery(owner, u"qryValidaProd"_s)),
      qryCliente(makeQuery(owner, u"qryCliente"_s)),
      qryVendedor(makeQuery(owner, u"qryVendedor"_s)),
      dtsFilial__(makeSource(owner, u"dtsFilial__"_s, qryFilial)),
      dtsPesqFilial__(makeSource(owner, u"dtsPesqFilial__"_s, qryPesqFilial)),
      dtsProduto__(makeSource(owner, u"dtsProduto__"_s, qryProduto)),
      dtsValidaProd__(makeSource(owner, u"dtsValidaProd__"_s, qryValidaProd)),
      dtsCliente__(makeSource(owner, u"dtsCliente__"_s, qryCliente)),
      dtsVendedor__(makeSource(owner, u"dtsVendedor__"_s, qryVendedor))
{
    // Done for all six before any statement is set, so that parameter checking is already on when
    // the SQL text arrives.
    applyCommonSettings(qryFilial, dtsFilial__, database);
    applyCommonSettings(qryPesqFilial, dtsPesqFilial__, database);
    applyCommonSettings(qryProduto, dtsProduto__, database);
    applyCommonSettings(qryValidaProd, dtsValidaProd__, database);
    applyCommonSettings(qryCliente, dtsCliente__, database);
    applyCommonSettings(qryVendedor, dtsVendedor__, database);

    // qryFilial: every branch, by code.
    setStatement(qryFilial, {
                                u"SELECT CDFILIAL, NMFILIAL"_s,
                                u"FROM FILIAL"_s,
                                u"ORDER BY CDFILIAL"_s,
                            });
    qryFilialCDFILIAL = declareField(
        qryFilial, {u"CDFILIAL"_s, 8, u"Código"_s, true, u"DBMORVANE.FILIAL.CDFILIAL"_s});
    qryFilialNMFILIAL = declareField(
        qryFilial, {u"NMFILIAL"_s, 30, u"Nome"_s, true, u"DBMORVANE.FILIAL.NMFILIAL"_s});

    // qryPesqFilial: the branch with one code.
    setStatement(qryPesqFilial, {
                                    u"SELECT CDFILIAL, NMFILIAL"_s,
                                    u"FROM FILIAL"_s,
                                    u"WHERE CDFILIAL = :P_CDFILIAL"_s,
                                });
    declareStringParam(qryPesqFilial, u"P_CDFILIAL"_s);
    // The same two columns as in qryFilial, but hidden and without labels: this query serves a
    // lookup by code, not a list on show.
    qryPesqFilialCDFILIAL =
        declareField(qryPesqFilial, {u"CDFILIAL"_s, 8, {}, false, u"DBMORVANE.FILIAL.CDFILIAL"_s});
    qryPesqFilialNMFILIAL =
        declareField(qryPesqFilial, {u"NMFILIAL"_s, 30, {}, false, u"DBMORVANE.FILIAL.NMFILIAL"_s});

    // qryProduto: every product, by product-tree code, until the product search replaces the
    // statement. The seventh line is empty.
    setStatement(qryProduto, {
                                 u"SELECT"_s,
                                 u"   CDARVPROD, NMPRODUTO, CDPRODUTO"_s,
                                 u"FROM"_s,
                                 u"   PRODUTO"_s,
                                 u"ORDER BY"_s,
                                 u"   CDARVPROD"_s,
                                 QString(),
                             });
    // Size 0 leaves the field class's default length for the product-tree code, here and in
    // qryValidaProd.
    qryProdutoCDARVPROD = declareField(
        qryProduto, {u"CDARVPROD"_s, 0, u"Código"_s, true, u"DBMORVANE.PRODUTO.CDARVPROD"_s});
    qryProdutoNMPRODUTO =
        declareField(qryProduto, {u"NMPRODUTO"_s, 50, u"Nome"_s, true, u"PRODUTO.NMPRODUTO"_s});
    // Hidden but still selected, so code can read the internal product code of the current row.
    // These fields are not declared again when the statement is replaced, so a replacement has to
    // go on returning all three columns.
    qryProdutoCDPRODUTO =
        declareField(qryProduto, {u"CDPRODUTO"_s, 10, {}, false, u"DBMORVANE.PRODUTO.CDPRODUTO"_s});

    // qryValidaProd: the products with one product-tree code, by internal product code.
    setStatement(qryValidaProd, {
                                    u"SELECT"_s,
                                    u"   CDPRODUTO,"_s,
                                    u"   CDARVPROD,"_s,
                                    u"   NMPRODUTO,"_s,
                                    u"   CDNVPRODUTO"_s,
                                    u"FROM"_s,
                                    u"   PRODUTO"_s,
                                    u"WHERE"_s,
                                    u"   CDARVPROD = :P_CDARVPROD"_s,
                                    u"ORDER BY"_s,
                                    u"   CDPRODUTO"_s,
                                });
    declareStringParam(qryValidaProd, u"P_CDARVPROD"_s);
    // The statement can return several rows for one product-tree code; the sort by CDPRODUTO makes
    // it predictable which comes first.
    qryValidaProdCDPRODUTO = declareField(
        qryValidaProd, {u"CDPRODUTO"_s, 10, {}, true, u"DBMORVANE.PRODUTO.CDPRODUTO"_s});
    qryValidaProdCDARVPROD = declareField(
        qryValidaProd, {u"CDARVPROD"_s, 0, {}, true, u"DBMORVANE.PRODUTO.CDARVPROD"_s});
    qryValidaProdNMPRODUTO = declareField(
        qryValidaProd, {u"NMPRODUTO"_s, 50, {}, true, u"DBMORVANE.PRODUTO.NMPRODUTO"_s});
    qryValidaProdCDNVPRODUTO = declareField(
        qryValidaProd, {u"CDNVPRODUTO"_s, 1, {}, true, u"DBMORVANE.PRODUTO.CDNVPRODUTO"_s});

    // qryCliente: every client, by registration number. The second line ends in two blanks.
    setStatement(qryCliente, {
                                 u"SELECT"_s,
                                 u"   CDCLIENTE,  "_s,
                                 u"   IDTPIJURCLIE,"_s,
                                 u"   NRINSJURCLIE,"_s,
                                 u"   NMFANTCLIE"_s,
                                 u"FROM"_s,
                                 u"   CLIENTE"_s,
                                 u"ORDER BY"_s,
                                 u"   NRINSJURCLIE"_s,
                             });
    // This field and the next are hidden: they are there for code to read from the current row,
    // while the list shows only registration number and name.
    qryClienteCDCLIENTE =
        declareField(qryCliente, {u"CDCLIENTE"_s, 21, {}, false, u"CLIENTE.CDCLIENTE"_s});
    qryClienteIDTPIJURCLIE =
        declareField(qryCliente, {u"IDTPIJURCLIE"_s, 1, {}, false, u"CLIENTE.IDTPIJURCLIE"_s});
    // The size is left at the class default, and the text shown can be changed by the handler
    // bound at the end of the constructor.
    qryClienteNRINSJURCLIE = declareField(
        qryCliente, {u"NRINSJURCLIE"_s, 0, u"Nr. Inscrição"_s, true, u"CLIENTE.NRINSJURCLIE"_s});
    qryClienteNMFANTCLIE =
        declareField(qryCliente, {u"NMFANTCLIE"_s, 50, u"Nome"_s, true, u"CLIENTE.NMFANTCLIE"_s});

    // qryVendedor: every seller, by code.
    setStatement(qryVendedor, {
                                  u"SELECT"_s,
                                  u"   CDVENDEDOR,"_s,
                                  u"   NMFANVEN"_s,
                                  u"FROM"_s,
                                  u"   VENDEDOR"_s,
                                  u"ORDER BY"_s,
                                  u"   CDVENDEDOR"_s,
                              });
    qryVendedorCDVENDEDOR = declareField(
        qryVendedor, {u"CDVENDEDOR"_s, 4, u"Código"_s, true, u"VENDEDOR.CDVENDEDOR"_s});
    qryVendedorNMFANVEN =
        declareField(qryVendedor, {u"NMFANVEN"_s, 50, u"Nome"_s, true, u"VENDEDOR.NMFANVEN"_s});

    // The handler names carry a 1 that the members lack: qryProduto1CDARVPRODGetText goes to
    // qryProdutoCDARVPROD, and the client handler likewise. Whatever the handlers refer to must
    // stay alive as long as the queries can raise these events.
    qryProduto->BeforeOpen = handlers.qryProdutoBeforeOpen;
    qryProdutoCDARVPROD->OnGetText = handlers.qryProduto1CDARVPRODGetText;
    qryClienteNRINSJURCLIE->OnGetText = handlers.qryCliente1NRINSJURCLIEGetText;
}
