#pragma once
// The packages a package's information table may require, and whether this process has them. Each
// name maps to the host library that stands in for that package here; a name is met when that
// library is loaded in the process (the host's own, or one the package's loading brought in).
#include "PackageInfo.h"
#include "vcl_export.h"

#include <QString>

struct OMV_VCL_EXPORT MissingRequiredPackage
{
    QString name;    // as the table gives it; empty when every required package is there
    QString library; // the host library for it; empty when the host has none for the name
    bool missing() const { return !name.isEmpty(); }
};

// The first package of table's required list that this process lacks, or none. Every name of
// the list must be a string.
OMV_VCL_EXPORT MissingRequiredPackage firstMissingRequiredPackage(const PackageInfoTable &table);
