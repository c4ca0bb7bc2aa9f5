#pragma once
// Where a report window opens: at the size it asks for, or smaller where the screen's available
// area (without panels and docks) is smaller, with its frame inside that area, centred over the
// window it belongs to. Call it before the window is first shown.
#include "reportui_export.h"

#include <QSize>

class QWidget;

OMV_REPORTUI_EXPORT void placeWithinScreen(QWidget *window, QSize wanted);
