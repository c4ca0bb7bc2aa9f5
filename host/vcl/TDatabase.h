#pragma once
// The shared database (DataBase) of a query's second group of settings, with its Transaction.
// It stands on the TADOConnection it is given: a query without an ADOConnection runs over its
// DataBase's connection. Connected and DatabaseName read through to that connection.
#include "vcl_export.h"

#include <QObject>
#include <QPointer>

class TADOConnection;

class OMV_VCL_EXPORT TDatabase : public QObject
{
    Q_OBJECT
public:
    explicit TDatabase(QObject *owner = nullptr);
    ~TDatabase() override;

    TADOConnection *Connection() const;
    void SetConnection(TADOConnection *connection);

    bool Connected() const;
    // The connection's description (driver and file, or host:port/name); empty without one.
    QString DatabaseName() const;

private:
    QPointer<TADOConnection> connection_;
};
