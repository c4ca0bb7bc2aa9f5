#pragma once
// The display the host runs on. selectIfNoDisplay picks Qt's off-screen platform when there is no
// display to show on: no QT_QPA_PLATFORM chosen and neither DISPLAY nor WAYLAND_DISPLAY set.
// StartGuard covers the making of the QApplication: when the display that is set cannot be opened
// (a stale DISPLAY), the host ends with exit code DisplayUnavailable and a message that says what
// is wrong and how to run without a display, in place of Qt's abort.
// privateRuntimeDir gives the session a runtime folder of its own when XDG_RUNTIME_DIR is unset
// (cron, ssh, containers), so Qt does not warn about it on every start.
#include <QTemporaryDir>
#include <memory>

class HeadlessPlatform
{
public:
    static constexpr int DisplayUnavailable = 69;

    // True when it chose the off-screen platform. Call before the QApplication is made.
    static bool selectIfNoDisplay();

    // When XDG_RUNTIME_DIR is unset: a new folder only the user may enter, named in
    // XDG_RUNTIME_DIR and removed when the result is destroyed. Otherwise (or when none can be
    // made, leaving Qt's own fallback) null. Call before the QApplication is made.
    static std::unique_ptr<QTemporaryDir> privateRuntimeDir();

    // Alive while the QApplication is being made; one at a time.
    class StartGuard
    {
    public:
        explicit StartGuard(const char *programName);
        ~StartGuard();
        StartGuard(const StartGuard &) = delete;
        StartGuard &operator=(const StartGuard &) = delete;
    };
};
