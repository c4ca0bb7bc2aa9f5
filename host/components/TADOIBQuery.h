#pragma once
// A read-only query over the shared database connection (the component package's TADOIBQuery).
// The statement is the SQL lines joined by "\n", kept exactly. With ParamCheck (the default) the
// parameter list follows the statement: every change of the lines rebuilds it from the :NAME
// placeholders (TParams::ParseSQL, which keeps the type and value of the names that stay) and
// closes an open query. Every parameter reaches the database as a bound value (prepare +
// bindValue); nothing is ever spliced into the text. BeforeOpen runs before every open, whoever
// opens. Rows are read forward-only, a page at a time, as the dataset asks for them.
//
// The definition gives a query two groups of settings. The ADO group applies: the query runs over
// its ADOConnection; only when that is not set does it run over DataBase's connection. Of the rest:
//   ADOMaxRecords  > 0 stops reading after that many rows; 0 reads all.
//   ADOEnableBCD   false delivers numeric columns as double; true keeps the driver's exact text.
//   ADOLockType, CachedUpdates, Constraints: the query never writes, whatever they say.
//   ADOCacheSize, ADOCursorLocation, ADOCursorType, ADOExecuteOptions, ADOFiltered,
//   ADOMarshalOptions, ADOPrepared, AutoCalcFields, ObjectView: held as given; the Qt connection
//   always prepares, reads forward-only and keeps the read rows on the client (which is what a
//   client-side keyset cursor gives the screen).
//   Transaction: held; reads run outside any explicit transaction.
//   DataSource: held as given and nothing more (the definitions point it at the query's own data
//   source, which as a master would feed the query from itself).
// A failing open (no connection, unreachable database, refused statement, undeclared parameter)
// raises EDatabaseError in Portuguese naming the query; the query stays closed.
#include "AdoTypes.h"
#include "TADOIBQuerySettings.h"
#include "TSQLStrings.h"
#include "components_export.h"

#include <vcl/TDataSet.h>
#include <vcl/TParams.h>

#include <QStringList>
#include <memory>

class TADOConnection;
class TDatabase;
class TDataSource;
class TTransaction;

class OMV_COMPONENTS_EXPORT TADOIBQuery : public TDataSet
{
    Q_OBJECT
public:
    explicit TADOIBQuery(QObject *owner = nullptr);
    ~TADOIBQuery() override;

    TSQLStrings &SQL();
    const TSQLStrings &SQL() const;
    // The statement as it runs: the SQL lines joined by "\n".
    QString statement() const;

    bool ParamCheck() const;
    // Turning it on rebuilds the list from the statement at once.
    void SetParamCheck(bool check);
    TParams &Params();
    const TParams &Params() const;
    // The parameter collection (the same as Params).
    TParams &GetIBParams();
    // Raises EDatabaseError when the list has no parameter of that name.
    TParam *ParamByName(const QString &name) const;

    // Runs "SELECT key FROM (<statement>) WHERE key = :value" over the query's connection with
    // the query's parameters bound, after running BeforeOpen so they hold what an open would bind.
    // The query's own cursor is left as it is.
    bool LookupKey(const QString &fieldName, const QVariant &value) override;

    // The connection the query runs over (ADOConnection, else DataBase's), or null.
    TADOConnection *Connection() const;
    // The values the statement's placeholders are bound to, by name, as an open binds them.
    QVariantMap boundValues() const;

    TADOConnection *ADOConnection() const;
    void SetADOConnection(TADOConnection *connection);
    TDatabase *DataBase() const;
    void SetDataBase(TDatabase *database);
    TTransaction *Transaction() const;
    void SetTransaction(TTransaction *transaction);
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);

    // The definition's other settings. The pairs below are their classic names, one for each
    // member; only SetADOMaxRecords changes what it is given (below 0 becomes 0).
    TADOIBQuerySettings &Settings();
    const TADOIBQuerySettings &Settings() const;

    bool AutoCalcFields() const { return Settings().autoCalcFields; }
    void SetAutoCalcFields(bool value) { Settings().autoCalcFields = value; }
    int ADOCacheSize() const { return Settings().cacheSize; }
    void SetADOCacheSize(int rows) { Settings().cacheSize = rows; }
    TCursorLocation ADOCursorLocation() const { return Settings().cursorLocation; }
    void SetADOCursorLocation(TCursorLocation location) { Settings().cursorLocation = location; }
    TCursorType ADOCursorType() const { return Settings().cursorType; }
    void SetADOCursorType(TCursorType type) { Settings().cursorType = type; }
    bool ADOEnableBCD() const { return Settings().enableBCD; }
    void SetADOEnableBCD(bool value) { Settings().enableBCD = value; }
    TExecuteOptions ADOExecuteOptions() const { return Settings().executeOptions; }
    void SetADOExecuteOptions(TExecuteOptions options) { Settings().executeOptions = options; }
    bool ADOFiltered() const { return Settings().filtered; }
    void SetADOFiltered(bool value) { Settings().filtered = value; }
    TADOLockType ADOLockType() const { return Settings().lockType; }
    void SetADOLockType(TADOLockType type) { Settings().lockType = type; }
    TMarshalOption ADOMarshalOptions() const { return Settings().marshalOptions; }
    void SetADOMarshalOptions(TMarshalOption option) { Settings().marshalOptions = option; }
    int ADOMaxRecords() const { return Settings().maxRecords; }
    void SetADOMaxRecords(int rows) { Settings().maxRecords = qMax(0, rows); }
    bool ADOPrepared() const { return Settings().prepared; }
    void SetADOPrepared(bool value) { Settings().prepared = value; }
    bool CachedUpdates() const { return Settings().cachedUpdates; }
    void SetCachedUpdates(bool value) { Settings().cachedUpdates = value; }
    QStringList Constraints() const { return Settings().constraints; }
    void SetConstraints(const QStringList &constraints) { Settings().constraints = constraints; }
    bool ObjectView() const { return Settings().objectView; }
    void SetObjectView(bool value) { Settings().objectView = value; }

protected:
    QList<TFieldDef> InternalOpen() override;
    bool InternalFetch(int maxRows, QList<QVariantList> &rows) override;
    void InternalClose() override;

private:
    struct Private;

    void statementChanged();
    TADOConnection &runningConnection() const;
    void finishReading();
    // The kept statements belong to one connection: another drops them, and so does its closing.
    void keepStatementsOn(TADOConnection &connection);

    std::unique_ptr<Private> d;
};
