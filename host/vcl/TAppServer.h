#pragma once
// The dispatch object of a socket connection (TSocketConnection::AppServer): remote methods of
// the connection's data module, called late-bound by name with one argument, synchronously. The
// result is the server's answer as a variant (see TSocketConnection); transport failures raise
// ESocketConnectionError. Valid while its connection lives.
#include "vcl_export.h"

#include <QString>
#include <QVariant>

class TSocketConnection;

class OMV_VCL_EXPORT TAppServer
{
public:
    explicit TAppServer(TSocketConnection *connection) : connection_(connection) {}

    // The argument by value.
    QVariant Call(const QString &method, const QVariant &argument) const;
    // The argument by reference: the value the server leaves in it is written back.
    QVariant CallByRef(const QString &method, QVariant &argument) const;
    QVariant CallByRef(const QString &method, QString &argument) const;

private:
    TSocketConnection *connection_;
};
