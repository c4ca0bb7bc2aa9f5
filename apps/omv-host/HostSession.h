#pragma once
// One run of the host: reads the settings file (the environment services, the database and the
// packages),
// shows the main window, opens the --open screen and writes its dump and screenshot, runs the
// event loop unless told to quit, writes the final dump, then closes the screens and unloads the
// packages (Finalize, then the library). Needs the QApplication to exist.
#include "HostOptions.h"

class HostMainForm;
class HostPackages;

class HostSession
{
public:
    // Exit codes of run(): OpenFailed when --open could not open its screen and the run was to
    // quit after it; SettingsFailed for a settings file that is missing, unreadable or wrong;
    // OutputFailed when the dump or the screenshot could not be written. (64: a bad command line,
    // from main.)
    enum ExitCode { Ok = 0, OpenFailed = 1, SettingsFailed = 2, OutputFailed = 3 };

    explicit HostSession(HostOptions options);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    int run();

private:
    bool openAtStart(HostMainForm &main, HostPackages &packages);
    bool writeOutputs(HostMainForm &main, bool withScreenshot);
    void closeScreens(HostMainForm &main);

    HostOptions options_;
};
