#pragma once
// What a worker does for a request: a remote call (the body read as {"args":[...]}, the
// arguments checked, the method run on the worker's connection) or the health check. A call
// whose database session was lost (a restarted PostgreSQL) is run once more on a new session:
// both methods only read. A failure after that says the database cannot be reached (503).
#include "WorkerPool.h"

#include <string>

struct RemoteMethod;

WorkResult runRemoteCall(const RemoteMethod &method, std::string_view methodName,
                         const std::string &body, WorkerDatabase &database);
WorkResult runHealthCheck(WorkerDatabase &database);
