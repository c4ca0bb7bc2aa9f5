#pragma once
// Export macro of the vcl library.
#include <QtCore/qglobal.h>

#if defined(OMV_VCL_LIBRARY)
#define OMV_VCL_EXPORT Q_DECL_EXPORT
#else
#define OMV_VCL_EXPORT Q_DECL_IMPORT
#endif
