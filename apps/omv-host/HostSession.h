#pragma once
// One run of the host: reads and checks the settings file (the environment services, the
// database, the packages, no unknown keys), connects to the database once to check it, shows the
// main window, opens the --open screen and writes its dump and screenshot, and runs the event loop
// unless told to quit. Quitting (the "Sair" entry, the window's close button, SIGTERM or SIGINT,
// or --quit-after-open) writes the last dump while the screens still stand, closes each screen
// through its close handler, then unloads the packages (Finalize, then the library). Needs the
// QApplication to exist.
#include "HostOptions.h"
#include "HostSettings.h"

#include <reports/OutputPathRule.h>

class HostMainForm;
class HostPackages;
class TdtmDBGeral;

class HostSession
{
public:
    // Exit codes of run(): OpenFailed when --open could not open its screen and the run was to
    // quit after it; SettingsFailed for a settings file that is missing, unreadable or wrong;
    // OutputFailed when the dump or the screenshot could not be written; DatabaseFailed when the
    // database of the settings cannot be opened; UsageFailed for an output the output rule
    // refuses (as main's exit code for a bad command line).
    enum ExitCode {
        Ok = 0,
        OpenFailed = 1,
        SettingsFailed = 2,
        OutputFailed = 3,
        DatabaseFailed = 4,
        UsageFailed = 64
    };

    explicit HostSession(HostOptions options);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    int run();

private:
    int prepare(TdtmDBGeral &database, QList<PackageEntry> &packages);
    bool openAtStart(HostMainForm &main, HostPackages &packages);
    bool writeDump(HostMainForm &main);
    bool writeScreenshot(HostMainForm &main);
    void closeScreens(HostMainForm &main);

    HostOptions options_;
    OutputPathRule outputRule_; // where the dump and the screenshot may go
    bool dumpFailed_ = false; // told once; not tried again
};
