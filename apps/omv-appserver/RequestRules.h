#pragma once
// Who may call: the checks on a request's Host, Origin and Content-Type headers that keep a web
// page in a browser from calling the server (a POST a browser sends without asking first, and a
// name that resolves to loopback through DNS rebinding).
//  - Host: on HTTP/1.1 exactly one, well formed; accepted when it names loopback ("localhost",
//    127.0.0.0/8, [::1]) or one of the configured hosts. HTTP/1.0 may leave it out.
//  - Origin: a request that carries one is refused unless that origin is configured.
//  - Content-Type: a call must be application/json (what a browser cannot send unasked).
#include "AppServerConfig.h"
#include "ServiceError.h"

#include <optional>
#include <string_view>
#include <vector>

// hosts: the Host field values of the request (none, one, or a duplicate).
std::optional<ServiceError> checkHost(const std::vector<std::string_view> &hosts, bool http11,
                                      const AcceptedNames &accepted);
std::optional<ServiceError> checkOrigin(const std::vector<std::string_view> &origins,
                                        const AcceptedNames &accepted);
std::optional<ServiceError> checkContentType(const std::vector<std::string_view> &contentTypes);
