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
    // Blanks around the token (an editor's trailing space) are not part of it: a header value
    // never carries them, so a token that kept them could never match.
    QByteArray token = file.readLine().trimmed();
    if (token.isEmpty()) {
        *error = u"O arquivo de token %1 está vazio."_s.arg(path);
        return std::nullopt;
    }
    return AccessToken(std::move(token));
}

bool AccessToken::accepts(std::string_view authorizationHeader) const
{
    // The scheme name is case-insensitive; one or more blanks follow it.
    constexpr std::string_view scheme = "bearer";
    if (authorizationHeader.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if ((authorizationHeader[i] | 0x20) != scheme[i])
            return false;
    }
    std::string_view given = authorizationHeader.substr(scheme.size());
    if (given.front() != ' ' && given.front() != '\t')
        return false;
    while (!given.empty() && (given.front() == ' ' || given.front() == '\t'))
        given.remove_prefix(1);
    // Every byte of the given text is compared, whatever its length; a length that differs fails.
    unsigned difference = given.size() == size_t(token_.size()) ? 0u : 1u;
    for (size_t i = 0; i < given.size(); ++i) {
        const char expected = token_.isEmpty() ? '\0' : token_.at(qsizetype(i % size_t(token_.size())));
        difference |= unsigned(static_cast<unsigned char>(given[i] ^ expected));
    }
    return difference == 0;
}
