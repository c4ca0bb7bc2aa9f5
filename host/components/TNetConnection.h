#pragma once
// The component package's link to a remote data module of the application server: a
// TSocketConnection that takes its time-outs and token from the host settings and lets the owner
// decide what a failed connect does.
//
// ThrowException true: a failed connect raises ESocketConnectionError at once. False: it leaves
// the link closed without a word (LastConnectError keeps the reason), so a screen still opens
// while the server is down; the first remote call then connects again, before-connect handler
// included, and raises the error, naming host and port, when the server is still not there.
// Remote calls raise on failure either way.
//
// At every connect, after the before-connect handler, it reads from the host settings
// ([server] connectTimeoutMs and readTimeoutMs, tokenFile): an absent key gives the default
// (5000 ms to connect, 15000 ms for an answer, no token). An unreadable or empty token file is a
// failed connect that names the file.
#include "components_export.h"

#include <vcl/TSocketConnection.h>

class OMV_COMPONENTS_EXPORT TNetConnection : public TSocketConnection
{
    Q_OBJECT
public:
    explicit TNetConnection(QObject *owner = nullptr);
    ~TNetConnection() override;

    bool ThrowException() const { return throwException_; }
    void SetThrowException(bool throwException) { throwException_ = throwException; }

    // Why the last connect failed; empty after one that worked.
    QString LastConnectError() const { return lastConnectError_; }

protected:
    void prepareConnect() override;
    void connectFailed(const ESocketConnectionError &error) override;

private:
    bool throwException_ = true;
    QString lastConnectError_;
};
