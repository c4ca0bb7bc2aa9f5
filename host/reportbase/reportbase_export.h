#pragma once
// Export macro of the reportbase library.
#include <QtCore/qglobal.h>

#if defined(OMV_REPORTBASE_LIBRARY)
#define OMV_REPORTBASE_EXPORT Q_DECL_EXPORT
#else
#define OMV_REPORTBASE_EXPORT Q_DECL_IMPORT
#endif
