// The real libomv07230.so loaded through the host's package loader: the single screen, its
// reopening after a close, a creation that fails, and the module's start and end steps with one
// loader and with several.
#include "PackageFixture.h"

#include <components/EnvironmentServices.h>
#include <vcl/Exceptions.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The struct is const but its members are references, so these assignments write straight into the
// package's variables.
void setSelections(const ModuleState &s)
{
    s.stCliente = u",C1,C2,"_s;
    s.stVendedor = u",V7,"_s;
    s.stLocalEntrega = u",3,"_s;
    s.stNrLista = u"12"_s;
}

// Counts MDI children by class name, because the tests do not link the package and cannot name its
// class as a type. A subwindow without a widget counts as 0.
int screensOpen(const TMainForm &main)
{
    int count = 0;
    for (QMdiSubWindow *window : main.mdiArea()->subWindowList())
        count += window->widget() && window->widget()->inherits("TfrmMovPed");
    return count;
}

} // namespace

using PackageTest = PackageFixture;

TEST_F(PackageTest, AfterLoadTheFlagIsFalseAndTheStringsAreEmpty)
{
    // Taken once and used across the unload and reload below. That works because the pinned file
    // keeps the variables at the same addresses.
    const ModuleState s = state();
    EXPECT_FALSE(s.boIdCriado);
    EXPECT_TRUE(s.stCliente.isEmpty());
    EXPECT_TRUE(s.stVendedor.isEmpty());
    EXPECT_TRUE(s.stLocalEntrega.isEmpty());
    EXPECT_TRUE(s.stNrLista.isEmpty());

    // Left dirty by an earlier life of the module: the end step and the next start clean it.
    s.boIdCriado = true;
    setSelections(s);
    package->unload();
    package = LoadedScreenPackage::load();
    ASSERT_NE(package, nullptr);
    EXPECT_FALSE(s.boIdCriado);
    EXPECT_TRUE(s.stCliente.isEmpty());
    EXPECT_TRUE(s.stVendedor.isEmpty());
    EXPECT_TRUE(s.stLocalEntrega.isEmpty());
    EXPECT_TRUE(s.stNrLista.isEmpty());

    // Read from the handle of the second load; the first handle was replaced above.
    const PackageInfoTable &info = package->packageInfo();
    const PackageUnitEntry *screenUnit = nullptr;
    for (int i = 0; i < info.unitCount; ++i) {
        if (std::strcmp(info.units[i].name, "Cli_omv07230") == 0)
            screenUnit = &info.units[i];
    }
    ASSERT_NE(screenUnit, nullptr) << "the unit table lists the screen unit";
    EXPECT_TRUE(screenUnit->start && screenUnit->end);
    // The index is valid because the assertion on screenUnit already proved that the table has at
    // least one entry.
    EXPECT_STREQ(info.units[info.unitCount - 1].name, "Cli_omv07230") << "started last";
    EXPECT_EQ(info.requiredCount, 8);
    EXPECT_TRUE(info.flags & pfRunOnly);
}

// Names are copied into strings so that they compare by content, not by pointer. Comparing whole
// vectors checks the order, the flags and the number of entries at once.
TEST_F(PackageTest, ContainsThePackageUnitTheScreenUnitAndTheStartUpUnitInOrder)
{
    const PackageInfoTable &info = package->packageInfo();
    std::vector<std::pair<std::string, unsigned>> contains;
    for (int i = 0; i < info.containsCount; ++i)
        contains.emplace_back(info.contains[i].name, info.contains[i].flags);
    const std::vector<std::pair<std::string, unsigned>> expected{
        {"Pkg_omv07230", ufMainUnit | ufPackageUnit}, {"Cli_omv07230", 0}, {"ModuleStartup", 0}};
    EXPECT_EQ(contains, expected);
}

// The first screen is changed in ways that a second creation would undo, then IniProc runs again.
// The same pointer, a count of one and the kept entries together show that the first screen was
// reused.
TEST_F(PackageTest, TwoIniProcCallsGiveOneScreenAndOneCreateHandlerRun)
{
    openScreen();
    TForm *first = screen();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(state().boIdCriado);
    EXPECT_EQ(Screen().Cursor(), crDefault);
    // What the user entered; a second create handler would put the environment's branch back
    // and clear the date.
    control<TEdit>("edtCdFilial")->SetText(u"0002"_s);
    control<TMaskEdit>("depDe")->SetText(u"05/01/2024"_s);
    // Minimized on purpose, so that the return to wsNormal below has to come from the second
    // IniProc call.
    first->SetWindowState(wsMinimized);

    openScreen();
    EXPECT_EQ(screen(), first);
    // The pointer check alone would miss an extra screen that the module does not refer to.
    EXPECT_EQ(screensOpen(*main), 1);
    EXPECT_EQ(first->WindowState(), wsNormal) << "the second call restores the screen";
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), first->mdiSubWindow());
    EXPECT_EQ(control<TEdit>("edtCdFilial")->Text(), u"0002"_s);
    EXPECT_EQ(control<TMaskEdit>("depDe")->Text(), u"05/01/2024"_s);
    EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();
}

// The typed branch belongs to the screen and goes with it: 0002 is entered, and the new screen
// shows 0001 from the environment. The selections are module variables, so they outlast the
// screen.
TEST_F(PackageTest, AfterCloseIniProcCreatesANewScreenAndTheSelectionsStay)
{
    openScreen();
    control<TEdit>("edtCdFilial")->SetText(u"0002"_s);
    setSelections(state());
    closeScreen();
    EXPECT_FALSE(state().boIdCriado);
    EXPECT_EQ(screen(), nullptr) << "the module's reference does not dangle";

    openScreen();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(state().boIdCriado);
    EXPECT_EQ(screensOpen(*main), 1);
    EXPECT_EQ(control<TEdit>("edtCdFilial")->Text(), u"0001"_s) << "the create handler ran again";
    EXPECT_EQ(state().stCliente, u",C1,C2,"_s);
    EXPECT_EQ(state().stVendedor, u",V7,"_s);
    EXPECT_EQ(state().stLocalEntrega, u",3,"_s);
}

// The enumerator Environment has the same name as the environment class, so the cases are written
// with the struct's prefix.
struct FailedCreationCase
{
    const char *name;
    enum Missing { DatabaseModule, Environment } missing;
};

void PrintTo(const FailedCreationCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case removes one thing the creation depends on, after the package has loaded normally, so
// the failure comes from IniProc and not from the load.
class FailedCreation : public PackageFixture,
                       public ::testing::WithParamInterface<FailedCreationCase>
{
protected:
    // Takes away (or gives back) what the creation needs.
    void breakHost(bool broken)
    {
        switch (GetParam().missing) {
        case FailedCreationCase::DatabaseModule:
            // Only the shared pointer is cleared. The fixture still owns the database module, so
            // the same configured object can be put back.
            TdtmDBGeral::setInstance(broken ? nullptr : database.get());
            break;
        case FailedCreationCase::Environment:
            // Clearing drops the values in memory, while the settings file stays on disk and is
            // loaded again for the repair.
            if (broken)
                Environment::current().clear();
            else
                ASSERT_TRUE(Environment::load(settings->path()).ok());
            break;
        }
    }
};

// A failed creation must leave nothing behind that blocks the next one: no flag, no reference, no
// MDI child and no changed cursor. The second half repairs the host and opens the screen through
// the same handle.
TEST_P(FailedCreation, PassesTheExceptionOnAndTheNextIniProcTriesAgain)
{
    breakHost(true);
    try {
        package->iniProc();
        ADD_FAILURE() << "IniProc should have raised";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // Deferred deletes normally wait for an event loop, so they are delivered here before the
    // screens are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(state().boIdCriado);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(screensOpen(*main), 0) << "the half-made screen is gone";
    // The cursor has to be restored on the exception path too, not just after a successful
    // creation.
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_TRUE(messages.messages.empty()) << "the module shows nothing of its own";

    breakHost(false);
    openScreen();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(state().boIdCriado);
    EXPECT_EQ(screensOpen(*main), 1);
}

INSTANTIATE_TEST_SUITE_P(Package, FailedCreation,
                         ::testing::Values(
                             // the constructor asks for the shared database module
                             FailedCreationCase{"NoDatabaseModule",
                                                FailedCreationCase::DatabaseModule},
                             // the create handler asks the environment services for the branch
                             FailedCreationCase{"NoEnvironment", FailedCreationCase::Environment}),
                         [](const ::testing::TestParamInfo<FailedCreationCase> &info) {
                             return std::string(info.param.name);
                         });

// Unloads while a screen is open. The end step clears the selections but leaves the screen, the
// module's reference and the flag as they were; TearDown closes the screen afterwards.
TEST_F(PackageTest, UnloadEmptiesTheFourStringsAndLeavesAnOpenScreenAlone)
{
    openScreen();
    // A QPointer turns null if the screen is destroyed, so the check after the unload never
    // touches a dead object.
    QPointer<TForm> open = screen();
    setSelections(state());
    package->unload(); // the pinned mapping keeps the screen's code in place
    EXPECT_TRUE(state().stCliente.isEmpty());
    EXPECT_TRUE(state().stVendedor.isEmpty());
    EXPECT_TRUE(state().stLocalEntrega.isEmpty());
    EXPECT_TRUE(state().stNrLista.isEmpty());
    ASSERT_FALSE(open.isNull()) << "the end step neither closes nor frees the screen";
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(screen(), open.data());
    EXPECT_TRUE(state().boIdCriado);
}

// SetUp has already made the first load, so the one below is the second. The selections act as a
// marker: they are set after the first start, and a repeated start body or an early end body would
// show by emptying them.
TEST_F(PackageTest, SeveralLoadersStartOnTheFirstLoadAndEndOnTheLastUnload)
{
    setSelections(state());
    std::unique_ptr<Package> second = LoadedScreenPackage::load();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(state().stCliente, u",C1,C2,"_s) << "a second start runs no start body";

    openScreen();
    EXPECT_TRUE(state().boIdCriado);
    // The screen was opened through the first handle. Both handles reach the same mapped module,
    // so this call finds the existing screen.
    second->iniProc(); // either handle opens the one screen
    EXPECT_EQ(screensOpen(*main), 1);

    package->unload();
    EXPECT_EQ(state().stCliente, u",C1,C2,"_s) << "the first unload runs no end body";
    EXPECT_EQ(state().stLocalEntrega, u",3,"_s);
    // Two loads are now matched by two unloads, so this one runs the end body.
    second->unload();
    EXPECT_TRUE(state().stCliente.isEmpty()) << "the unload that brings the counter to 0 ends";
    EXPECT_TRUE(state().stLocalEntrega.isEmpty());
    EXPECT_TRUE(state().stNrLista.isEmpty());

    package = LoadedScreenPackage::load();
    ASSERT_NE(package, nullptr);
    // The flag was true from the screen opened above, and the end step does not reset it, so false
    // here comes from the start body.
    EXPECT_FALSE(state().boIdCriado) << "a start from 0 runs the start body again";
}
