#pragma once
// What a remote call gives back: the data packet and the arguments as the call leaves them, or
// the error that stopped it.
#include "ServiceError.h"

#include <vcl/DataPacket.h>

#include <QJsonArray>
#include <optional>

struct CallOutcome
{
    DataPacket packet;
    QJsonArray args;
    std::optional<ServiceError> error;

    static CallOutcome failure(ServiceError error)
    {
        CallOutcome outcome;
        outcome.error = std::move(error);
        return outcome;
    }
};
