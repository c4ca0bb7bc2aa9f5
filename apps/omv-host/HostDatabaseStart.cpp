/*
 * Starts the shared database in two stages, configure() and then connect(), each turning a failure
 * into one call of the stored callback and a false return.
 */
#include "HostDatabaseStart.h"

#include <general/TdtmDBGeral.h>
#include <vcl/Exceptions.h>

HostDatabaseStart::HostDatabaseStart(TdtmDBGeral &database, Tell fail)
    : database_(database), fail_(std::move(fail))
{}

bool HostDatabaseStart::configure(const QString &settingsFile)
{
    settings_ = database_.ConfigureFromFile(settingsFile);
    if (!settings_.ok()) {
        fail_(settings_.error.message);
        return false;
    }
    return true;
}

void HostDatabaseStart::tellWarnings(const Tell &warn) const
{
    for (const QString &warning : settings_.warnings)
        warn(warning);
}

bool HostDatabaseStart::connect()
{
    // Only Exception is turned into a message; other exception types pass on to the caller.
    try {
        database_.Connect();
    } catch (const Exception &error) {
        fail_(error.Message());
        return false;
    }
    return true;
}
