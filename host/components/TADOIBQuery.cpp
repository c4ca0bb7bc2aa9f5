#include "TADOIBQuery.h"

#include "KeptStatement.h"

#include <vcl/Exceptions.h>
#include <vcl/FieldType.h>
#include <vcl/TADOConnection.h>
#include <vcl/TDataSource.h>
#include <vcl/TDatabase.h>
#include <vcl/TField.h>
#include <vcl/TTransaction.h>
#include <vcl/WaitCursor.h>

#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

struct TADOIBQuery::Private
{
    TSQLStrings sql;
    TParams params;
    bool paramCheck = true;

    QPointer<TADOConnection> adoConnection;
    QPointer<TDatabase> database;
    QPointer<TTransaction> transaction;
    QPointer<TDataSource> dataSource;

    TADOIBQuerySettings settings;

    // The statements kept prepared between runs: the query's own, and its key lookup's.
    KeptStatement openStatement;
    KeptStatement lookupStatement;
    QPointer<TADOConnection> keptOn; // the connection they were prepared over
    QMetaObject::Connection dropKeptOnClose;
    // The open result: the kept statement's, or that of a statement without values (unprepared).
    QSqlQuery *query = nullptr;
    std::optional<QSqlQuery> unprepared;
    // The connection the open result came from, kept apart from adoConnection and database, which
    // say where the next statement will run.
    QPointer<TADOConnection> running;
    QMetaObject::Connection closeWithConnection;
    int columnCount = 0;
    int read = 0; // rows read so far, for ADOMaxRecords
};

namespace {

// Binds every placeholder of sql by name; raises for one the list does not declare.
void bindParams(QSqlQuery &query, const QString &sql, const TParams &params,
                const QString &queryName)
{
    for (const QString &name : TParams::placeholderNames(sql)) {
        const TParam *param = params.FindParam(name);
        if (!param)
            throw EDatabaseError(
                u"%1: o parâmetro '%2' da consulta não foi declarado."_s.arg(queryName, name));
        query.bindValue(u':' + name, param->boundValue());
    }
}

// The two failures of a statement, each followed by the driver's reason.
struct FailureTexts
{
    QString refused; // prepare failed
    QString failed;  // exec failed
};

// Runs sql over connection with the values bind gives and returns the query that ran: for a
// statement without placeholders, oneOff, run at once and unprepared (on PostgreSQL a prepared
// one costs two more round trips to the server, its PREPARE and later its DEALLOCATE); for one
// with values, the statement kept from the last run of the same text, prepared now when there is
// none. A failure on a connection found lost (a server restart) opens it again and runs the
// statement once more; any other failure raises.
QSqlQuery &runStatement(TADOConnection &connection, KeptStatement &kept,
                        std::optional<QSqlQuery> &oneOff, const QString &sql,
                        QSql::NumericalPrecisionPolicy precision,
                        const std::function<void(QSqlQuery &)> &bind, const FailureTexts &texts)
{
    const bool withValues = !TParams::placeholderNames(sql).isEmpty();
    for (bool retried = false;; retried = true) {
        QSqlError error;
        bool prepared = false;
        if (withValues) {
            if (QSqlQuery *query = kept.prepared(connection, sql, precision, &error)) {
                prepared = true;
                bind(*query);
                if (query->exec())
                    return *query;
                error = query->lastError();
            }
            kept.drop(); // the failed statement goes before the connection may be opened again
        } else {
            prepared = true; // what fails now is the statement's run
            QSqlQuery &query = oneOff.emplace(connection.database());
            query.setForwardOnly(true);
            query.setNumericalPrecisionPolicy(precision);
            if (query.exec(sql))
                return query;
            error = query.lastError();
            oneOff.reset();
        }
        if (!retried && connection.RecoverLostConnection())
            continue;
        throw EDatabaseError((prepared ? texts.failed : texts.refused) +
                             connection.ErrorText(error));
    }
}

// Drops blanks and semicolons from the end, in whatever mix, so that the statement can stand
// inside parentheses: "SELECT 1 ; " becomes "SELECT 1".
QString withoutTrailingTerminator(QString sql)
{
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == u';'))
        sql.chop(1);
    return sql;
}

} // namespace

TADOIBQuery::TADOIBQuery(QObject *owner) : TDataSet(owner), d(std::make_unique<Private>())
{
    // Callers edit the text through the reference that SQL() returns, so this callback is how the
    // query learns of a change.
    d->sql.OnChange = [this] { statementChanged(); };
}

TADOIBQuery::~TADOIBQuery()
{
    // Cleared first, so that the text can no longer call back into an object being destroyed.
    d->sql.OnChange = nullptr;
    finishReading(); // the base cannot call InternalClose from its destructor
}

TSQLStrings &TADOIBQuery::SQL()
{
    return d->sql;
}

const TSQLStrings &TADOIBQuery::SQL() const
{
    return d->sql;
}

QString TADOIBQuery::statement() const
{
    return d->sql.Text();
}

void TADOIBQuery::statementChanged()
{
    // As the VCL's queries do: a new statement closes the open result.
    Close();
    // With ParamCheck off the list stays as it was; a placeholder missing from it raises when the
    // statement is bound.
    if (d->paramCheck)
        d->params.ParseSQL(statement());
}

bool TADOIBQuery::ParamCheck() const
{
    return d->paramCheck;
}

void TADOIBQuery::SetParamCheck(bool check)
{
    d->paramCheck = check;
    // Catches up with texts set while the check was off.
    if (check)
        d->params.ParseSQL(statement());
}

TParams &TADOIBQuery::Params()
{
    return d->params;
}

const TParams &TADOIBQuery::Params() const
{
    return d->params;
}

TParams &TADOIBQuery::GetIBParams()
{
    return d->params;
}

TParam *TADOIBQuery::ParamByName(const QString &name) const
{
    if (TParam *param = d->params.FindParam(name))
        return param;
    throw EDatabaseError(u"%1: parâmetro '%2' não encontrado."_s.arg(dataSetName(), name));
}

TADOConnection *TADOIBQuery::Connection() const
{
    if (d->adoConnection)
        return d->adoConnection;
    if (d->database && d->database->Connection())
        return d->database->Connection();
    return nullptr;
}

QVariantMap TADOIBQuery::boundValues() const
{
    QVariantMap values;
    for (const QString &name : TParams::placeholderNames(statement())) {
        const TParam *param = d->params.FindParam(name);
        if (!param)
            throw EDatabaseError(
                u"%1: o parâmetro '%2' da consulta não foi declarado."_s.arg(dataSetName(), name));
        values.insert(name, param->boundValue());
    }
    return values;
}

TADOConnection &TADOIBQuery::runningConnection() const
{
    if (TADOConnection *connection = Connection())
        return *connection;
    throw EDatabaseError(
        u"%1: a consulta não tem conexão com o banco de dados."_s.arg(dataSetName()));
}

QList<TFieldDef> TADOIBQuery::InternalOpen()
{
    TADOConnection &connection = runningConnection();
    const WaitCursor waiting;
    connection.EnsureConnected();
    connection.aboutToExecute(this);

    const QString sql = statement();
    keepStatementsOn(connection);
    QSqlQuery &query = runStatement(
        connection, d->openStatement, d->unprepared, sql,
        d->settings.enableBCD ? QSql::HighPrecision : QSql::LowPrecisionDouble,
        [&](QSqlQuery &q) { bindParams(q, sql, d->params, dataSetName()); },
        {u"%1: o banco de dados %2 recusou a consulta: "_s.arg(dataSetName(),
                                                               connection.Description()),
         u"%1: erro ao abrir a consulta em %2: "_s.arg(dataSetName(), connection.Description())});

    QList<TFieldDef> columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        columns.append(
            {field.name(), fieldTypeOf(QVariant(field.metaType())), qMax(0, field.length())});
    }
    d->query = &query;
    d->columnCount = int(columns.size());
    d->read = 0;
    d->running = &connection;
    d->closeWithConnection =
        connect(&connection, &TADOConnection::aboutToDisconnect, this, [this] { Close(); });
    connection.attachReader(this, [this] { fetchAll(); });
    return columns;
}

bool TADOIBQuery::InternalFetch(int maxRows, QList<QVariantList> &rows)
{
    if (!d->query)
        return false;
    QSqlQuery &query = *d->query;
    const int wanted =
        d->settings.maxRecords > 0 ? qMin(maxRows, d->settings.maxRecords - d->read) : maxRows;
    int added = 0;
    bool atEnd = false;
    while (added < wanted) {
        if (!query.next()) {
            atEnd = true;
            break;
        }
        QVariantList row;
        row.reserve(d->columnCount);
        for (int c = 0; c < d->columnCount; ++c)
            row.append(query.value(c));
        rows.append(std::move(row));
        ++added;
    }
    d->read += added;
    if (atEnd && query.lastError().isValid()) {
        const QString reason =
            d->running ? d->running->ErrorText(query.lastError()) : query.lastError().text();
        finishReading();
        throw EDatabaseError(u"%1: erro ao ler o resultado: %2"_s.arg(dataSetName(), reason));
    }
    const bool limitReached = d->settings.maxRecords > 0 && d->read >= d->settings.maxRecords;
    if (atEnd || limitReached) {
        finishReading();
        return false;
    }
    return true;
}

void TADOIBQuery::keepStatementsOn(TADOConnection &connection)
{
    if (d->keptOn == &connection)
        return;
    disconnect(d->dropKeptOnClose);
    d->openStatement.drop();
    d->lookupStatement.drop();
    d->keptOn = &connection;
    // The open result may be a kept statement's: it closes first. Freed while the connection is
    // still open (after it closes, or is opened again, the statements are gone).
    d->dropKeptOnClose = connect(&connection, &TADOConnection::aboutToDisconnect, this, [this] {
        Close();
        d->openStatement.drop();
        d->lookupStatement.drop();
    });
}

// Releases the statement and the reader registration but keeps the QSqlQuery, so the dataset can
// stay open on the rows already fetched. It can run twice for one result: at the last row and
// again on close.
void TADOIBQuery::finishReading()
{
    if (d->running)
        d->running->detachReader(this);
    if (d->query)
        d->query->finish();
}

void TADOIBQuery::InternalClose()
{
    finishReading();
    d->query = nullptr;
    d->unprepared.reset();
    disconnect(d->closeWithConnection);
    d->running = nullptr;
    d->columnCount = 0;
}

bool TADOIBQuery::LookupKey(const QString &fieldName, const QVariant &value)
{
    const TField *field = FindField(fieldName);
    const QString column = field ? field->FieldName() : fieldName;
    // The column name is written into the statement, so it must be a bare identifier.
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_$]*$"_s);
    if (!identifier.match(column).hasMatch())
        throw EDatabaseError(
            u"%1: '%2' não é um nome de coluna para pesquisa."_s.arg(dataSetName(), column));

    if (BeforeOpen)
        BeforeOpen(this);
    TADOConnection &connection = runningConnection();
    const WaitCursor waiting;
    connection.EnsureConnected();
    connection.aboutToExecute(nullptr);

    const QString inner = withoutTrailingTerminator(statement());
    const QString sql =
        u"SELECT %1 FROM (\n%2\n) OMV_LOOKUP WHERE %1 = :OMV_LOOKUP_KEY"_s.arg(column, inner);
    keepStatementsOn(connection);
    std::optional<QSqlQuery> unprepared;
    QSqlQuery &query = runStatement(
        connection, d->lookupStatement, unprepared, sql, QSql::LowPrecisionDouble,
        [&](QSqlQuery &q) {
            bindParams(q, inner, d->params, dataSetName());
            q.bindValue(u":OMV_LOOKUP_KEY"_s, value);
        },
        {u"%1: o banco de dados %2 recusou a pesquisa: "_s.arg(dataSetName(),
                                                               connection.Description()),
         u"%1: erro ao pesquisar em %2: "_s.arg(dataSetName(), connection.Description())});
    const bool found = query.next();
    query.finish();
    return found;
}

TADOConnection *TADOIBQuery::ADOConnection() const
{
    return d->adoConnection.data();
}

void TADOIBQuery::SetADOConnection(TADOConnection *connection)
{
    // Setting the same connection again leaves the result open.
    if (d->adoConnection != connection)
        Close();
    d->adoConnection = connection;
}

TDatabase *TADOIBQuery::DataBase() const
{
    return d->database.data();
}

// Consulted at the next open or lookup, and only while no ADO connection is set.
void TADOIBQuery::SetDataBase(TDatabase *database)
{
    d->database = database;
}

TTransaction *TADOIBQuery::Transaction() const
{
    return d->transaction.data();
}

void TADOIBQuery::SetTransaction(TTransaction *transaction)
{
    d->transaction = transaction;
}

TDataSource *TADOIBQuery::DataSource() const
{
    return d->dataSource.data();
}

void TADOIBQuery::SetDataSource(TDataSource *source)
{
    d->dataSource = source;
}

TADOIBQuerySettings &TADOIBQuery::Settings()
{
    return d->settings;
}

const TADOIBQuerySettings &TADOIBQuery::Settings() const
{
    return d->settings;
}
