#pragma once
// Qt's own warnings (a SQL driver's "Unable to free statement", libpq's multi-line notices) as
// one line each on standard error, "aviso: <text>", so the log keeps one line per entry.
void routeQtMessagesToOneLine();
