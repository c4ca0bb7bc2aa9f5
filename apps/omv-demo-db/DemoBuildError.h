#pragma once
// A failure while building the demo database, with a message meant for the person running it.

#include <QString>

#include <stdexcept>

class DemoBuildError : public std::runtime_error
{
public:
    explicit DemoBuildError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
