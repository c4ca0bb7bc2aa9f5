#pragma once
// What this process's TCP connections to a loopback port carried: read from the kernel's own
// counters (TCP_INFO), so a test sees the bytes on the wire, not what a library made of them.
#include <QList>

// The descriptors of this process's TCP sockets connected to 127.0.0.1:port.
QList<int> socketsConnectedTo(int port);

// The bytes received, summed over this process's open connections to 127.0.0.1:port.
qint64 bytesReceivedFrom(int port);
