#pragma once
// Replicate: text repeated count times; the empty text for a count of zero or less.
#include "components_export.h"

#include <QString>

OMV_COMPONENTS_EXPORT QString Replicate(const QString &text, int count);
