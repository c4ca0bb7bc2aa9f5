#pragma once
// The VCL's socket connection of the multi-tier data layer: the link to one remote data module
// (ServerName) of an application server at Host:Port. Host may list several servers (see
// ServerAddressList.h: "127.0.0.1:8211, 127.0.0.1:8212", Port the port of an entry without one).
// The transport is HTTP/1.1 over one kept-alive connection; a remote method is called through AppServer(), by name, with one
// argument, synchronously:
//   POST /rdm/<ServerName>/<Method>   {"args":[<argument>]}
// An answer whose body is a JSON object (the result envelope) is the call's result, as a
// QJsonObject variant, whatever its HTTP status; its "args" list carries by-reference arguments
// back. Another body is the result as its text (for CheckResultServ to refuse) when the status is
// 200, and raises ESocketConnectionError otherwise.
//
// Connecting (SetConnected(true), Open) calls BeforeConnect first, so its handler can set Host and
// Port, then asks GET /health of each listed server in turn: the first that gives any HTTP answer
// is the one the connection uses; one that refuses the connection, does not accept it within the
// connect time-out or gives no answer is passed over. When none answers the connect has failed,
// and the message names every server with its reason. A failed connect goes to connectFailed, which raises ESocketConnectionError (a subclass may decide otherwise), and leaves
// the connection closed. A remote call on a closed connection connects first, BeforeConnect
// included, and raises when that fails, whatever connectFailed does.
//
// A request that fails on a connection kept alive from an earlier call (the server closed it, or
// was restarted) is sent once more on a fresh connection; the remote data modules served to this
// host only read, so the repeat is harmless. When a fresh connection to the server in use is
// refused or not accepted in time, nothing of the call has reached it, and the call goes to the
// first other listed server that answers. A request that was sent is never given to another
// server, and a read time-out is not repeated. A failure raises ESocketConnectionError naming the
// server (or, when none answered, all of them), and closes the connection, so that the next call
// connects afresh. The bearer token never appears in a message.
//
// BeforeConnect, AfterConnect, BeforeDisconnect and AfterDisconnect are called directly: an
// exception from one of them reaches the caller of SetConnected. While it connects or calls, the
// screen cursor is the hourglass.
#include "TAppServer.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class ESocketConnectionError;

class OMV_VCL_EXPORT TSocketConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultConnectTimeout = 5000; // milliseconds
    // A little longer than the server's own limit on a call (10 s by default), so that its error
    // answer arrives before the client gives up.
    static constexpr int defaultReadTimeout = 15000; // milliseconds

    explicit TSocketConnection(QObject *owner = nullptr);
    ~TSocketConnection() override;
    Q_DISABLE_COPY_MOVE(TSocketConnection)

    QString Host() const;
    void SetHost(const QString &host);
    int Port() const;
    void SetPort(int port);
    QString ServerName() const;
    void SetServerName(const QString &name);
    // In milliseconds; taken at the next connect.
    int ConnectTimeout() const;
    void SetConnectTimeout(int milliseconds);
    int ReadTimeout() const;
    void SetReadTimeout(int milliseconds);
    // Sent as "Authorization: Bearer <token>" when not empty; taken at the next connect.
    void SetBearerToken(const QString &token);

    bool Connected() const;
    // Connecting a connected link and disconnecting a closed one do nothing.
    void SetConnected(bool connected);
    void Open();
    void Close();

    // The remote data module's dispatch object.
    TAppServer AppServer();

    // "host:port" as messages name the server ("[::1]:8211" for an IPv6 address): the one in use
    // while connected, else the listed ones separated by ", ".
    QString address() const;

    TNotifyEvent BeforeConnect;
    TNotifyEvent AfterConnect;
    TNotifyEvent BeforeDisconnect;
    TNotifyEvent AfterDisconnect;

protected:
    // Runs after BeforeConnect, before the server is tried: a subclass takes further settings
    // here. An ESocketConnectionError from it counts as a failed connect.
    virtual void prepareConnect() {}
    // A failed SetConnected(true) or Open: raises error.
    virtual void connectFailed(const ESocketConnectionError &error);

private:
    friend class TAppServer;
    struct Private;

    // Connects or raises ESocketConnectionError.
    void establish();
    // Asks the listed servers in turn, passing over the one at index skip, until one answers;
    // the reasons of those that did not are appended to failures ("host:port (reason)").
    bool connectToFirstAnswering(qsizetype skip, QStringList &failures);
    // Posts one call; by-reference arguments are written back into arguments.
    QVariant dispatch(const QString &method, QVariantList &arguments);
    void dropConnection();

    std::unique_ptr<Private> d;
};
