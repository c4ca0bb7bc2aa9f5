// The host's "Módulos" menu over fixture packages: each entry loads its package once and opens it
// through IniProc; a package that fails to load, or an IniProc that raises, is told to the user
// and the host goes on.
#include "HostMainForm.h"
#include "HostPackages.h"
#include "support/MessageRecorder.h"

#include <vcl/Package.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Only builds the path and checks nothing on disk, so a name with no library behind it, such as
// "nao_existe", still gives a full path for the host to fail on.
QString fixture(const char *name)
{
    return QDir(QString::fromUtf8(OMV_FIXTURE_DIR))
        .absoluteFilePath(u"lib%1.so"_s.arg(QString::fromLatin1(name)));
}

// The caption must match exactly, with its "&" if it has one. ADD_FAILURE does not end the test,
// so a wrong caption is reported here before the null goes back to the caller.
QAction *entry(const HostMainForm &main, const QString &caption)
{
    for (QAction *action : main.modulesMenu()->actions()) {
        if (action->text() == caption)
            return action;
    }
    ADD_FAILURE() << "no menu entry " << caption.toStdString();
    return nullptr;
}

// Gives a reference into the loaded library, so a test can set a fixture's flag as well as read
// its counters. The cast is unchecked: T must be the symbol's real type, and the reference holds
// only while the package is loaded.
template <class T> T &exported(Package *package, const char *name)
{
    return *reinterpret_cast<T *>(package->resolve(name));
}

} // namespace

TEST(HostMainForm, TheModulesMenuOpensEachPackageAndGoesOnAfterAFailure)
{
    MessageRecorder messages;
    HostPackages packages({{u"FIX"_s, u"Tela de prova"_s, fixture("fixture_whole")},
                           {u"BAD"_s, u"Sem IniProc"_s, fixture("fixture_no_iniproc")},
                           {u"NONE"_s, u"Ausente"_s, fixture("nao_existe")}});
    HostMainForm main(packages);
    QStringList captions;
    for (QAction *action : main.modulesMenu()->actions())
        captions.append(action->text());
    EXPECT_EQ(captions, (QStringList{u"Tela de prova"_s, u"Sem IniProc"_s, u"Ausente"_s, QString(),
                                     u"&Sair"_s}));

    entry(main, u"Sem IniProc"_s)->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, TMsgKind::Error);
    EXPECT_TRUE(messages.lastText().contains(u"não exporta a entrada 'IniProc'"_s));
    // A package refused for lacking its entry point is not kept as loaded.
    EXPECT_EQ(packages.loaded(u"BAD"_s), nullptr);
    entry(main, u"Ausente"_s)->trigger();
    EXPECT_TRUE(messages.lastText().contains(u"não encontrado"_s));

    entry(main, u"Tela de prova"_s)->trigger();
    Package *fix = packages.loaded(u"FIX"_s);
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(exported<int>(fix, "fixtureIniProcCalls"), 1);
    entry(main, u"Tela de prova"_s)->trigger();
    EXPECT_EQ(packages.loaded(u"fix"_s), fix) << "loaded once; codes compare without case";
    EXPECT_EQ(exported<int>(fix, "fixtureIniProcCalls"), 2);
    // Two openings ran IniProc twice but the start body once, which shows the second one reused
    // the library.
    EXPECT_EQ(exported<int>(fix, "fixtureStartBodies"), 1);

    messages.clear();
    exported<bool>(fix, "fixtureIniProcRaises") = true;
    entry(main, u"Tela de prova"_s)->trigger(); // the exception stops at the menu's guard
    EXPECT_EQ(messages.lastText(), u"tabela ausente"_s);
    // Reset while the package is still loaded; after unloadAll neither fix nor its symbols may be
    // used.
    exported<bool>(fix, "fixtureIniProcRaises") = false;

    packages.unloadAll();
    EXPECT_EQ(packages.loaded(u"FIX"_s), nullptr);
}
