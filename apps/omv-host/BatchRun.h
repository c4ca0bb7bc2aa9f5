#pragma once
// The batch mode of omv-host: opens a report screen off-screen, sets its controls as a user would,
// chooses a report by title and presses save-as; the gate, the validators and the parameter
// binding run unchanged. Cron-able: no display needed.
//
//   omv-host --config FILE --open OMV07230 [--options NAME] [--set CONTROL=VALUE]...
//            [--pick BUTTON=KEY,KEY...] --report TITLE --save-as FILE [--format pdf|xlsx|csv|html]
//
// --options: the saved options set of that name, restored by the load button (the screen reads
// its own lines, such as its lists). --set: a radio button takes "true"; an edit, mask edit or
// date edit takes its text, typed into the control and then left, so its key, change and exit
// handlers run. --pick: the search button's own click, its list picker marking exactly those
// keys (looked up as a paste is) and confirming; a key not found stops the run. In that order:
// the options, every --set, every --pick. The format defaults to the extension of --save-as.
// Exit codes: 0 written (the rows and pages are printed), 2 a bad command line (an unknown
// control, button, key, options set, report or format), 3 the screen refused the filters (its
// message is printed), 1 anything else (settings, package, database, server, a damaged options
// file, an output the output rule refuses, writing), 130 and 143 cancelled by SIGINT and SIGTERM
// (no file is left).
#include "BatchCommandLine.h"

class BatchRun
{
public:
    enum ExitCode { Ok = 0, Failed = 1, BadCommandLine = 2, Refused = 3 };

    // Runs it (HostCommandLine::parse gives the command line); needs the QApplication.
    static int run(const BatchCommandLine &commandLine);
};
