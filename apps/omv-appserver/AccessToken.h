#pragma once
// The shared secret that clients send as "Authorization: Bearer <token>". It is read from a file
// that only its owner may read (a file open to the group or to others is refused), and it is
// never printed or logged.
#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

class AccessToken
{
public:
    // The first line of the file, without its line end and surrounding blanks; nullopt with the reason in *error when the
    // file cannot be read, is open to others or holds no token.
    static std::optional<AccessToken> readFile(const QString &path, QString *error);

    // Whether an Authorization header value carries this token. Takes the same time wherever
    // the first difference is, so the token cannot be guessed a character at a time.
    bool accepts(std::string_view authorizationHeader) const;

private:
    explicit AccessToken(QByteArray token) : token_(std::move(token)) {}
    QByteArray token_;
};
