#include "AccessToken.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

std::optional<AccessToken> AccessToken::readFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        *error = u"Arquivo de token não encontrado: %1"_s.arg(path);
        return std::nullopt;
    }
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.permissions() & shared) {
        *error = u"O arquivo de token %1 pode ser lido por outros usuários; deixe-o só para o "
                 u"dono (chmod 600)."_s.arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Não foi possível ler o arquivo de token %1."_s.arg(path);
        return std::nullopt;
    }
    QByteArray token = file.readLine();
    while (token.endsWith('\n') || token.endsWith('\r'))
        token.chop(1);
    if (token.trimmed().isEmpty()) {
        *error = u"O arquivo de token %1 está vazio."_s.arg(path);
        return std::nullopt;
    }
    return AccessToken(std::move(token));
}

bool AccessToken::accepts(std::string_view authorizationHeader) const
{
    constexpr std::string_view scheme = "Bearer ";
    if (authorizationHeader.size() < scheme.size() ||
        authorizationHeader.substr(0, scheme.size()) != scheme)
        return false;
    const std::string_view given = authorizationHeader.substr(scheme.size());
    // Every byte of the given text is compared, whatever its length; a length that differs fails.
    unsigned difference = given.size() == size_t(token_.size()) ? 0u : 1u;
    for (size_t i = 0; i < given.size(); ++i) {
        const char expected = token_.isEmpty() ? '\0' : token_.at(qsizetype(i % size_t(token_.size())));
        difference |= unsigned(static_cast<unsigned char>(given[i] ^ expected));
    }
    return difference == 0;
}
