/*
 * Splits a Qt key event into two independent parts: virtualKeyCode gives the key itself,
 * shiftState the modifiers held with it.
 */
#include "KeyCodes.h"

#include <QKeyEvent>

quint16 virtualKeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt reports a letter key by its upper-case code whatever Shift does: a and A both give 65.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<quint16>(key); // the VCL uses the same codes for digits and letters
    // Relies on consecutive codes on both sides: F5 gives vk::F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<quint16>(vk::F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; the direction then shows only in shiftState.
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::PageUp;
    case Qt::Key_PageDown: return vk::PageDown;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    // 0 stands for a key without a mapping, such as punctuation.
    default: return 0;
    }
}

TShiftState shiftState(const QKeyEvent *event)
{
    TShiftState state = 0;
    const auto mods = event->modifiers();
    if (mods & Qt::ShiftModifier)
        state |= int(TShiftFlag::Shift);
    if (mods & Qt::AltModifier)
        state |= int(TShiftFlag::Alt);
    if (mods & Qt::ControlModifier)
        state |= int(TShiftFlag::Ctrl);
    // Other modifiers, such as Meta or the keypad flag, leave no trace here.
    return state;
}
