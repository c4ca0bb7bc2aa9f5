#pragma once
// Qt's own texts (standard buttons, the file, input and print dialogs) in Brazilian Portuguese,
// from the translations Qt ships (Debian's qt6-translations-l10n), so no standard dialog speaks
// English beside the screens.
#include "vcl_export.h"

#include <QString>

namespace QtTranslations {

// Installs them into the running application (once; later calls do nothing). Returns empty, or
// a warning in Portuguese naming the folder when they are not installed (the dialogs then keep
// Qt's English texts).
OMV_VCL_EXPORT QString installPortuguese();

} // namespace QtTranslations
