#pragma once
// Where the server listens: "ADDR:PORT" with an IPv4 address, "[IPv6]:PORT", or
// "localhost:PORT". Port 0 asks the system for a free one (the server prints the one it got).
#include <QString>
#include <optional>

struct ListenAddress
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 8211;

    // 127.0.0.0/8, ::1 and "localhost": the addresses no other machine can reach.
    bool isLoopback() const;
    // "127.0.0.1:8211", "[::1]:8211".
    QString toString() const;

    // nullopt with the reason in Portuguese in *error.
    static std::optional<ListenAddress> parse(const QString &text, QString *error);
};
