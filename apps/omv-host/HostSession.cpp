#include "HostSession.h"

#include "ControlDump.h"
#include "HostMainForm.h"
#include "HostPackages.h"
#include "HostSettings.h"
#include "ScreenCapture.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TApplication.h>
#include <vcl/TForm.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until done() holds or the time is up; then once more, so that what the
// last events started (activation, focus) has run too.
template <class Done> bool settle(Done done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QCoreApplication::processEvents();
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return done();
}

void showError(const QString &text)
{
    Application()->ShowMessage(TMsgKind::Error, text);
}

} // namespace

HostSession::HostSession(HostOptions options) : options_(std::move(options))
{}

HostSession::~HostSession() = default;

int HostSession::run()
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

    // The shared database module the screens' queries run over; it connects on first use.
    TdtmDBGeral database;
    if (const DatabaseSettingsResult db = database.ConfigureFromFile(settingsFile); !db.ok()) {
        showError(db.error.message);
        return SettingsFailed;
    }
    TdtmDBGeral::setInstance(&database);

    Application()->SetTitle(u"OMV"_s);
    HostPackages packages(settings.packages);
    int exitCode = Ok;
    {
        HostMainForm main(packages);
        main.setWindowTitle(u"OMV"_s);
        main.resize(1024, 768);
        Application()->SetMainForm(&main);
        main.show();
        main.activateWindow();
        QApplication::setActiveWindow(&main);
        settle([&] { return main.isActiveWindow(); });

        if (!options_.openCode.isEmpty()) {
            // Interactively the host goes on after a failed opening; a scripted run says so.
            if (!openAtStart(main, packages)) {
                if (options_.quitAfterOpen)
                    exitCode = OpenFailed;
            } else if (!writeOutputs(main, true)) {
                exitCode = OutputFailed;
            }
        }
        if (!options_.quitAfterOpen)
            QApplication::exec();
        // The state the session left, for the script that ran it.
        if (!writeOutputs(main, false) && exitCode == Ok)
            exitCode = OutputFailed;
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
    settle([&] {
        if (main.mdiArea()->subWindowList().isEmpty())
            return true;
        QMdiSubWindow *active = main.mdiArea()->activeSubWindow();
        return active && active->isVisible() && main.isActiveWindow();
    });
    if (!main.currentScreen()) {
        showError(u"O módulo '%1' não abriu nenhuma tela."_s.arg(options_.openCode));
        return false;
    }
    return true;
}

bool HostSession::writeOutputs(HostMainForm &main, bool withScreenshot)
{
    TForm *screen = main.currentScreen();
    bool ok = true;
    if (!options_.dumpFile.isEmpty()) {
        if (const QString error = ControlDump::write(screen, options_.dumpFile); !error.isEmpty()) {
            showError(error);
            ok = false;
        }
    }
    if (withScreenshot && !options_.screenshotFile.isEmpty() && screen) {
        if (const QString error = ScreenCapture::save(*screen, options_.screenshotFile);
            !error.isEmpty()) {
            showError(error);
            ok = false;
        }
    }
    return ok;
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
