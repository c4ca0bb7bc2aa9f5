#pragma once
// What every connection of the server shares: the limits, the accepted names, the token, the
// remote data module and its method names, the workers and the connection registry.
#include "AccessToken.h"
#include "AppServerConfig.h"
#include "ConnectionRegistry.h"
#include "RemoteDataModule.h"
#include "WorkerPool.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ServerContext
{
    ServerLimits limits;
    AcceptedNames accepted;
    std::optional<AccessToken> token;
    const RemoteDataModule &module;
    std::string moduleName; // UTF-8, as paths name it
    std::vector<std::pair<std::string, const RemoteMethod *>> methods;
    WorkerPool &workers;
    ConnectionRegistry &registry;
    std::atomic<bool> stopping{false};

    const std::pair<std::string, const RemoteMethod *> *methodNamed(std::string_view name) const
    {
        for (const auto &entry : methods) {
            if (entry.first == name)
                return &entry;
        }
        return nullptr;
    }
};
