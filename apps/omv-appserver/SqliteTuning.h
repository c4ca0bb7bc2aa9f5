#pragma once
// Settings of the SQLite library for a process in which many threads run statements at once.
// Call before any database is opened.
void tuneSqliteForThreads();
