#pragma once
// Export macro of the components library.
#include <QtCore/qglobal.h>

#if defined(OMV_COMPONENTS_LIBRARY)
#define OMV_COMPONENTS_EXPORT Q_DECL_EXPORT
#else
#define OMV_COMPONENTS_EXPORT Q_DECL_IMPORT
#endif
