#pragma once
// A remote data module as the server offers it: a name ("Omv07230.rdmMovPed") and its methods,
// each called by its exact name (case counts) with positional arguments. A method declares its
// arguments, so a call with the wrong count or type is refused before it reaches a worker.
#include "CallOutcome.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

class WorkerDatabase;

struct RemoteArgument
{
    QString name;         // for messages: "o código da filial"
    bool byReference = false;
};

struct RemoteMethod
{
    QString name;
    QList<RemoteArgument> arguments; // all text
    // Runs on a worker thread over its connection; args are checked already.
    CallOutcome (*run)(const QJsonArray &args, WorkerDatabase &database) = nullptr;
};

struct RemoteDataModule
{
    QString name;
    QList<RemoteMethod> methods;

    const RemoteMethod *method(const QString &methodName) const;
};

// The error for a call whose arguments do not fit the method, or nullopt.
std::optional<ServiceError> checkArguments(const RemoteMethod &method, const QJsonArray &args);
