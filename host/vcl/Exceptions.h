#pragma once
// The VCL's exception family. Failures travel as these; the binding wrapper hands any that reach an
// event to TApplication::HandleException, which is silent for EAbort.
#include "vcl_export.h"

#include <QString>
#include <exception>

class OMV_VCL_EXPORT Exception : public std::exception
{
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    ~Exception() override;
    const QString &Message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The silent abort: ends the current event handler without a message (raised by MensErro after
// it has shown its text, and by Abort()).
class OMV_VCL_EXPORT EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    ~EAbort() override;
};

class OMV_VCL_EXPORT EDatabaseError : public Exception
{
public:
    using Exception::Exception;
    ~EDatabaseError() override;
};

class OMV_VCL_EXPORT EConvertError : public Exception
{
public:
    using Exception::Exception;
    ~EConvertError() override;
};

class OMV_VCL_EXPORT EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
    ~EInvalidOperation() override;
};

// The application server could not be reached, or answered outside the protocol: the message
// names its host and port.
class OMV_VCL_EXPORT ESocketConnectionError : public Exception
{
public:
    using Exception::Exception;
    ~ESocketConnectionError() override;
};

// Raises the silent abort.
[[noreturn]] OMV_VCL_EXPORT void Abort();
