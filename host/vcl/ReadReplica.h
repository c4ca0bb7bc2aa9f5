#pragma once
// A read-only PostgreSQL standby that report runs and the pickers' searches read from instead of
// the primary ([replica] of the settings file). maxLagSeconds is how far behind the primary the
// standby may be and still be used; 0 means no limit (the standby is always used, and a standby
// that cannot be reached is an error rather than a reason to read the primary).
#include "TConnectionParams.h"

inline constexpr int DefaultReplicaMaxLagSeconds = 300;

struct ReadReplica
{
    TConnectionParams params;
    int maxLagSeconds = DefaultReplicaMaxLagSeconds;
};
