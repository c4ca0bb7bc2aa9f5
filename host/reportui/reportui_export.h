#pragma once
// Export macro of the report windows library (host/reportui).
#include <QtCore/qglobal.h>

#if defined(OMV_REPORTUI_LIBRARY)
#define OMV_REPORTUI_EXPORT Q_DECL_EXPORT
#else
#define OMV_REPORTUI_EXPORT Q_DECL_IMPORT
#endif
