#pragma once
// What every PostgreSQL session of the host is given after it connects, in one place for the Qt
// connection (TADOConnection) and the report engine's own libpq connection: the time zone of
// the user's machine, the statement time-out, and the message for a statement it cancelled.
#include "TConnectionParams.h"
#include "vcl_export.h"

#include <QString>

// The machine's time zone as a name the server accepts (letters, digits, '_', '/', '+', '-'), or,
// for a zone without such a name (TZ written as a POSIX rule), its current offset as a POSIX
// rule ("<-0300>+03:00"), with a warning on standard error when that zone changes in the year.
// Never holds a space, a quote or a backslash.
OMV_VCL_EXPORT QString postgresSessionTimeZone();

// The session's statement_timeout in milliseconds, as text; empty when there is no limit.
OMV_VCL_EXPORT QString postgresStatementTimeoutMs(const TConnectionParams &params);

// PostgreSQL's query_canceled (SQLSTATE 57014).
inline constexpr char PostgresQueryCanceled[] = "57014";

// For the user, in Portuguese: the statement ran past statementTimeout and was cancelled.
OMV_VCL_EXPORT QString statementTimeoutText(int seconds);

// A driver's message made safe to show: the password of the connection never appears in it.
OMV_VCL_EXPORT QString withoutPassword(QString message, const TConnectionParams &params);
