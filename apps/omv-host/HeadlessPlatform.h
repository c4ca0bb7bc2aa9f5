#pragma once
// Picks Qt's off-screen platform when there is no display to show on: no QT_QPA_PLATFORM chosen
// and neither DISPLAY nor WAYLAND_DISPLAY set. Call before the QApplication is made.
class HeadlessPlatform
{
public:
    // True when it chose the off-screen platform.
    static bool selectIfNoDisplay();
};
