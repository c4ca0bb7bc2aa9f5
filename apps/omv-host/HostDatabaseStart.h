#pragma once
// How a run of the host starts the shared database module, the same for an interactive session
// and a batch run: the [database] settings are read (wrong ones stop the run), their warnings
// are told, and the database is connected once, so that a wrong one is told at the start and not
// at the first lookup. The caller's own checks that need the settings (the output rule is built
// from them) come between configure() and connect(). Each failure is told once, through fail.
#include <general/DatabaseSettings.h>

#include <QString>
#include <functional>

class TdtmDBGeral;

class HostDatabaseStart
{
public:
    using Tell = std::function<void(const QString &)>;

    HostDatabaseStart(TdtmDBGeral &database, Tell fail);

    // Reads the database settings of the settings file into the module; false when they are
    // wrong (their error told).
    bool configure(const QString &settingsFile);
    // What configure() read.
    const DatabaseSettingsResult &settings() const { return settings_; }
    // Tells each warning of the settings (accepted, but to be changed) through warn.
    void tellWarnings(const Tell &warn) const;
    // Connects once; false when the database cannot be opened (the driver's message told).
    bool connect();

private:
    TdtmDBGeral &database_;
    Tell fail_;
    DatabaseSettingsResult settings_;
};
