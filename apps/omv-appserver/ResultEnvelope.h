#pragma once
// The answer's body, always a result envelope:
//   {"ok":true,"data":<data packet>,"args":[...]}      args as the call leaves them
//   {"ok":false,"error":{"code":"...","message":"..."}}
#include "CallOutcome.h"

#include <QByteArray>

QByteArray successEnvelope(const CallOutcome &outcome);
QByteArray errorEnvelope(const ServiceError &error);
