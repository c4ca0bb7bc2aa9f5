/*
 * Turns a comma-separated server text into hosts and ports, and rejects the whole text at the
 * first bad entry. parse leaves port 0 where an entry gave none, and withDefaultPort later fills
 * those gaps in a copy, so one parsed list can be resolved against different defaults. missingPort
 * explains an empty result by naming the host that lacks a port.
 */
#include "ServerAddressList.h"

using namespace Qt::StringLiterals;

namespace {

// 1 to 65535, digits only; 0 otherwise.
int portOf(QStringView digits)
{
    // Five digits at most keeps toInt far from overflow: "99999" still converts and then fails the
    // range check.
    if (digits.isEmpty() || digits.size() > 5)
        return 0;
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return 0;
    const int port = digits.toInt();
    return port >= 1 && port <= 65535 ? port : 0;
}

bool hasBlank(QStringView text)
{
    for (QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

} // namespace

QString ServerAddress::text() const
{
    // A colon in the host means IPv6, and the brackets keep its colons apart from the port's:
    // "::1" with 8211 gives "[::1]:8211".
    const QString shown = host.contains(u':') ? u"[%1]"_s.arg(host) : host;
    return u"%1:%2"_s.arg(shown).arg(port);
}

ServerAddressList ServerAddressList::parse(QStringView text)
{
    ServerAddressList list;
    if (text.trimmed().isEmpty())
        return list;
    const auto fail = [&list](const QString &why) {
        // Entries already read are dropped too, so a list with an error never holds servers.
        list.entries_.clear();
        list.error_ = why;
        return list;
    };
    for (QStringView piece : text.split(u',')) {
        const QStringView entry = piece.trimmed();
        if (entry.isEmpty())
            return fail(u"há uma entrada vazia na lista de servidores"_s);
        if (hasBlank(entry))
            return fail(u"a entrada '%1' tem espaços no meio"_s.arg(entry));
        ServerAddress address;
        QStringView port;
        bool hasPort = false;
        if (entry.startsWith(u'[')) {
            const qsizetype close = entry.indexOf(u']');
            // close is -1 without a bracket and 1 for "[]", so this refuses both a missing and an
            // empty address. For "[::1]:8211" it is 4: the host is the 3 characters from 1, and
            // rest is ":8211".
            if (close < 2)
                return fail(u"a entrada '%1' não fecha o endereço IPv6 com ']'"_s.arg(entry));
            address.host = entry.mid(1, close - 1).toString();
            const QStringView rest = entry.mid(close + 1);
            if (!rest.isEmpty()) {
                if (!rest.startsWith(u':'))
                    return fail(u"a entrada '%1' tem texto depois do endereço IPv6"_s.arg(entry));
                port = rest.mid(1);
                hasPort = true;
            }
        } else if (entry.count(u':') == 1) {
            const qsizetype colon = entry.indexOf(u':');
            address.host = entry.left(colon).toString();
            port = entry.mid(colon + 1);
            hasPort = true;
        } else {
            address.host = entry.toString(); // a name, an IPv4 address or a bare IPv6 address
        }
        if (address.host.isEmpty())
            return fail(u"a entrada '%1' não diz o servidor"_s.arg(entry));
        // hasPort tells "srv:" from "srv": the first has an empty port and is an error, the second
        // keeps port 0 for the default.
        if (hasPort) {
            address.port = portOf(port);
            if (address.port == 0)
                return fail(u"a entrada '%1' tem uma porta inválida (de 1 a 65535)"_s.arg(entry));
        }
        list.entries_.append(address);
    }
    return list;
}

QList<ServerAddress> ServerAddressList::withDefaultPort(int defaultPort) const
{
    const bool usable = defaultPort >= 1 && defaultPort <= 65535;
    QList<ServerAddress> resolved;
    for (ServerAddress address : entries_) {
        if (address.port == 0) {
            // One entry that cannot be resolved empties the whole result, so the caller never gets
            // a shortened list.
            if (!usable)
                return {};
            address.port = defaultPort;
        }
        resolved.append(address);
    }
    return resolved;
}

QString ServerAddressList::missingPort() const
{
    for (const ServerAddress &address : entries_)
        if (address.port == 0)
            return address.host;
    return {};
}
