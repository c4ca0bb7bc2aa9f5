#pragma once
// A TCP port on 127.0.0.1 that nothing listened on a moment ago: for a server a test starts, or
// for an address where a test needs no server at all. Needs Qt6::Network.
#include <QHostAddress>
#include <QTcpServer>

inline int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
