/*
 * Turns a colour constant into a QColor: system colours are read from the application palette at
 * the moment of the call, the rest are unpacked from their bytes.
 */
#include "TColor.h"

#include <QApplication>
#include <QPalette>

QColor resolveColor(TColor color)
{
    const QPalette palette = QApplication::palette();
    switch (color) {
    case clWindow: return palette.color(QPalette::Base);
    case clWindowText: return palette.color(QPalette::Text);
    case clBtnFace: return palette.color(QPalette::Button);
    case clBtnText: return palette.color(QPalette::ButtonText);
    // The desktop's tool-tip base is its info background; it is the pale yellow the VCL uses.
    case clInfoBk: return palette.color(QPalette::ToolTipBase);
    case clInfoText: return palette.color(QPalette::ToolTipText);
    case clGrayText: return palette.color(QPalette::Disabled, QPalette::Text);
    case clHighlight: return palette.color(QPalette::Highlight);
    case clDefault:
    // An invalid QColor tells the caller that no colour is set; TControl::SetColor tests for it.
    case clNone: return {};
    default: break;
    }
    // Red is the lowest byte: clNavy, 0x800000, gives red 0, green 0, blue 128.
    const int bgr = static_cast<int>(color);
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
