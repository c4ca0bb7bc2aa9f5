#include "RequiredPackages.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <link.h>

namespace {

// The platform's package names and the host library standing in for each. The runtime library's
// part here (exceptions, dates, code pages) and the database components (connection, database,
// transaction) both live in vcldata.
const struct
{
    const char *package;
    const char16_t *library;
} hostLibraries[] = {
    {"components", u"libcomponents.so"}, {"runtime", u"libvcldata.so"},
    {"reports", u"libreports.so"},       {"querylib", u"libquerylib.so"},
    {"general", u"libgeneral.so"},       {"reportbase", u"libreportbase.so"},
    {"dbcomponents", u"libvcldata.so"},  {"vcl", u"libvcl.so"},
};

QString hostLibraryOf(const char *package)
{
    for (const auto &entry : hostLibraries) {
        if (qstrcmp(entry.package, package) == 0)
            return QString::fromUtf16(entry.library);
    }
    return {};
}

// The file names of the shared objects mapped into the process.
QStringList loadedLibraries()
{
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QStringList *>(data)->append(
                    QFileInfo(QFile::decodeName(info->dlpi_name)).fileName());
            return 0;
        },
        &names);
    return names;
}

bool isLoaded(const QStringList &loaded, const QString &library)
{
    for (const QString &name : loaded) {
        // A versioned file ("libvcl.so.1") is the same library.
        if (name == library || name.startsWith(library + u'.'))
            return true;
    }
    return false;
}

} // namespace

MissingRequiredPackage firstMissingRequiredPackage(const PackageInfoTable &table)
{
    const QStringList loaded = loadedLibraries();
    for (int i = 0; i < table.requiredCount; ++i) {
        const char *package = table.requiredPackages[i];
        const QString library = hostLibraryOf(package);
        if (library.isEmpty() || !isLoaded(loaded, library))
            return {QString::fromUtf8(package), library};
    }
    return {};
}
