/*
 * Maps an errno value to a short lower-case phrase that can be set into a longer message.
 */
#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return u"o disco está cheio"_s;
    case EDQUOT:
        return u"a cota de disco do usuário acabou"_s;
    // Both codes mean a refusal to the user, so they share one phrase.
    case EACCES:
    case EPERM:
        return u"permissão negada"_s;
    case EROFS:
        return u"o sistema de arquivos é somente leitura"_s;
    case ENOENT:
        return u"o caminho não existe"_s;
    case ENAMETOOLONG:
        return u"o nome é longo demais"_s;
    case EIO:
        return u"erro de entrada e saída no disco"_s;
    default:
        // strerror() answers in the encoding of the current locale, hence the conversion.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
