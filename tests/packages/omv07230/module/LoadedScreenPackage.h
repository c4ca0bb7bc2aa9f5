#pragma once
// The real screen package as the host has it: loaded through the host's PackageLoader, with the
// module state (Cli_omv07230's exported variables) reached by their exported names, since no test
// links the package.
//
// The file is also held open, once per test program, by a plain load that runs no entry: the
// state's addresses then stay valid across the loader's unloads (so a test can see what an end
// step left), and the package's Qt classes are never unmapped under Qt's registries mid-program.
// The loader's own release of a library is tested on fixture packages.
#include <vcl/PackageLoader.h>

#include <QPointer>
#include <QString>

class TForm;

struct ModuleState
{
    bool &boIdCriado;
    QString &stNrLista;
    QString &stVendedor;
    QString &stCliente;
    QString &stLocalEntrega;
    QPointer<QObject>
        &frmMovPedRef; // a QPointer<TfrmMovPed>; QPointer's layout is the same for any T

    TForm *frmMovPed() const;
};

class LoadedScreenPackage
{
public:
    // Keeps the file mapped for the rest of the program; false (with a failure) when it is not
    // there or will not load.
    static bool pin();
    static ModuleState state();

    // A load through the host's loader (Initialize runs); fails the test on an error.
    static std::unique_ptr<Package> load();
};
