#pragma once
// File names made from a report's title: the default name a save dialog offers and the name of a
// new definition. A title may be long and hold any character; the name must be one the file
// system takes, in one folder, with room left for what is added to it (an extension, "-2", the
// hidden name a run writes into first).
#include "reports_export.h"

#include <QString>

// Bytes a name made from a title may take: well within the file system's 255 (NAME_MAX), so that
// the suffixes added to it still fit.
inline constexpr int reportFileStemMaxBytes = 200;

// The title as one file name, extension not included: '/' becomes '-', control characters blanks,
// blanks at the ends go, and a name longer than maxBytes (in the file system's encoding) is cut
// at the last whole character that fits. "relatorio" for a title that leaves nothing.
OMV_REPORTS_EXPORT QString reportFileStem(const QString &title,
                                          int maxBytes = reportFileStemMaxBytes);
// The same with the extension: "Pedidos por cliente.pdf".
OMV_REPORTS_EXPORT QString reportFileName(const QString &title, const QString &extension);
