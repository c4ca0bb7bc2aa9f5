/*
 * Implements the two remote methods of the module and the table that publishes them. Each method
 * gets a prepared statement from the worker's database, binds its single text argument, executes,
 * and lets readRows turn the result into a packet whose field list was set beforehand. Database
 * errors travel back as a failed CallOutcome instead of a partly filled packet. Both methods read
 * args.at(0) unchecked and rely on checkArguments having verified count and type.
 */
#include "MovPedModule.h"

#include "SelectionList.h"
#include "SqlStatement.h"
#include "WorkerDatabase.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// A statement carries its text twice, first for SQLite and then for PostgreSQL. Here the two are
// equal; the next one differs in how each engine unpacks a JSON array. Both texts must yield the
// same column names, because readRows looks columns up by name.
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

// Not a column of the query: readRows finds no match for it and puts the fill value there.
const QString markedField = u"IDMARCADO"_s;
const QList<TFieldDef> localEntregaFields{
    {markedField, ftFixedChar, 1},
    {u"NRLOCALENTRCLIENTE"_s, ftFloat, 0},
    {u"DSLOCALENTRCLIENTE"_s, ftString, 30},
    {u"CDCLIENTE"_s, ftString, 21},
    {u"NRINSJURCLIE"_s, ftString, 20},
    {u"NMFANTCLIE"_s, ftString, 100},
    {u"IDTPIJURCLIE"_s, ftString, 1},
};

// The rows of an executed query into packet, field by field by name. Fields the query does not
// give (IDMARCADO) take fill's value.
std::optional<ServiceError> readRows(QSqlQuery &query, DataPacket &packet, WorkerDatabase &database,
                                     const QVariant &fill = {})
{
    // Column positions are looked up once, before the loop. A field the query does not return gets
    // -1, which the loop takes as the sign to use fill, so a misspelt field name shows up as fill
    // values and not as an error.
    const QSqlRecord record = query.record();
    QList<int> columns;
    for (const TFieldDef &field : packet.fields)
        columns.append(record.indexOf(field.name));
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i) < 0) {
                row.append(fill);
                continue;
            }
            const QVariant value = query.value(columns.at(i));
            // Tested before the conversions, which would turn a database null into 0 or an empty
            // text.
            if (value.isNull())
                row.append(QVariant());
            else if (packet.fields.at(i).type == ftFloat)
                row.append(value.toDouble());
            else
                row.append(value.toString());
        }
        packet.rows.append(std::move(row));
    }
    // next() returns false both at the end of the rows and on a failure, so only the error tells a
    // complete result from one cut short.
    if (query.lastError().isValid())
        return database.failed(query);
    // Releases the result set while keeping the statement prepared for another execution.
    query.finish();
    return std::nullopt;
}

CallOutcome getParamFilial(const QJsonArray &args, WorkerDatabase &database)
{
    ServiceError error;
    QSqlQuery *query = database.prepared(paramFilialStatement, &error);
    if (!query)
        return CallOutcome::failure(error);
    query->bindValue(u":P_CDFILIAL"_s, args.at(0).toString());
    if (!query->exec())
        return CallOutcome::failure(database.failed(*query));
    CallOutcome outcome;
    outcome.packet.fields = paramFilialFields;
    if (auto failure = readRows(*query, outcome.packet, database))
        return CallOutcome::failure(*failure);
    outcome.args = args;
    return outcome;
}

// Answers with the delivery locations of the listed clients and sends the list back in canonical
// form. The inner joins mean that a client without a location, or without a CLIENTE row, adds no
// row.
CallOutcome getLocalDeEntrega(const QJsonArray &args, WorkerDatabase &database)
{
    const QStringList keys = parseSelectionList(args.at(0).toString());
    CallOutcome outcome;
    outcome.packet.fields = localEntregaFields;
    outcome.args = QJsonArray{formatSelectionList(keys)};
    // An empty list is a valid call: it returns the fields with no rows and does not touch the
    // database.
    if (keys.isEmpty())
        return outcome;

    ServiceError error;
    QSqlQuery *query = database.prepared(localEntregaStatement, &error);
    if (!query)
        return CallOutcome::failure(error);
    // Keys K1 and K2 become the text ["K1","K2"]. The position in this array is what the statement
    // sorts by first, so the rows follow the caller's order.
    const QByteArray keyArray =
        QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact);
    query->bindValue(u":P_CLIENTES"_s, QString::fromUtf8(keyArray));
    if (!query->exec())
        return CallOutcome::failure(database.failed(*query));
    if (auto failure = readRows(*query, outcome.packet, database, QVariant(u"N"_s)))
        return CallOutcome::failure(*failure);
    return outcome;
}

} // namespace

const RemoteDataModule &movPedModule()
{
    // Built on the first call and kept until the program ends, so pointers to its methods stay
    // valid. The flag after each argument name is byReference, and method names must keep their
    // exact case because lookup compares them exactly.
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
