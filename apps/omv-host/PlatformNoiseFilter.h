#pragma once
// Keeps one platform message off the terminal: the off-screen platform's "This plugin does not
// support propagateSizeHints()", printed whenever a window with a size limit is shown and of no
// use to anyone running the host. Every other message goes on to the handler that was installed
// before, unchanged.
#include <QString>

class PlatformNoiseFilter
{
public:
    // Installs the filter in front of the current message handler. Once per process, before the
    // QApplication is made.
    static void install();

    // True for the messages the filter drops.
    static bool isNoise(const QString &message);
};
