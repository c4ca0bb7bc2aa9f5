#pragma once
// What the host's package loader reads from a package through its exported entry
// GetPackageInfoTable: the unit table (each unit's start and end routine, in start order), the
// packages it requires, its flags, and the units it contains in the package's own order with
// their marks (the main unit, the package unit). Packages and loader share this layout.
#include <cstdint>

extern "C" {

using PackageUnitRoutine = void (*)();

struct PackageUnitEntry
{
    const char *name;
    PackageUnitRoutine start; // may be null
    PackageUnitRoutine end;   // may be null
};

enum PackageUnitFlag : std::uint32_t {
    ufMainUnit = 1u << 0,
    ufPackageUnit = 1u << 1,
};

struct PackageContainedUnit
{
    const char *name;
    std::uint32_t flags; // PackageUnitFlag values
};

struct PackageInfoTable
{
    std::int32_t unitCount;
    const PackageUnitEntry *units;
    std::int32_t requiredCount;
    const char *const *requiredPackages;
    std::uint32_t flags; // PackageFlag values
    std::int32_t containsCount;
    const PackageContainedUnit *contains;
};

enum PackageFlag : std::uint32_t {
    pfRunOnly = 1u << 0,
};
}
