#pragma once
// A list of codes as users paste it into a list picker: one per line, or separated by commas,
// semicolons, tabs or blanks. The codes in their order, each once; empty entries dropped.
#include "pickers_export.h"

#include <QStringList>

OMV_PICKERS_EXPORT QStringList pastedCodes(const QString &text);
