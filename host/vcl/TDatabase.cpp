/*
 * Reads connection state and name through a guarded pointer to a TADOConnection, so a destroyed
 * connection counts as none: not connected, empty name.
 */
#include "TDatabase.h"

#include "TADOConnection.h"

TDatabase::TDatabase(QObject *owner) : QObject(owner)
{}

TDatabase::~TDatabase() = default;

TADOConnection *TDatabase::Connection() const
{
    return connection_.data();
}

void TDatabase::SetConnection(TADOConnection *connection)
{
    connection_ = connection;
}

bool TDatabase::Connected() const
{
    return connection_ && connection_->Connected();
}

QString TDatabase::DatabaseName() const
{
    return connection_ ? connection_->Description() : QString();
}
