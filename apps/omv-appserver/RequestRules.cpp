/*
 * Decides from a request's header values whether it may go on: each check returns nothing to let
 * it pass, or the error to answer with. The Host check first tries a cheap test for a plain
 * loopback address; failing that, it takes the host part out of the value and compares it, in
 * lower case, with loopback and the configured names. Origin and Content-Type are freed of
 * differences in case and trailing characters before they are compared. The checks share no state
 * and none relies on another having run.
 */
#include "RequestRules.h"

#include <QHostAddress>

#include <boost/beast/core/string.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Latin-1 turns each byte into one character, so no header byte can fail to decode.
QString lowered(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size())).toLower();
}

ServiceError badHost(const QString &why)
{
    return {ErrorCode::BadHost, why, 400};
}

bool isRegNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A Host value's port: one to five digits.
bool isPortText(std::string_view port)
{
    return !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The host part of a Host value ("name", "1.2.3.4", "[::1]", each with an optional ":port"),
// lower case and without brackets; nullopt when the value is not of that form.
std::optional<QString> hostPart(std::string_view value)
{
    std::string_view host = value;
    if (value.starts_with('[')) {
        const size_t close = value.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[::1]:80" close is 4, so host is "::1" and rest is ":80".
        host = value.substr(1, close - 1);
        const std::string_view rest = value.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            if (!isPortText(rest.substr(1)))
                return std::nullopt;
        }
        if (QHostAddress(lowered(host)).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    } else {
        // An IPv6 address without brackets fails here: in "::1" the first colon is at 0, and the
        // ":1" after it is no port.
        const size_t colon = value.find(':');
        if (colon != std::string_view::npos) {
            host = value.substr(0, colon);
            if (!isPortText(value.substr(colon + 1)))
                return std::nullopt;
        }
        if (host.empty())
            return std::nullopt;
        for (const char c : host) {
            if (!isRegNameChar(c))
                return std::nullopt;
        }
    }
    QString name = lowered(host);
    // "localhost." with its final dot names the same host as "localhost"; one dot is dropped.
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

// "127.a.b.c" in plain decimal (no leading zeros), the form clients send: known to be loopback
// without the general parser. Any other form is left to it.
bool isPlainLoopbackIpv4(std::string_view host)
{
    int parts = 0;
    size_t at = 0;
    while (at <= host.size()) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string_view part = host.substr(at, dot - at);
        // At most three digits also means value stays below 1000 and cannot overflow.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0'))
            return false;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || (parts == 0 && value != 127))
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

// QHostAddress parses literal addresses and looks nothing up, so a name that merely resolves to
// loopback does not pass.
bool isLoopbackName(const QString &host)
{
    if (host == u"localhost"_s)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<ServiceError> checkHost(const std::vector<std::string_view> &hosts, bool http11,
                                      const AcceptedNames &accepted)
{
    if (hosts.empty()) {
        if (!http11)
            return std::nullopt;
        return badHost(u"A requisição HTTP/1.1 não traz o cabeçalho Host."_s);
    }
    if (hosts.size() > 1)
        return badHost(u"A requisição traz mais de um cabeçalho Host."_s);
    if (hosts.front().empty())
        return badHost(u"O cabeçalho Host da requisição está vazio."_s);
    // The usual case first: a plain loopback address, with or without a port.
    const std::string_view value = hosts.front();
    const size_t colon = value.find(':');
    const bool portFine = colon == std::string_view::npos || isPortText(value.substr(colon + 1));
    if (portFine && isPlainLoopbackIpv4(value.substr(0, colon)))
        return std::nullopt;
    const auto host = hostPart(hosts.front());
    if (!host)
        return badHost(u"O cabeçalho Host da requisição não é um nome ou endereço válido."_s);
    // The name compared is in lower case, without port, brackets or final dot, so accepted.hosts
    // must hold names in that form to match.
    if (isLoopbackName(*host) || accepted.hosts.contains(*host))
        return std::nullopt;
    // The client chose this text, so only its first 80 characters go into the message.
    return badHost(u"Este servidor não atende pelo nome '%1' (veja a chave appserver/hosts)."_s.arg(
        host->left(80)));
}

std::optional<ServiceError> checkOrigin(const std::vector<std::string_view> &origins,
                                        const AcceptedNames &accepted)
{
    if (origins.empty())
        return std::nullopt;
    // Two or more Origin fields are refused even if each one is configured.
    if (origins.size() == 1) {
        QString origin = lowered(origins.front());
        while (origin.endsWith(u'/'))
            origin.chop(1);
        if (!origin.isEmpty() && accepted.origins.contains(origin))
            return std::nullopt;
    }
    return ServiceError{ErrorCode::ForbiddenOrigin,
                        u"Requisições vindas de páginas web não são atendidas: a origem não está "
                        u"na chave appserver/origins."_s,
                        403};
}

std::optional<ServiceError> checkContentType(const std::vector<std::string_view> &contentTypes)
{
    if (contentTypes.size() == 1) {
        std::string_view type = contentTypes.front();
        // Parameters do not count: "Application/JSON ; charset=utf-8" is cut to "Application/JSON
        // ", loses its space and matches without regard to case.
        type = type.substr(0, type.find(';'));
        while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
            type.remove_suffix(1);
        if (boost::beast::iequals(boost::beast::string_view(type.data(), type.size()), "application/json"))
            return std::nullopt;
    }
    return ServiceError{ErrorCode::ContentType,
                        u"Uma chamada precisa do cabeçalho Content-Type: application/json."_s, 415};
}
