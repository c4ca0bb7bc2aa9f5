/*
 * Forwards calls to the connection's dispatch as a one-element argument list; the by-reference
 * forms read that element back afterwards.
 */
#include "TAppServer.h"

#include "TSocketConnection.h"

QVariant TAppServer::Call(const QString &method, const QVariant &argument) const
{
    QVariantList arguments{argument};
    return connection_->dispatch(method, arguments);
}

QVariant TAppServer::CallByRef(const QString &method, QVariant &argument) const
{
    QVariantList arguments{argument};
    const QVariant result = connection_->dispatch(method, arguments);
    // Reached only when dispatch returns, so a call that throws leaves the caller's argument as it
    // was.
    argument = arguments.first();
    return result;
}

QVariant TAppServer::CallByRef(const QString &method, QString &argument) const
{
    QVariant value(argument);
    const QVariant result = CallByRef(method, value);
    argument = value.toString();
    return result;
}
