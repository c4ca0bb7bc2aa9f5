// The package unit: the entries through which the host opens the screen and its package loader
// starts and stops the module.
#include "Cli_omv07230.h"

#include "screen/omv07230_export.h"

#include <vcl/PackageInfo.h>

namespace {

// The units in start order, the screen unit last. The runtime's own start-up unit has nothing to
// start here: registering the module with the host is the loader's part.
const PackageUnitEntry unitTable[] = {
    {"ModuleStartup", nullptr, nullptr},
    {"Pkg_omv07230", nullptr, nullptr},
    {"Cli_omv07230", &Cli_omv07230::UnitStart, &Cli_omv07230::UnitEnd},
};

// The host packages the screen needs. The host's loader refuses the package, naming the first one
// missing, unless each is loaded (runtime and dbcomponents are the host's vcldata library).
const char *const requiredPackages[] = {
    "components", "runtime", "reports", "querylib", "general", "reportbase", "dbcomponents", "vcl",
};

// The units the package contains, in the package's own order.
const PackageContainedUnit containedUnits[] = {
    {"Pkg_omv07230", ufMainUnit | ufPackageUnit},
    {"Cli_omv07230", 0},
    {"ModuleStartup", 0},
};

const PackageInfoTable packageInfo = {
    std::int32_t(std::size(unitTable)), unitTable, std::int32_t(std::size(requiredPackages)),
    requiredPackages, pfRunOnly, std::int32_t(std::size(containedUnits)), containedUnits,
};

void runStartSteps()
{
    for (const PackageUnitEntry &unit : unitTable) {
        if (unit.start)
            unit.start();
    }
}

void runEndSteps()
{
    for (auto it = std::rbegin(unitTable); it != std::rend(unitTable); ++it) {
        if (it->end)
            it->end();
    }
}

} // namespace

namespace Pkg_omv07230 {
OMV07230_EXPORT void PackageLoad()
{
    runStartSteps();
}
OMV07230_EXPORT void PackageUnload()
{
    runEndSteps();
}
OMV07230_EXPORT const PackageInfoTable *GetPackageInfoTable()
{
    return &packageInfo;
}
} // namespace Pkg_omv07230

extern "C" {

// Opens the screen. Every exception passes on to the host unchanged.
OMV07230_EXPORT void IniProc()
{
    Cli_omv07230::CriaMovPed();
}

OMV07230_EXPORT void Initialize()
{
    runStartSteps();
}

OMV07230_EXPORT void Finalize()
{
    runEndSteps();
}

OMV07230_EXPORT const PackageInfoTable *GetPackageInfoTable()
{
    return &packageInfo;
}
}
