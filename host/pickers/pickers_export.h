#pragma once
// Export macro of the picker library (host/pickers).
#include <QtCore/qglobal.h>

#if defined(OMV_PICKERS_LIBRARY)
#define OMV_PICKERS_EXPORT Q_DECL_EXPORT
#else
#define OMV_PICKERS_EXPORT Q_DECL_IMPORT
#endif
