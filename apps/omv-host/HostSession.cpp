#include "HostSession.h"

#include "ControlDump.h"
#include "HostDatabaseStart.h"
#include "HostMainForm.h"
#include "HostPackages.h"
#include "HostSettings.h"
#include "SettleEvents.h"
#include "KnownSettings.h"
#include "OutputTargets.h"
#include "QuitSignals.h"
#include "ScreenCapture.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <reportbase/HostOutputRule.h>
#include <reportui/WindowPlacement.h>
#include <vcl/TApplication.h>
#include <vcl/TForm.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void showError(const QString &text)
{
    Application()->ShowMessage(TMsgKind::Error, text);
}

} // namespace

HostSession::HostSession(HostOptions options) : options_(std::move(options))
{}

HostSession::~HostSession() = default;

int HostSession::prepare(TdtmDBGeral &database, QList<PackageEntry> &packages)
{
    const QString settingsFile = options_.settingsFile();
    const EnvironmentLoadResult environment = Environment::load(settingsFile);
    if (!environment.ok()) {
        showError(environment.error.message);
        return SettingsFailed;
    }
    const HostSettingsResult settings = HostSettings::read(settingsFile);
    if (!settings.ok()) {
        showError(settings.error);
        return SettingsFailed;
    }
    HostDatabaseStart start(database, showError);
    if (!start.configure(settingsFile))
        return SettingsFailed;
    if (const QString unknown = KnownSettings::check(settingsFile); !unknown.isEmpty()) {
        showError(unknown);
        return SettingsFailed;
    }
    start.tellWarnings([](const QString &warning) {
        // On standard error too: the box may reach no one (a desktop left unattended).
        if (TApplication::hasDisplay())
            std::fprintf(stderr, "omv-host: %s\n", warning.toUtf8().constData());
        Application()->ShowMessage(TMsgKind::Warning, warning);
    });

    outputRule_ = hostOutputRule(settingsFile, start.settings().params);
    if (const QString clash = OutputTargets::check({{u"--dump-controls"_s, options_.dumpFile},
                                                    {u"--screenshot"_s, options_.screenshotFile}},
                                                   outputRule_);
        !clash.isEmpty()) {
        showError(clash);
        return UsageFailed;
    }

    // Checked now, so that a wrong database is told at the start and not at the first lookup.
    if (!start.connect())
        return DatabaseFailed;
    packages = settings.packages;
    return Ok;
}

int HostSession::run()
{
    // The shared database module the screens' queries run over.
    TdtmDBGeral database;
    QList<PackageEntry> entries;
    if (const int failed = prepare(database, entries); failed != Ok)
        return failed;
    TdtmDBGeral::setInstance(&database);

    Application()->SetTitle(u"OMV"_s);
    HostPackages packages(entries);
    int exitCode = Ok;
    {
        HostMainForm main(packages);
        main.setWindowTitle(u"OMV"_s);
        placeWithinScreen(&main, QSize(1024, 768)); // smaller where the screen is
        Application()->SetMainForm(&main);
        // The state the session left, for the script that ran it: written while the screens
        // still stand, before they close.
        bool lastDumpWritten = false;
        QObject::connect(&main, &HostMainForm::closing, &main, [&] {
            if (lastDumpWritten)
                return;
            lastDumpWritten = true;
            if (!writeDump(main) && exitCode == Ok)
                exitCode = OutputFailed;
        });
        // A signal to quit closes the host as the "Sair" entry does.
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::received, &main, [&main] { main.close(); });

        main.show();
        main.activateWindow();
        QApplication::setActiveWindow(&main);
        settleEvents([&] { return main.isActiveWindow(); });

        if (!options_.openCode.isEmpty()) {
            // Interactively the host goes on after a failed opening; a scripted run says so.
            if (!openAtStart(main, packages)) {
                if (options_.quitAfterOpen)
                    exitCode = OpenFailed;
            } else {
                const bool dumped = writeDump(main);
                const bool captured = writeScreenshot(main);
                if (!dumped || !captured)
                    exitCode = OutputFailed;
            }
        }
        // A signal during the start has closed the window already: no loop to run then.
        if (options_.quitAfterOpen)
            main.close();
        else if (main.isVisible())
            QApplication::exec();
        closeScreens(main);
        Application()->SetMainForm(nullptr);
    }
    // The screens are gone: now the packages may end and be released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TdtmDBGeral::setInstance(nullptr);
    packages.unloadAll();
    return exitCode;
}

bool HostSession::openAtStart(HostMainForm &main, HostPackages &packages)
{
    if (!packages.open(options_.openCode))
        return false;
    // The screen is shown once it is the active child and its activation has run. A package
    // that opened nothing has nothing to wait for.
    settleEvents([&] {
        if (main.mdiArea()->subWindowList().isEmpty())
            return true;
        QMdiSubWindow *active = main.mdiArea()->activeSubWindow();
        return active && active->isVisible() && main.isActiveWindow();
    });
    if (!main.currentScreen()) {
        // A quit signal during the opening has closed the window and its screens: the user quit,
        // nothing failed.
        if (main.isVisible())
            showError(u"O módulo '%1' não abriu nenhuma tela."_s.arg(options_.openCode));
        return false;
    }
    return true;
}

bool HostSession::writeDump(HostMainForm &main)
{
    if (options_.dumpFile.isEmpty() || dumpFailed_)
        return !dumpFailed_;
    if (const QString error =
            ControlDump::write(main.currentScreen(), options_.dumpFile, outputRule_);
        !error.isEmpty()) {
        showError(error);
        dumpFailed_ = true;
        return false;
    }
    return true;
}

bool HostSession::writeScreenshot(HostMainForm &main)
{
    TForm *screen = main.currentScreen();
    if (options_.screenshotFile.isEmpty() || !screen)
        return true;
    if (const QString error = ScreenCapture::save(*screen, options_.screenshotFile, outputRule_);
        !error.isEmpty()) {
        showError(error);
        return false;
    }
    return true;
}

void HostSession::closeScreens(HostMainForm &main)
{
    // The screens belong to the packages' code: they go before the packages are released.
    const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
    for (QMdiSubWindow *window : windows)
        delete window;
    for (TForm *form : Application()->forms())
        delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
