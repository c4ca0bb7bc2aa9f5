#pragma once
// Export macro of the general library.
#include <QtCore/qglobal.h>

#if defined(OMV_GENERAL_LIBRARY)
#define OMV_GENERAL_EXPORT Q_DECL_EXPORT
#else
#define OMV_GENERAL_EXPORT Q_DECL_IMPORT
#endif
