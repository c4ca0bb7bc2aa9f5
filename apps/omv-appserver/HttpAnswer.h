#pragma once
// One HTTP/1.1 answer as the server writes it: status line, the few headers it sends and the
// body, appended to an output buffer that the caller reuses from answer to answer.
#include <string>
#include <string_view>

struct HttpAnswer
{
    int status = 200;
    std::string_view body; // JSON
    bool close = false;           // "Connection: close": the server ends the connection after it
    bool keepAliveHeader = false; // "Connection: keep-alive" (to an HTTP/1.0 client that asked)
    bool askForToken = false;     // "WWW-Authenticate: Bearer" (with 401)
    bool withoutBody = false;     // an answer to HEAD: the headers of the body, not the body

    void appendTo(std::string &out) const;
};

// The reason phrase of a status the server answers with.
std::string_view httpReason(int status);
