#pragma once
// CheckResultServ (result, raiseError, minRows): examines the result of a remote call (see
// TSocketConnection) and returns its data packet. The result envelope is a JSON object:
//   {"ok":true, "data":<data packet>, "args":[...]}
//   {"ok":false, "error":{"code":"...", "message":"..."}}
// An error envelope raises EServerError with the server's message (raiseError true), or shows
// that message and raises the silent abort (false). A result that is no envelope, or whose data
// is no data packet (DataPacket), raises EServerError saying what is wrong, and so does a packet
// with fewer than minRows rows (0 accepts an empty one). The screens pass true and 0.
#include "components_export.h"

#include <vcl/DataPacket.h>
#include <vcl/Exceptions.h>

#include <QString>
#include <QVariant>

// An error reported by the application server, or an answer that is not one it can give. code is
// the server's error code, empty when the answer itself was wrong.
class OMV_COMPONENTS_EXPORT EServerError : public Exception
{
public:
    EServerError(QString message, QString code = {})
        : Exception(std::move(message)), code_(std::move(code))
    {}
    ~EServerError() override;
    const QString &code() const noexcept { return code_; }

private:
    QString code_;
};

OMV_COMPONENTS_EXPORT DataPacket CheckResultServ(const QVariant &result, bool raiseError,
                                                 int minRows);
