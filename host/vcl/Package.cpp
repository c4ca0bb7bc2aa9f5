#include "Package.h"

#include "EventBinding.h"
#include "Exceptions.h"

#include <QFileInfo>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

Package::Package(void *handle, QString fileName, Entries entries, const PackageInfoTable *info)
    : handle_(handle), fileName_(std::move(fileName)), entries_(entries), info_(info)
{}

Package::~Package()
{
    // A destructor must not throw: a failing end step goes to the default handler.
    guardedCall([this] { unload(); });
}

void Package::iniProc()
{
    if (!loaded_)
        throw EInvalidOperation(
            u"O pacote '%1' já foi descarregado."_s.arg(QFileInfo(fileName()).fileName()));
    entries_.iniProc();
}

QFunctionPointer Package::resolve(const char *symbol) const
{
    return loaded_ ? reinterpret_cast<QFunctionPointer>(dlsym(handle_, symbol)) : nullptr;
}

void Package::unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    // The system counts the loads of one file: the last release unmaps it.
    struct Release
    {
        void *handle;
        ~Release() { dlclose(handle); }
    } release{handle_};
    entries_.finalize();
}
