#include "TSocketConnection.h"

#include "Exceptions.h"
#include "ServerAddressList.h"
#include "TApplication.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

using namespace Qt::StringLiterals;

// client and current change together: both are set when a server answers and both are reset in
// dropConnection. servers outlives a disconnect, until the next establish replaces it.
struct TSocketConnection::Private
{
    QString host;
    int port = 0;
    QString serverName;
    int connectTimeout = defaultConnectTimeout;
    int readTimeout = defaultReadTimeout;
    QString token;
    QList<ServerAddress> servers; // as the last connect read Host and Port
    qsizetype current = -1;       // the server in use, while connected
    std::unique_ptr<httplib::Client> client; // set while connected
};

namespace {

// "0,3", "5", "12,5": seconds as a Brazilian reader writes them.
QString seconds(int milliseconds)
{
    // Four significant digits without trailing zeros: 300 gives "0,3", 5000 gives "5".
    return QString::number(milliseconds / 1000.0, 'g', 4).replace(u'.', u',');
}

// Why a request failed, in words the user can act on.
QString reason(httplib::Error error, bool timedOut, int connectTimeout, int readTimeout)
{
    switch (error) {
    case httplib::Error::Connection:
        return u"a conexão foi recusada ou o endereço não foi encontrado"_s;
    case httplib::Error::ConnectionTimeout:
        return u"o servidor não aceitou a conexão em %1 s"_s.arg(seconds(connectTimeout));
    case httplib::Error::Read:
        // Error::Read can mean silence or a broken connection, so the caller's timing decides
        // which text fits.
        return timedOut ? u"o servidor não respondeu em %1 s"_s.arg(seconds(readTimeout))
                        : u"a conexão foi interrompida antes da resposta"_s;
    case httplib::Error::Write:
        return u"o pedido não pôde ser enviado"_s;
    default:
        return u"falha de comunicação (%1)"_s.arg(QString::fromStdString(httplib::to_string(error)));
    }
}

// Splits the time into whole seconds and microseconds: 1500 ms becomes 1 and 500000.
void setTimeout(httplib::Client &client, void (httplib::Client::*setter)(time_t, time_t),
                int milliseconds)
{
    (client.*setter)(milliseconds / 1000, (milliseconds % 1000) * 1000);
}

// The hourglass while the user waits for the server, and the cursor as it was afterwards (a
// launcher may be showing its own). Nothing without a GUI application.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        shown_ = true;
        previous_ = Screen().Cursor();
        Screen().SetCursor(crHourGlass);
    }
    ~WaitCursor()
    {
        // Runs during an exception too, so a failed connect gives the cursor back before Open's
        // catch calls connectFailed.
        if (shown_)
            Screen().SetCursor(previous_);
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool shown_ = false;
    TCursor previous_ = crDefault;
};

// A read failure that took the whole read time-out is the time-out, not a dropped connection.
bool tookTheTimeout(const QElapsedTimer &timer, int readTimeout)
{
    // A wait slightly under the limit still counts: with a time-out of 30000 ms, 27000 is enough.
    // qint64 keeps the product from overflowing an int.
    return timer.elapsed() >= qint64(readTimeout) * 9 / 10;
}

// A failure that stopped the request before any of it reached a server: the connection was
// refused (or the name not found) or not accepted in time.
bool neverSent(httplib::Error error)
{
    return error == httplib::Error::Connection || error == httplib::Error::ConnectionTimeout;
}

QString joined(const QStringList &failures)
{
    return failures.join(u"; "_s);
}

std::string pathSegment(const QString &text)
{
    // The slash is encoded as well, so a name stays one segment of the path: "a/b" becomes
    // "a%2Fb".
    return QUrl::toPercentEncoding(text).toStdString();
}

} // namespace

TSocketConnection::TSocketConnection(QObject *owner)
    : QObject(owner), d(std::make_unique<Private>())
{}

TSocketConnection::~TSocketConnection() = default; // the client closes its socket

QString TSocketConnection::Host() const
{
    return d->host;
}

void TSocketConnection::SetHost(const QString &host)
{
    d->host = host;
}

int TSocketConnection::Port() const
{
    return d->port;
}

void TSocketConnection::SetPort(int port)
{
    d->port = port;
}

QString TSocketConnection::ServerName() const
{
    return d->serverName;
}

void TSocketConnection::SetServerName(const QString &name)
{
    d->serverName = name;
}

int TSocketConnection::ConnectTimeout() const
{
    return d->connectTimeout;
}

void TSocketConnection::SetConnectTimeout(int milliseconds)
{
    // Zero or a negative value brings back the default.
    d->connectTimeout = milliseconds > 0 ? milliseconds : defaultConnectTimeout;
}

int TSocketConnection::ReadTimeout() const
{
    return d->readTimeout;
}

void TSocketConnection::SetReadTimeout(int milliseconds)
{
    d->readTimeout = milliseconds > 0 ? milliseconds : defaultReadTimeout;
}

void TSocketConnection::SetBearerToken(const QString &token)
{
    d->token = token;
}

bool TSocketConnection::Connected() const
{
    return d->client != nullptr;
}

void TSocketConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TSocketConnection::Open()
{
    if (Connected())
        return;
    try {
        // A dispatch that connects on demand calls establish itself, so its errors go straight to
        // the caller and do not pass through connectFailed.
        establish();
    } catch (const ESocketConnectionError &error) {
        connectFailed(error);
    }
}

void TSocketConnection::Close()
{
    if (!Connected())
        return;
    // This handler still finds the connection up; AfterDisconnect runs once client is null.
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    dropConnection();
    if (AfterDisconnect)
        AfterDisconnect(this);
}

TAppServer TSocketConnection::AppServer()
{
    return TAppServer(this);
}

QString TSocketConnection::address() const
{
    // Error messages rely on this switch: while connected it names the server in use, otherwise
    // what Host and Port list, or the raw setting when nothing usable is listed.
    if (d->client && d->current >= 0 && d->current < d->servers.size())
        return d->servers.at(d->current).text();
    const QList<ServerAddress> listed =
        ServerAddressList::parse(d->host).withDefaultPort(d->port);
    if (listed.isEmpty())
        return ServerAddress{d->host.trimmed(), d->port}.text();
    QStringList texts;
    for (const ServerAddress &server : listed)
        texts.append(server.text());
    return texts.join(u", "_s);
}

void TSocketConnection::connectFailed(const ESocketConnectionError &error)
{
    throw error;
}

void TSocketConnection::establish()
{
    if (BeforeConnect)
        BeforeConnect(this);
    // Host and Port are parsed after this call and BeforeConnect, so a value that handler sets
    // still counts for this attempt.
    prepareConnect();
    const ServerAddressList listed = ServerAddressList::parse(d->host);
    const QList<ServerAddress> servers = listed.withDefaultPort(d->port);
    if (servers.isEmpty()) {
        const QString configured =
            u"O endereço do servidor de aplicação não está configurado corretamente "
            "(servidor '%1', porta %2)"_s.arg(d->host)
                .arg(d->port);
        // The parser's own error comes first; failing that, a list names the entry without a port,
        // and a single address gets the plain message.
        QString why = listed.error();
        if (why.isEmpty() && listed.entries().size() > 1)
            why = u"'%1' não diz a porta"_s.arg(listed.missingPort());
        throw ESocketConnectionError(why.isEmpty() ? QString(configured + u"."_s)
                                                   : QString(configured + u": "_s + why + u"."_s));
    }
    d->servers = servers;
    if (d->serverName.isEmpty())
        throw ESocketConnectionError(
            u"A conexão com o servidor de aplicação em %1 não diz qual módulo remoto usar."_s.arg(
                address()));

    const WaitCursor wait;
    QStringList failures;
    // -1 matches no index, so the whole list may be tried.
    if (!connectToFirstAnswering(-1, failures)) {
        if (d->servers.size() == 1)
            throw ESocketConnectionError(
                u"Não foi possível conectar ao servidor de aplicação em %1."_s.arg(failures.first()));
        throw ESocketConnectionError(
            u"Não foi possível conectar a nenhum dos servidores de aplicação: %1."_s.arg(
                joined(failures)));
    }
    // wait is still alive here, so the handler runs under the hourglass.
    if (AfterConnect)
        AfterConnect(this);
}

bool TSocketConnection::connectToFirstAnswering(qsizetype skip, QStringList &failures)
{
    dropConnection();
    for (qsizetype i = 0; i < d->servers.size(); ++i) {
        if (i == skip)
            continue;
        const ServerAddress &server = d->servers.at(i);
        auto client = std::make_unique<httplib::Client>(server.host.toStdString(), server.port);
        client->set_keep_alive(true);
        // A call is written as its head and then its body: without this, the body waits for the
        // server's (delayed) acknowledgement of the head, which on a distant server is a round
        // trip and more.
        client->set_tcp_nodelay(true);
        setTimeout(*client, &httplib::Client::set_connection_timeout, d->connectTimeout);
        setTimeout(*client, &httplib::Client::set_read_timeout, d->readTimeout);
        setTimeout(*client, &httplib::Client::set_write_timeout, d->readTimeout);
        if (!d->token.isEmpty())
            client->set_bearer_token_auth(d->token.toStdString());

        QElapsedTimer timer;
        timer.start();
        const httplib::Result answer = client->Get("/health");
        if (answer) {
            d->client = std::move(client);
            d->current = i;
            return true;
        }
        // A single server is named "host:port: reason", as it always was; in a list each one
        // carries its reason in parentheses.
        const QString why = reason(answer.error(), tookTheTimeout(timer, d->readTimeout),
                                   d->connectTimeout, d->readTimeout);
        failures.append(d->servers.size() == 1 ? u"%1: %2"_s.arg(server.text(), why)
                                               : u"%1 (%2)"_s.arg(server.text(), why));
    }
    return false;
}

void TSocketConnection::dropConnection()
{
    if (d->client)
        d->client->stop();
    d->client.reset();
    d->current = -1;
}

QVariant TSocketConnection::dispatch(const QString &method, QVariantList &arguments)
{
    if (!Connected())
        establish();

    const std::string path = "/rdm/" + pathSegment(d->serverName) + "/" + pathSegment(method);
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"args"_s, QJsonArray::fromVariantList(arguments)}})
            .toJson(QJsonDocument::Compact);
    // A large answer comes compressed (the client inflates it): fewer round trips on a slow link.
    const httplib::Headers headers{{"Accept-Encoding", "gzip"}};
    const auto post = [&] {
        return d->client->Post(path, headers, body.constData(), size_t(body.size()),
                               "application/json");
    };

    const WaitCursor wait;
    const bool kept = d->client->is_socket_open() != 0;
    QElapsedTimer timer;
    timer.start();
    httplib::Result answer = post();
    bool timedOut = !answer && tookTheTimeout(timer, d->readTimeout);
    // A kept-alive connection the server dropped: once more on a fresh one. Not after a time-out
    // (the server has the request and is slow) nor when a fresh connect was refused.
    if (!answer && kept && !timedOut &&
        (answer.error() == httplib::Error::Read || answer.error() == httplib::Error::Write)) {
        d->client->stop();
        timer.restart();
        answer = post();
        timedOut = !answer && tookTheTimeout(timer, d->readTimeout);
    }
    // The server in use refused a fresh connection or did not accept it in time: nothing of the
    // call reached it, so the first other listed server that answers takes it.
    if (!answer && neverSent(answer.error()) && d->servers.size() > 1) {
        QStringList failures{u"%1 (%2)"_s.arg(
            address(), reason(answer.error(), timedOut, d->connectTimeout, d->readTimeout))};
        if (!connectToFirstAnswering(d->current, failures))
            throw ESocketConnectionError(
                u"A chamada de %1 falhou: nenhum dos servidores de aplicação respondeu: %2."_s.arg(
                    method, joined(failures)));
        timer.restart();
        answer = post();
        timedOut = !answer && tookTheTimeout(timer, d->readTimeout);
    }
    if (!answer) {
        const QString message =
            u"A chamada de %1 ao servidor de aplicação em %2 falhou: %3."_s.arg(
                method, address(),
                reason(answer.error(), timedOut, d->connectTimeout, d->readTimeout));
        dropConnection();
        throw ESocketConnectionError(message);
    }

    const QByteArray text = QByteArray::fromStdString(answer->body);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isObject()) {
        const QJsonObject envelope = document.object();
        const QJsonArray returned = envelope.value(u"args"_s).toArray();
        for (qsizetype i = 0; i < returned.size() && i < arguments.size(); ++i)
            arguments[i] = returned.at(i).toVariant();
        return QVariant(envelope);
    }
    if (answer->status == 401 || answer->status == 403)
        throw ESocketConnectionError(
            u"O servidor de aplicação em %1 recusou o acesso (HTTP %2): confira o token "
            "configurado para este servidor."_s.arg(address())
                .arg(answer->status));
    if (answer->status != 200)
        throw ESocketConnectionError(
            u"O servidor de aplicação em %1 respondeu à chamada de %2 com o erro HTTP %3."_s.arg(
                address(), method)
                .arg(answer->status));
    return QVariant(QString::fromUtf8(text));
}
