#pragma once
// Export macro of the reports library.
#include <QtCore/qglobal.h>

#if defined(OMV_REPORTS_LIBRARY)
#define OMV_REPORTS_EXPORT Q_DECL_EXPORT
#else
#define OMV_REPORTS_EXPORT Q_DECL_IMPORT
#endif
