#pragma once
// Builds the demo database the options describe: checks the counts, opens the engine, creates
// the schema, loads the generated rows and adds the indexes. Nothing is half-replaced on failure:
// a SQLite file is built beside the target and renamed over it at the end, and a PostgreSQL
// build is one transaction.

#include "DemoDataGenerator.h"
#include "DemoDbOptions.h"

#include <QString>

#include <functional>

class DemoDatabaseBuilder
{
public:
    // Receives progress lines on long builds.
    using ProgressLine = std::function<void(const QString &line)>;

    explicit DemoDatabaseBuilder(DemoDbOptions options);

    // Throws DemoBuildError with a message for the user.
    DemoCounts build(const ProgressLine &progress = {});

    // Where the database goes, for messages; never holds a password.
    QString targetDescription() const;

private:
    DemoCounts buildSqlite(const DemoScale &scale, const ProgressLine &progress);
    DemoCounts buildPostgres(const DemoScale &scale, const ProgressLine &progress);

    DemoDbOptions m_options;
};
