#pragma once
// A real TfrmMovPed, created as the launcher creates it (CreateForm into frmMovPed), in a main
// form, with the environment set in memory. Each test gets a fresh screen.
#include "module/Cli_omv07230.h"
#include "screen/TfrmMovPed.h"
#include "support/MessageRecorder.h"
#include "support/QtPrinters.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TConnectionParams.h>
#include <vcl/TApplication.h>
#include <vcl/TMainForm.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class ScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Qt::StringLiterals;
        Environment &env = Environment::current();
        env.setValue(Environment::BranchKey, u"0001"_s);
        env.setValue(Environment::BranchNameKey, u"MATRIZ SÃO PAULO"_s);
        env.setValue(Environment::PerBranchKey, perBranch());
        env.setValue(Environment::ServerUrlKey, u"127.0.0.1"_s);
        env.setValue(Environment::ServerPortKey, 8211);
        env.setValue(Environment::ProductPictureKey, u"9.99.999;0;_"_s);
        configureEnvironment(env);
        dataModule = std::make_unique<TdtmDBGeral>();
        dataModule->Configure(database());
        TdtmDBGeral::setInstance(dataModule.get());
        main = std::make_unique<TMainForm>();
        main->resize(1000, 700);
        Application()->SetMainForm(main.get());
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        Cli_omv07230::UnitStart();
        Cli_omv07230::CriaMovPed();
        screen = Cli_omv07230::frmMovPed;
        ASSERT_NE(screen, nullptr);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // screen is still null when SetUp stopped early; gtest runs TearDown even then.
        if (screen)
            delete screen->mdiSubWindow();
        Cli_omv07230::boIdCriado = false;
        Cli_omv07230::UnitEnd();
        Application()->SetMainForm(nullptr);
        main.reset();
        TdtmDBGeral::setInstance(nullptr);
        dataModule.reset();
    }

    virtual bool perBranch() const { return false; }
    // The database the screen works on: the tests' demo SQLite file unless a test says otherwise.
    virtual TConnectionParams database() const
    {
        TConnectionParams db;
        db.driver = QStringLiteral("QSQLITE");
        db.databaseName = qEnvironmentVariable("OMV_TEST_DB");
        return db;
    }
    // More settings, before the screen opens (the server's address, for one).
    virtual void configureEnvironment(Environment &) {}

    std::unique_ptr<TdtmDBGeral> dataModule;
    std::unique_ptr<TMainForm> main;
    TfrmMovPed *screen = nullptr;
};
