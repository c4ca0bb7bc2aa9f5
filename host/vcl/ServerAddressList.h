#pragma once
// The application servers a socket connection may use, in the order it tries them, as its Host
// text lists them: entries separated by commas, each "host", "host:port", "[ipv6]" or
// "[ipv6]:port" (a bare IPv6 address such as "::1" is a host without a port). Blanks around an
// entry do not count. An entry without a port takes the connection's Port.
//
//   127.0.0.1                          one server, at Port
//   127.0.0.1:8211, 127.0.0.1:8212     two servers, the first tried first
//   srv-a, srv-b:8300, [::1]:8211      srv-a at Port
#include "vcl_export.h"

#include <QList>
#include <QString>
#include <QStringView>

struct OMV_VCL_EXPORT ServerAddress
{
    QString host;
    int port = 0; // 0: the entry gave none

    // "host:port" as messages name a server ("[::1]:8211" for an IPv6 address).
    QString text() const;
    bool operator==(const ServerAddress &) const = default;
};

class OMV_VCL_EXPORT ServerAddressList
{
public:
    // Reads the entries of text. A text that is not well formed gives no entries and a reason.
    static ServerAddressList parse(QStringView text);

    // The entries, in order, each with a port: defaultPort where the entry gave none. Empty when
    // an entry has no port and defaultPort is not from 1 to 65535 (missingPort() then says which).
    QList<ServerAddress> withDefaultPort(int defaultPort) const;
    // The first entry without a port of its own; empty when every entry has one.
    QString missingPort() const;

    const QList<ServerAddress> &entries() const { return entries_; }
    // Why the text is not well formed, in Portuguese; empty when it is (an empty text included:
    // it lists no server).
    const QString &error() const { return error_; }

private:
    QList<ServerAddress> entries_;
    QString error_;
};
