#pragma once
// What went wrong with a request, as the error envelope reports it: a stable code for programs,
// a message in Portuguese for people, and the HTTP status the answer carries.
#include <QString>

namespace ErrorCode {
inline const QString UnknownModule = QStringLiteral("modulo_desconhecido");
inline const QString UnknownMethod = QStringLiteral("metodo_desconhecido");
inline const QString UnknownPath = QStringLiteral("caminho_desconhecido");
inline const QString WrongHttpMethod = QStringLiteral("metodo_http");
inline const QString InvalidBody = QStringLiteral("corpo_invalido");
inline const QString BodyTooLarge = QStringLiteral("corpo_grande");
inline const QString Arguments = QStringLiteral("argumentos");
inline const QString Database = QStringLiteral("banco");
inline const QString DatabaseUnavailable = QStringLiteral("banco_indisponivel");
inline const QString TimedOut = QStringLiteral("tempo_esgotado");
inline const QString Unauthorized = QStringLiteral("nao_autorizado");
inline const QString BadHost = QStringLiteral("host_invalido");
inline const QString ForbiddenOrigin = QStringLiteral("origem_recusada");
inline const QString ContentType = QStringLiteral("tipo_de_conteudo");
inline const QString Busy = QStringLiteral("servidor_ocupado");
} // namespace ErrorCode

struct ServiceError
{
    QString code;
    QString message;
    int httpStatus = 500;
};
