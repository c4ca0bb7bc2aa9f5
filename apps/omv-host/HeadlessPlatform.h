#pragma once
// The display the host runs on. selectIfNoDisplay picks Qt's off-screen platform when there is no
// display to show on: no QT_QPA_PLATFORM chosen and neither DISPLAY nor WAYLAND_DISPLAY set.
// StartGuard covers the making of the QApplication: when the display that is set cannot be opened
// (a stale DISPLAY), the host ends with exit code DisplayUnavailable and a message that says what
// is wrong and how to run without a display, in place of Qt's abort.
// provideRuntimeDir names a runtime folder of the user's when XDG_RUNTIME_DIR is unset (cron,
// ssh, containers), so Qt does not warn about it on every start.
class HeadlessPlatform
{
public:
    static constexpr int DisplayUnavailable = 69;

    // True when it chose the off-screen platform. Call before the QApplication is made.
    static bool selectIfNoDisplay();

    // When XDG_RUNTIME_DIR is unset: the folder omv-runtime-<uid> of the temporary folder, made
    // for the user alone (mode 0700) or found so, is named in XDG_RUNTIME_DIR; one that is not
    // the user's own folder, closed to others, is left alone, and so Qt's own fallback and its
    // warning stand. The folder stays, as Qt's own fallback does, so no run leaves one behind
    // of its own. True when it set XDG_RUNTIME_DIR. Call before the QApplication is made.
    static bool provideRuntimeDir();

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
