#include "SqliteTuning.h"

#include <sqlite3.h>

void tuneSqliteForThreads()
{
    // The memory statistics take one process-wide lock around every allocation SQLite makes;
    // with several workers running statements at once they queue on it. Nothing here reads them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
