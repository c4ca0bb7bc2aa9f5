/*
 * Walks /proc/self/fd afresh on each call to find the matching sockets, then sums the kernel's
 * receive counters over them.
 */
#include "SocketTraffic.h"

#include <QDir>

#include <arpa/inet.h>
#include <linux/tcp.h> // the kernel's tcp_info, with the byte counters glibc's leaves out
#include <netinet/in.h>
#include <sys/socket.h>

QList<int> socketsConnectedTo(int port)
{
    QList<int> found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Socket entries are links whose target is no real path, so QDir needs the System filter to
    // list them.
    for (const QString &entry : fds.entryList(QDir::Files | QDir::System)) {
        bool isNumber = false;
        const int fd = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // getpeername fails for files, pipes and unconnected sockets, which drops them here.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            found.append(fd);
    }
    return found;
}

qint64 bytesReceivedFrom(int port)
{
    qint64 total = 0;
    for (const int fd : socketsConnectedTo(port)) {
        // Zeroed, so a kernel that fills in a shorter struct leaves the counter at 0.
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
            total += qint64(info.tcpi_bytes_received);
    }
    return total;
}
