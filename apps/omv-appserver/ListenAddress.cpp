/*
 * Turns a host-and-port text into a ListenAddress and back, and tells whether its host is
 * loopback. parse cuts the text at the last colon, takes IPv6 brackets off and keeps an IP in Qt's
 * spelling; toString puts the brackets back. A refusal writes through error, so the caller must
 * pass a valid pointer.
 */
#include "ListenAddress.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

bool ListenAddress::isLoopback() const
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ListenAddress::toString() const
{
    const QString shownHost = host.contains(u':') ? u"["_s + host + u"]"_s : host;
    return shownHost + u":"_s + QString::number(port);
}

std::optional<ListenAddress> ListenAddress::parse(const QString &text, QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = u"Endereço de escuta inválido '%1': %2"_s.arg(text, why);
        return std::nullopt;
    };
    const qsizetype colon = text.lastIndexOf(u':');
    // -1 means no colon at all, 0 an empty host as in ":8211".
    if (colon <= 0)
        return fail(u"use ENDEREÇO:PORTA, por exemplo 127.0.0.1:8211."_s);
    QString host = text.left(colon);
    const QString portText = text.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return fail(u"um endereço IPv6 vai entre colchetes, por exemplo [::1]:8211."_s);

    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return fail(u"a porta precisa ser um número de 0 a 65535."_s);

    // QHostAddress reads literals without a name lookup, so other host names are refused here;
    // "[0:0:0:0:0:0:0:1]:80" is stored as "::1".
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0) {
        const QHostAddress address(host);
        if (address.isNull())
            return fail(u"'%1' não é um endereço IP nem localhost."_s.arg(host));
        host = address.toString();
    }
    ListenAddress result;
    result.host = host;
    result.port = port;
    return result;
}
