#pragma once
// A host in miniature around the real screen package: the environment and the database module
// from a temporary settings file, a main form with its MDI area, and the package loaded through
// the host's loader. The screen is reached through the module's frmMovPed and its controls by
// name, as the package's own code names them.
#include "LoadedScreenPackage.h"
#include "TestSettingsFile.h"
#include "support/MessageRecorder.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TApplication.h>
#include <vcl/TForm.h>
#include <vcl/TMainForm.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class PackageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadedScreenPackage::pin());
        settings = std::make_unique<TestSettingsFile>(perBranch());
        const EnvironmentLoadResult env = Environment::load(settings->path());
        ASSERT_TRUE(env.ok()) << env.error.message.toStdString();
        database = std::make_unique<TdtmDBGeral>();
        const DatabaseSettingsResult db = database->ConfigureFromFile(settings->path());
        ASSERT_TRUE(db.ok()) << db.error.message.toStdString();
        TdtmDBGeral::setInstance(database.get());

        main = std::make_unique<TMainForm>();
        main->resize(1100, 800);
        Application()->SetMainForm(main.get());
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));

        package = LoadedScreenPackage::load();
        ASSERT_NE(package, nullptr);
    }

    void TearDown() override
    {
        // The screens go first: their code is the package's.
        closeAllWindows();
        if (package)
            package->unload();
        Application()->SetMainForm(nullptr);
        main.reset();
        TdtmDBGeral::setInstance(nullptr);
        database.reset();
        Environment::current().clear();
    }

    virtual bool perBranch() const { return false; }

    static ModuleState state() { return LoadedScreenPackage::state(); }
    static TForm *screen() { return state().frmMovPed(); }

    template <class T> static T *control(const char *name)
    {
        TForm *form = screen();
        T *found = form ? form->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << "no control " << name;
        return found;
    }

    // The user's menu choice: IniProc, then the events it started (show, activation, focus).
    void openScreen()
    {
        package->iniProc();
        settleActivation();
    }

    void settleActivation()
    {
        QApplication::processEvents();
        if (TForm *form = screen(); form && form->mdiSubWindow()) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return main->mdiArea()->activeSubWindow() == form->mdiSubWindow(); }));
        }
        QApplication::processEvents();
    }

    // Closes the screen as the user does (its close handler runs) and lets it be destroyed.
    void closeScreen()
    {
        ASSERT_NE(screen(), nullptr);
        QPointer<TForm> closing = screen();
        closing->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(closing.isNull()) << "closing destroys the screen";
    }

    // Another MDI child takes the activation, then the screen gets it back.
    void switchAwayAndBack()
    {
        TForm *form = screen();
        ASSERT_NE(form, nullptr);
        if (!other) {
            other = new TForm;
            other->setObjectName(QStringLiteral("frmOutra"));
            other->SetFormStyle(fsMDIChild);
            other->resize(300, 200);
        }
        other->Show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return main->mdiArea()->activeSubWindow() == other->mdiSubWindow(); }));
        main->mdiArea()->setActiveSubWindow(form->mdiSubWindow());
        settleActivation();
    }

    void closeAllWindows()
    {
        if (main) {
            const QList<QMdiSubWindow *> windows = main->mdiArea()->subWindowList();
            for (QMdiSubWindow *window : windows)
                delete window;
        }
        for (TForm *form : Application()->forms())
            delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TestSettingsFile> settings;
    std::unique_ptr<TdtmDBGeral> database;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<Package> package;
    QPointer<TForm> other;
    MessageRecorder messages;
};
