#pragma once
// Export macro of the query library.
#include <QtCore/qglobal.h>

#if defined(OMV_QUERYLIB_LIBRARY)
#define OMV_QUERYLIB_EXPORT Q_DECL_EXPORT
#else
#define OMV_QUERYLIB_EXPORT Q_DECL_IMPORT
#endif
