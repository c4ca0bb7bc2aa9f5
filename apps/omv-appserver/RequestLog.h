#pragma once
// The server's log: one line per request on standard error, "METHOD STATUS MILLISECONDS ms", and
// nothing else of the request (no arguments, no addresses, no token). METHOD is the remote
// method's name when the request named one the module has, "health" for the health check, and
// "-" otherwise, so no text the client chose ever reaches the log.
#include <string_view>

void logRequest(std::string_view method, int status, double milliseconds);
