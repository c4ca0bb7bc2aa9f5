#pragma once
// The small VCL types the screens are written in: event signatures, enumerations, cursors.
#include <QObject>
#include <QChar>
#include <functional>

using TObject = QObject;

using TNotifyEvent = std::function<void(TObject *sender)>;
// The handler may replace the character; the null character makes the control ignore the key.
using TKeyPressEvent = std::function<void(TObject *sender, QChar &key)>;

enum class TShiftFlag { Shift = 1, Alt = 2, Ctrl = 4 };
using TShiftState = int; // bitwise or of TShiftFlag values
using TKeyEvent = std::function<void(TObject *sender, quint16 &key, TShiftState shift)>;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject *sender, TCloseAction &action)>;

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

// Virtual key codes the screens compare with (Windows values).
namespace vk {
constexpr quint16 Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                  Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
                  Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112, F9 = 120, F12 = 123;
}
