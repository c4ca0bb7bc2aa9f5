// The package loader against real built fixture packages: a whole one, and ones that lack an
// entry, raise in their start step, give no unit table or require a package the host lacks; a
// missing file, a text file, a folder and a truncated library.
#include <vcl/Exceptions.h>
#include <vcl/PackageLoader.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// For example, fixture_whole becomes libfixture_whole.so inside OMV_FIXTURE_DIR, which the build
// defines.
QString fixture(const char *name)
{
    return QDir(QString::fromUtf8(OMV_FIXTURE_DIR))
        .absoluteFilePath(u"lib%1.so"_s.arg(QString::fromLatin1(name)));
}

// The fixture's exported state, read through a package handle or a plain QLibrary.
template <class T, class Library> T &symbol(Library &library, const char *name)
{
    // A missing symbol fails the test without stopping it, so the reference still needs an object
    // to bind to; the static dummy below serves for that.
    auto address = library.resolve(name);
    EXPECT_NE(address, nullptr) << name;
    static T none{};
    return address ? *reinterpret_cast<T *>(address) : none;
}

// The members refer to variables inside the library, so they may be used only while it is mapped.
// A test that reads them after an unload has to hold the file by a second handle or a plain
// QLibrary.
struct FixtureState
{
    int &counter;
    int &startBodies;
    int &endBodies;
    int &iniProcCalls;
    bool &iniProcRaises;
    template <class Library>
    explicit FixtureState(Library &l)
        : counter(symbol<int>(l, "fixtureCounter")),
          startBodies(symbol<int>(l, "fixtureStartBodies")),
          endBodies(symbol<int>(l, "fixtureEndBodies")),
          iniProcCalls(symbol<int>(l, "fixtureIniProcCalls")),
          iniProcRaises(symbol<bool>(l, "fixtureIniProcRaises"))
    {}
};

// Returns null after reporting a failed load, so each caller asserts on the pointer before using
// it.
std::unique_ptr<Package> loadOrFail(const QString &path)
{
    PackageLoadResult result = PackageLoader::load(path);
    EXPECT_TRUE(result.ok()) << result.error.message.toStdString();
    return std::move(result.package);
}

} // namespace

// Follows one handle through its whole life without a pin, so the state is read only before the
// unload.
TEST(PackageLoader, LoadsStartsOpensAndUnloadsAWholePackage)
{
    std::unique_ptr<Package> package = loadOrFail(fixture("fixture_whole"));
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->isLoaded());
    EXPECT_EQ(package->fileName(), fixture("fixture_whole"));
    FixtureState state(*package);
    // Each start lowers the counter by one and each end raises it, so one load gives -1.
    EXPECT_EQ(state.counter, -1);
    EXPECT_EQ(state.startBodies, 1);
    EXPECT_EQ(state.endBodies, 0);

    const PackageInfoTable &info = package->packageInfo();
    // An assertion rather than an expectation, because index 2 is read next.
    ASSERT_EQ(info.unitCount, 3);
    EXPECT_STREQ(info.units[2].name, "Cli_fixture");
    EXPECT_NE(info.units[2].start, nullptr);
    EXPECT_EQ(info.requiredCount, 1);
    EXPECT_TRUE(info.flags & pfRunOnly);

    package->iniProc();
    package->iniProc();
    // Both calls reach the package's entry; the loader does not filter repeated ones.
    EXPECT_EQ(state.iniProcCalls, 2);

    // An exception from the package reaches the caller unchanged.
    state.iniProcRaises = true;
    try {
        package->iniProc();
        ADD_FAILURE() << "IniProc should have raised";
    } catch (const EDatabaseError &e) {
        // Catching by the exact type shows that the exception keeps its class and its message on
        // the way out of the library.
        EXPECT_EQ(e.Message(), u"tabela ausente"_s);
    }
    // Reset so that the exception expected after the unload comes from the handle, not from the
    // fixture. This is the last use of state, since the unload may unmap its variables.
    state.iniProcRaises = false;

    package->unload();
    EXPECT_FALSE(package->isLoaded());
    // The handle object outlives its library: after the unload, lookups give null and IniProc
    // raises instead of calling into unmapped code.
    EXPECT_EQ(package->resolve("fixtureCounter"), nullptr);
    EXPECT_THROW(package->iniProc(), EInvalidOperation);
    package->unload(); // a second unload does nothing
}

// The counter goes 0, -1, -2 over two loads and back through -1 to 0 over two unloads. The start
// body runs when leaving 0 and the end body when returning to it.
TEST(PackageLoader, SeveralLoadersRunTheStartAndEndBodiesByTheCounter)
{
    // A plain load of the file keeps it mapped throughout, so its state can be read between the
    // handles' loads and unloads; it runs no entry.
    QLibrary pin(fixture("fixture_whole"));
    ASSERT_TRUE(pin.load()) << pin.errorString().toStdString();
    FixtureState state(pin);
    // The body counts are checked as differences from these values, so they need not begin at 0.
    const int startsBefore = state.startBodies;
    const int endsBefore = state.endBodies;
    ASSERT_EQ(state.counter, 0);

    std::unique_ptr<Package> first = loadOrFail(fixture("fixture_whole"));
    std::unique_ptr<Package> second = loadOrFail(fixture("fixture_whole"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(state.counter, -2);
    EXPECT_EQ(state.startBodies, startsBefore + 1) << "only the first start runs the body";

    first.reset(); // the destructor unloads, running Finalize
    EXPECT_EQ(state.counter, -1);
    EXPECT_EQ(state.endBodies, endsBefore) << "the end body waits for the counter to reach 0";
    second->iniProc(); // the other handle still works
    // The counter of calls is shared by both handles; only the second one has called IniProc.
    EXPECT_EQ(state.iniProcCalls, 1);

    second->unload();
    EXPECT_EQ(state.counter, 0);
    EXPECT_EQ(state.endBodies, endsBefore + 1);

    std::unique_ptr<Package> again = loadOrFail(fixture("fixture_whole"));
    EXPECT_EQ(state.startBodies, startsBefore + 2) << "a start from 0 runs the body again";
    again.reset();
    // Destroying a QLibrary does not unload it, so the pin is released explicitly. A mapping left
    // behind would keep the old values alive for the next test, which expects fresh ones.
    pin.unload();
}

// Deliberately unpinned. The value 7 marks the current mapping: it has to survive the first unload
// and be gone after the second, when a new load starts from the library's initial data.
TEST(PackageLoader, TheLastHandleToGoReleasesTheLibrary)
{
    std::unique_ptr<Package> first = loadOrFail(fixture("fixture_whole"));
    std::unique_ptr<Package> second = loadOrFail(fixture("fixture_whole"));
    ASSERT_TRUE(first && second);
    // The state is resolved again through the second handle at each use, so no reference is kept
    // past an unload.
    FixtureState(*second).iniProcCalls = 7;
    first->unload();
    EXPECT_EQ(FixtureState(*second).iniProcCalls, 7) << "released while another handle holds it";
    second->unload();

    std::unique_ptr<Package> fresh = loadOrFail(fixture("fixture_whole"));
    ASSERT_TRUE(fresh);
    FixtureState state(*fresh);
    EXPECT_EQ(state.iniProcCalls, 0) << "still mapped after the last handle was unloaded";
    // One start and no end, although the earlier mapping had run both bodies, confirms that the
    // data was initialised again.
    EXPECT_EQ(state.startBodies, 1);
    EXPECT_EQ(state.endBodies, 0);
}

// The counter and the start count both stay at 0, which shows that the requirements are checked
// before Initialize is called.
TEST(PackageLoader, APackageRequiringWhatTheHostLacksIsRefusedBeforeItStarts)
{
    // Pinned, so that its state outlives the refused load.
    QLibrary pin(fixture("fixture_requires_absent"));
    ASSERT_TRUE(pin.load()) << pin.errorString().toStdString();
    FixtureState state(pin);
    const PackageLoadResult refused = PackageLoader::load(fixture("fixture_requires_absent"));
    EXPECT_EQ(refused.error.code, PackageLoadError::Code::MissingPackage);
    EXPECT_EQ(state.counter, 0);
    EXPECT_EQ(state.startBodies, 0) << "its start step did not run";
    pin.unload();
}

// One way for a load to fail, with the error expected from it. The entry and package fields stay
// empty for causes that do not concern them.
struct LoadErrorCase
{
    const char *name;
    // A function, because the path may depend on the temporary folder, which exists only once the
    // test runs. The cases based on built fixtures ignore the argument.
    std::function<QString(const QTemporaryDir &)> file;
    PackageLoadError::Code code;
    const char *entry;        // for MissingEntry
    const char *causeInText;  // part of the message beside the file name
    const char *package = ""; // for MissingPackage
};

void PrintTo(const LoadErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class PackageLoadErrors : public ::testing::TestWithParam<LoadErrorCase>
{
};

// Every field of the error is compared, including the ones expected to be empty, so a cause
// reported under the wrong field fails as well.
TEST_P(PackageLoadErrors, NameTheFileAndTheCause)
{
    const LoadErrorCase &c = GetParam();
    // Removed with its contents at the end of the test, so the files written for a case do not
    // outlast it.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = c.file(dir);
    const PackageLoadResult result = PackageLoader::load(file);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.package, nullptr);
    EXPECT_EQ(result.error.code, c.code);
    EXPECT_EQ(result.error.file, QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(result.error.entry, QString::fromLatin1(c.entry));
    EXPECT_EQ(result.error.package, QString::fromLatin1(c.package));
    EXPECT_TRUE(result.error.message.contains(QFileInfo(file).absoluteFilePath()))
        << result.error.message.toStdString();
    EXPECT_TRUE(result.error.message.contains(QString::fromUtf8(c.causeInText)))
        << result.error.message.toStdString();
}

namespace {
// The file is closed when f goes out of scope, so the content is on disk before the caller passes
// the path to the loader. A short write counts as a failure too.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << name.toStdString();
    return f.fileName();
}

// Gives an empty array if the file cannot be opened, and fewer bytes if the file is shorter than
// asked.
QByteArray head(const QString &file, int bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

using Code = PackageLoadError::Code;
} // namespace

// The causes run from a path with no file, through files that are not loadable libraries, to
// libraries that load but lack an entry, a unit table, a working start step or a required package.
INSTANTIATE_TEST_SUITE_P(
    Loader, PackageLoadErrors,
    ::testing::Values(
        LoadErrorCase{"MissingFile",
                      [](const QTemporaryDir &d) { return d.filePath(u"libnada.so"_s); },
                      Code::NotFound, "", "não encontrado"},
        LoadErrorCase{"TextFile",
                      [](const QTemporaryDir &d) {
                          // The name ends in .so but the content is plain text, so the refusal has
                          // to come from the content.
                          return write(d, u"libtexto.so"_s, "isto não é uma biblioteca\n");
                      },
                      Code::NotALibrary, "", "não é uma biblioteca"},
        LoadErrorCase{"Folder", [](const QTemporaryDir &d) { return d.path(); }, Code::NotALibrary,
                      "", "não é uma biblioteca"},
        LoadErrorCase{"TruncatedLibrary",
                      [](const QTemporaryDir &d) {
                          // The first 200 bytes keep the ELF header, so the file still looks like
                          // a library but cannot be mapped. That is why this case expects
                          // LoadFailed where the text file expects NotALibrary.
                          return write(d, u"libcortada.so"_s, head(fixture("fixture_whole"), 200));
                      },
                      Code::LoadFailed, "", "Não foi possível carregar"},
        LoadErrorCase{"NoInitialize",
                      [](const QTemporaryDir &) { return fixture("fixture_no_initialize"); },
                      Code::MissingEntry, "Initialize", "'Initialize'"},
        LoadErrorCase{"NoFinalize",
                      [](const QTemporaryDir &) { return fixture("fixture_no_finalize"); },
                      Code::MissingEntry, "Finalize", "'Finalize'"},
        LoadErrorCase{
            "NoGetPackageInfoTable",
            [](const QTemporaryDir &) { return fixture("fixture_no_getpackageinfotable"); },
            Code::MissingEntry, "GetPackageInfoTable", "'GetPackageInfoTable'"},
        LoadErrorCase{"NoIniProc",
                      [](const QTemporaryDir &) { return fixture("fixture_no_iniproc"); },
                      Code::MissingEntry, "IniProc", "'IniProc'"},
        LoadErrorCase{"NullPackageInfo",
                      [](const QTemporaryDir &) { return fixture("fixture_null_package_info"); },
                      Code::InvalidPackageInfo, "", "tabela de unidades"},
        LoadErrorCase{"StartStepRaises",
                      [](const QTemporaryDir &) { return fixture("fixture_start_raises"); },
                      Code::StartFailed, "", "início recusado"},
        LoadErrorCase{"RequiresAPackageNotLoaded",
                      [](const QTemporaryDir &) { return fixture("fixture_requires_absent"); },
                      Code::MissingPackage, "",
                      "requer o pacote 'reports' (libreports.so), que o host não carregou",
                      "reports"},
        LoadErrorCase{"RequiresAPackageTheHostHasNot",
                      [](const QTemporaryDir &) { return fixture("fixture_requires_unknown"); },
                      Code::MissingPackage, "",
                      "requer o pacote 'pacote_inexistente', que este host não oferece",
                      "pacote_inexistente"}),
    [](const ::testing::TestParamInfo<LoadErrorCase> &info) {
        return std::string(info.param.name);
    });
