#include "TSocketConnection.h"

#include "Exceptions.h"
#include "TApplication.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

using namespace Qt::StringLiterals;

struct TSocketConnection::Private
{
    QString host;
    int port = 0;
    QString serverName;
    int connectTimeout = defaultConnectTimeout;
    int readTimeout = defaultReadTimeout;
    QString token;
    std::unique_ptr<httplib::Client> client; // set while connected
};

namespace {

// "0,3", "5", "12,5": seconds as a Brazilian reader writes them.
QString seconds(int milliseconds)
{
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
        return timedOut ? u"o servidor não respondeu em %1 s"_s.arg(seconds(readTimeout))
                        : u"a conexão foi interrompida antes da resposta"_s;
    case httplib::Error::Write:
        return u"o pedido não pôde ser enviado"_s;
    default:
        return u"falha de comunicação (%1)"_s.arg(QString::fromStdString(httplib::to_string(error)));
    }
}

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
    return timer.elapsed() >= qint64(readTimeout) * 9 / 10;
}

std::string pathSegment(const QString &text)
{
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
        establish();
    } catch (const ESocketConnectionError &error) {
        connectFailed(error);
    }
}

void TSocketConnection::Close()
{
    if (!Connected())
        return;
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
    const QString host = d->host.contains(u':') ? u"[%1]"_s.arg(d->host) : d->host;
    return u"%1:%2"_s.arg(host).arg(d->port);
}

void TSocketConnection::connectFailed(const ESocketConnectionError &error)
{
    throw error;
}

void TSocketConnection::establish()
{
    if (BeforeConnect)
        BeforeConnect(this);
    prepareConnect();
    const QString host = d->host.trimmed();
    if (host.isEmpty() || d->port < 1 || d->port > 65535)
        throw ESocketConnectionError(
            u"O endereço do servidor de aplicação não está configurado corretamente "
            "(servidor '%1', porta %2)."_s.arg(d->host)
                .arg(d->port));
    if (d->serverName.isEmpty())
        throw ESocketConnectionError(
            u"A conexão com o servidor de aplicação em %1 não diz qual módulo remoto usar."_s.arg(
                address()));

    auto client = std::make_unique<httplib::Client>(host.toStdString(), d->port);
    client->set_keep_alive(true);
    setTimeout(*client, &httplib::Client::set_connection_timeout, d->connectTimeout);
    setTimeout(*client, &httplib::Client::set_read_timeout, d->readTimeout);
    setTimeout(*client, &httplib::Client::set_write_timeout, d->readTimeout);
    if (!d->token.isEmpty())
        client->set_bearer_token_auth(d->token.toStdString());

    const WaitCursor wait;
    QElapsedTimer timer;
    timer.start();
    const httplib::Result answer = client->Get("/health");
    if (!answer)
        throw ESocketConnectionError(
            u"Não foi possível conectar ao servidor de aplicação em %1: %2."_s.arg(
                address(), reason(answer.error(), tookTheTimeout(timer, d->readTimeout),
                                  d->connectTimeout, d->readTimeout)));
    d->client = std::move(client);
    if (AfterConnect)
        AfterConnect(this);
}

void TSocketConnection::dropConnection()
{
    if (d->client)
        d->client->stop();
    d->client.reset();
}

QVariant TSocketConnection::dispatch(const QString &method, QVariantList &arguments)
{
    if (!Connected())
        establish();

    const std::string path = "/rdm/" + pathSegment(d->serverName) + "/" + pathSegment(method);
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"args"_s, QJsonArray::fromVariantList(arguments)}})
            .toJson(QJsonDocument::Compact);
    const auto post = [&] {
        return d->client->Post(path, body.constData(), size_t(body.size()), "application/json");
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
