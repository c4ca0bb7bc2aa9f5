#include "PackageLoader.h"

#include "Exceptions.h"
#include "RequiredPackages.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

using Code = PackageLoadError::Code;

PackageLoadResult failure(Code code, const QString &file, const QString &message,
                          const QString &entry = {}, const QString &package = {})
{
    PackageLoadResult result;
    result.error = {code, file, entry, package, message};
    return result;
}

bool namesAreStrings(const PackageInfoTable &table)
{
    for (int i = 0; i < table.requiredCount; ++i) {
        if (!table.requiredPackages[i])
            return false;
    }
    return true;
}

bool isSharedObject(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true; // unreadable: let the system loader say why
    constexpr char elfMagic[] = {'\x7f', 'E', 'L', 'F'};
    return f.read(4) == QByteArrayView(elfMagic, sizeof elfMagic);
}

// What an exception from a package's start step says, as a copy of its own: the text may live in
// the package's read-only data, which goes away with the library.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return QString(e.Message().constData(), e.Message().size());
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"erro desconhecido"_s;
    }
}

} // namespace

PackageLoadResult PackageLoader::load(const QString &path)
{
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    if (!info.exists())
        return failure(Code::NotFound, file, u"Pacote '%1' não encontrado."_s.arg(file));
    if (!info.isFile() || !isSharedObject(file))
        return failure(
            Code::NotALibrary, file,
            u"O arquivo '%1' não é um pacote: não é uma biblioteca compartilhada."_s.arg(file));

    // Each load opens the file through the system loader itself, which counts the loads of one
    // file and unmaps it at the last release. (QLibrary shares one handle between all its objects
    // of a file and unmaps it at the first unload, which would pull the code from under the other
    // handles.) RTLD_LOCAL keeps the package's symbols to itself: two packages never see each
    // other's names, and the host libraries they share come in through their own dependencies.
    // RTLD_NOW resolves every symbol at load, so a package built against another host fails here,
    // naming the missing symbol, instead of at its first call.
    const QByteArray encoded = QFile::encodeName(file);
    void *handle = dlopen(encoded.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *cause = dlerror();
        return failure(Code::LoadFailed, file,
                       u"Não foi possível carregar o pacote '%1': %2"_s.arg(
                           file, cause ? QString::fromLocal8Bit(cause) : u"erro desconhecido"_s));
    }
    const auto release = [handle] { dlclose(handle); };

    Package::Entries entries;
    const auto resolve = [handle](const char *name) {
        return reinterpret_cast<QFunctionPointer>(dlsym(handle, name));
    };
    struct Wanted
    {
        const char *name;
        QFunctionPointer address;
    };
    const Wanted wanted[] = {
        {InitializeEntry, resolve(InitializeEntry)},
        {FinalizeEntry, resolve(FinalizeEntry)},
        {PackageInfoEntry, resolve(PackageInfoEntry)},
        {IniProcEntry, resolve(IniProcEntry)},
    };
    for (const Wanted &entry : wanted) {
        if (!entry.address) {
            release();
            const QString name = QString::fromLatin1(entry.name);
            return failure(Code::MissingEntry, file,
                           u"O pacote '%1' não exporta a entrada '%2'."_s.arg(file, name), name);
        }
    }
    entries.initialize = reinterpret_cast<Package::Entry>(wanted[0].address);
    entries.finalize = reinterpret_cast<Package::Entry>(wanted[1].address);
    entries.packageInfoTable = reinterpret_cast<Package::InfoEntry>(wanted[2].address);
    entries.iniProc = reinterpret_cast<Package::Entry>(wanted[3].address);

    const PackageInfoTable *table = entries.packageInfoTable();
    if (!table || table->unitCount < 0 || (table->unitCount > 0 && !table->units) ||
        table->requiredCount < 0 || (table->requiredCount > 0 && !table->requiredPackages) ||
        table->containsCount < 0 || (table->containsCount > 0 && !table->contains) ||
        !namesAreStrings(*table)) {
        release();
        return failure(Code::InvalidPackageInfo, file,
                       u"O pacote '%1' não tem uma tabela de unidades válida."_s.arg(file));
    }

    // The package's own dependencies are loaded by now; a package it requires without linking
    // to must already be in the host. Nothing of the package has started.
    if (const MissingRequiredPackage missing = firstMissingRequiredPackage(*table);
        missing.missing()) {
        release();
        const QString message =
            missing.library.isEmpty()
                ? u"O pacote '%1' requer o pacote '%2', que este host não oferece."_s.arg(
                      file, missing.name)
                : u"O pacote '%1' requer o pacote '%2' (%3), que o host não carregou."_s.arg(
                      file, missing.name, missing.library);
        return failure(Code::MissingPackage, file, message, {}, missing.name);
    }

    try {
        entries.initialize();
    } catch (...) {
        const QString cause = describe(std::current_exception());
        release();
        return failure(Code::StartFailed, file,
                       u"O pacote '%1' falhou ao iniciar: %2"_s.arg(file, cause));
    }

    PackageLoadResult result;
    result.package.reset(new Package(handle, file, entries, table));
    return result;
}
