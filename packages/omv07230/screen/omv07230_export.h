#pragma once
// Export macro of the screen package libomv07230.so.
#include <QtCore/qglobal.h>

#if defined(OMV_OMV07230_LIBRARY)
#define OMV07230_EXPORT Q_DECL_EXPORT
#else
#define OMV07230_EXPORT Q_DECL_IMPORT
#endif
