/*
 * Two remote methods each run one fixed query over the worker's connection and return its rows in
 * a CallOutcome. The table at the end ties each public name and its argument list to a function,
 * which sets the packet's columns first, then has the database read rows into it. A database
 * failure replaces the whole outcome, so rows already read are dropped with it. The functions
 * share only constants, so nothing carries over between calls.
 */
#include "MovPedModule.h"

#include "SelectionList.h"
#include "SqlStatement.h"
#include "WorkerDatabase.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// One text per SQL dialect: identical here, while the next statement needs SQLite's json_each in
// the first and PostgreSQL's json_array_elements_text in the second.
const SqlStatement paramFilialStatement{
    u"GetParamFilial"_s,
    u"SELECT CDFILIAL, IDBLPRCOMEST FROM PARAMFILIAL WHERE CDFILIAL = :P_CDFILIAL"_s,
    u"SELECT CDFILIAL, IDBLPRCOMEST FROM PARAMFILIAL WHERE CDFILIAL = :P_CDFILIAL"_s,
};

// The keys arrive as one bound JSON array, however many there are: nothing of the list is
// spliced into the statement, and no engine limit on the number of parameters applies.
const SqlStatement localEntregaStatement{
    u"getLocalDeEntrega"_s,
    u"SELECT L.NRLOCALENTRCLIENTE, L.DSLOCALENTRCLIENTE, L.CDCLIENTE, C.NRINSJURCLIE, "
    u"C.NMFANTCLIE, C.IDTPIJURCLIE "
    u"FROM json_each(:P_CLIENTES) AS K "
    u"JOIN LOCALENTRCLIENTE AS L ON L.CDCLIENTE = K.value "
    u"JOIN CLIENTE AS C ON C.CDCLIENTE = L.CDCLIENTE "
    u"ORDER BY K.key, L.NRLOCALENTRCLIENTE"_s,
    u"SELECT L.NRLOCALENTRCLIENTE, L.DSLOCALENTRCLIENTE, L.CDCLIENTE, C.NRINSJURCLIE, "
    u"C.NMFANTCLIE, C.IDTPIJURCLIE "
    u"FROM json_array_elements_text(CAST(:P_CLIENTES AS json)) WITH ORDINALITY AS K(CDCLIENTE, POS) "
    u"JOIN LOCALENTRCLIENTE AS L ON L.CDCLIENTE = K.CDCLIENTE "
    u"JOIN CLIENTE AS C ON C.CDCLIENTE = L.CDCLIENTE "
    u"ORDER BY K.POS, L.NRLOCALENTRCLIENTE"_s,
};

const QList<TFieldDef> paramFilialFields{
    {u"CDFILIAL"_s, ftString, 4},
    {u"IDBLPRCOMEST"_s, ftString, 1},
};

const QString markedField = u"IDMARCADO"_s;
// One column more than the SELECT yields: IDMARCADO comes first and is not read from a table, so
// the other six must stay in the SELECT's order.
const QList<TFieldDef> localEntregaFields{
    {markedField, ftFixedChar, 1},
    {u"NRLOCALENTRCLIENTE"_s, ftFloat, 0},
    {u"DSLOCALENTRCLIENTE"_s, ftString, 30},
    {u"CDCLIENTE"_s, ftString, 21},
    {u"NRINSJURCLIE"_s, ftString, 20},
    {u"NMFANTCLIE"_s, ftString, 100},
    {u"IDTPIJURCLIE"_s, ftString, 1},
};

CallOutcome getParamFilial(const QJsonArray &args, WorkerDatabase &database)
{
    CallOutcome outcome;
    outcome.packet.fields = paramFilialFields;
    if (auto failure = database.readInto(paramFilialStatement, {{u":P_CDFILIAL"_s, args.at(0).toString()}},
                                         outcome.packet))
        return CallOutcome::failure(*failure);
    outcome.args = args;
    return outcome;
}

CallOutcome getLocalDeEntrega(const QJsonArray &args, WorkerDatabase &database)
{
    const QStringList keys = parseSelectionList(args.at(0).toString());
    CallOutcome outcome;
    // Set before the early return, so an empty selection still answers with its columns, and
    // without running a query.
    outcome.packet.fields = localEntregaFields;
    outcome.args = QJsonArray{formatSelectionList(keys)};
    if (keys.isEmpty())
        return outcome;

    // Keys A and B become ["A","B"]; the position in this array is what the query sorts by first.
    const QByteArray keyArray =
        QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact);
    // The "N" supplies IDMARCADO for the rows. Both joins are inner, so a key without a client or
    // a delivery location adds no row.
    if (auto failure = database.readInto(localEntregaStatement, {{u":P_CLIENTES"_s, QString::fromUtf8(keyArray)}},
                                         outcome.packet, QVariant(u"N"_s)))
        return CallOutcome::failure(*failure);
    return outcome;
}

} // namespace

const RemoteDataModule &movPedModule()
{
    // Built once, on the first call, and kept until exit, so pointers to its methods stay valid
    // while calls run.
    static const RemoteDataModule module{
        u"Omv07230.rdmMovPed"_s,
        {
            {u"GetParamFilial"_s, {{u"o código da filial"_s, false}}, &getParamFilial},
            {u"getLocalDeEntrega"_s,
             {{u"a lista de clientes selecionados"_s, true}},
             &getLocalDeEntrega},
        },
    };
    return module;
}
