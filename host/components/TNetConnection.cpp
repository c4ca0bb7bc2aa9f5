/*
 * Takes timeouts and the bearer token from the current Environment in prepareConnect, and in
 * connectFailed keeps the error text, passing the failure on to TSocketConnection only while
 * throwException_ is set.
 */
#include "TNetConnection.h"

#include "Environment.h"

#include <vcl/Exceptions.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString readToken(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESocketConnectionError(
            u"Não foi possível ler o arquivo do token do servidor de aplicação '%1'."_s.arg(path));
    // Trimming drops a line end left after the token, and a file of blanks counts as empty.
    const QString token = QString::fromUtf8(file.readAll()).trimmed();
    if (token.isEmpty())
        throw ESocketConnectionError(
            u"O arquivo do token do servidor de aplicação '%1' está vazio."_s.arg(path));
    return token;
}

} // namespace

TNetConnection::TNetConnection(QObject *owner) : TSocketConnection(owner) {}

TNetConnection::~TNetConnection() = default;

void TNetConnection::prepareConnect()
{
    lastConnectError_.clear();
    const Environment &env = Environment::current();
    if (!env.isLoaded())
        return; // nothing configured: the defaults stand
    SetConnectTimeout(env.serverConnectTimeout());
    SetReadTimeout(env.serverReadTimeout());
    const QString tokenFile = env.serverTokenFile();
    // With no token file configured an empty token is set, replacing one from an earlier call.
    SetBearerToken(tokenFile.isEmpty() ? QString() : readToken(tokenFile));
}

void TNetConnection::connectFailed(const ESocketConnectionError &error)
{
    lastConnectError_ = error.Message();
    if (throwException_)
        TSocketConnection::connectFailed(error);
}
