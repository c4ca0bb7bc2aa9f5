#include "BatchRun.h"

#include "BatchCommandLine.h"
#include "BatchScreenSteps.h"
#include "HostDatabaseStart.h"

#include "HostMainForm.h"
#include "HostPackages.h"
#include "HostSettings.h"
#include "SettleEvents.h"
#include "KnownSettings.h"
#include "QuitSignals.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <reportbase/HostOutputRule.h>
#include <reportbase/ReportActions.h>
#include <reports/ReportProgress.h>
#include <reportbase/TfrmDadosBkgRel.h>
#include <reports/ReportRunCounts.h>
#include <vcl/TApplication.h>
#include <vcl/TComboBox.h>
#include <vcl/TSpeedButton.h>

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void err(const QString &text)
{
    std::fprintf(stderr, "omv-host: %s\n", text.toUtf8().constData());
}

// A signal to quit cancels the run between rows, as a user's "Cancelar" would.
class SignalCancel : public ReportProgress
{
public:
    explicit SignalCancel(const QuitSignals &quit) : quit_(quit) {}
    void progress(qint64, int) override {}
    bool cancelRequested() const override { return quit_.caught() != 0; }

private:
    const QuitSignals &quit_;
};

// 128 + the signal, as a shell reports a command ended by it.
int cancelledBy(int signalNumber)
{
    if (signalNumber != SIGINT)
        signalNumber = SIGTERM;
    const char *name = signalNumber == SIGINT ? "SIGINT" : "SIGTERM";
    err(u"execução cancelada (%1): nenhum arquivo foi gravado."_s.arg(QLatin1StringView(name)));
    return 128 + signalNumber;
}

} // namespace

int BatchRun::run(const BatchCommandLine &o)
{
    const QString settingsFile = o.config.isEmpty()
                                     ? qEnvironmentVariable("OMV_CONFIG")
                                     : o.config;
    if (settingsFile.isEmpty()) {
        err(u"O modo em lote exige --config ARQUIVO (ou OMV_CONFIG)."_s);
        return BadCommandLine;
    }

    // Everything the screen shows goes to standard error, and is remembered.
    ShownMessages shown;
    const MessagePresenter previous =
        Application()->SetMessagePresenter([&shown](TMsgKind kind, const QString &text) {
            shown.kinds.append(kind);
            shown.texts.append(text);
            err(text);
        });
    const auto restore = qScopeGuard([&] { Application()->SetMessagePresenter(previous); });

    // The same check as an interactive start: a mistyped key stops the run with its name.
    if (const QString unknown = KnownSettings::check(settingsFile); !unknown.isEmpty()) {
        err(unknown);
        return Failed;
    }
    if (const EnvironmentLoadResult env = Environment::load(settingsFile); !env.ok()) {
        err(env.error.message);
        return Failed;
    }
    const HostSettingsResult settings = HostSettings::read(settingsFile);
    if (!settings.ok()) {
        err(settings.error);
        return Failed;
    }
    TdtmDBGeral database;
    HostDatabaseStart start(database, err);
    if (!start.configure(settingsFile))
        return Failed;
    start.tellWarnings(err); // a run from cron has no one to show a box to
    // The target is refused before anything runs: the host's own files, anything but a regular
    // file the user may write. The screen's save-as checks it again.
    const QString target = QFileInfo(o.saveAs).absoluteFilePath();
    if (const OutputPathRule::Decision decision =
            hostOutputRule(settingsFile, start.settings().params).check(o.saveAs);
        !decision.ok()) {
        err(decision.error);
        return Failed;
    }
    // SIGTERM and SIGINT cancel the run: no file is left, and the exit code says which.
    QuitSignals quitSignals;
    SignalCancel cancel(quitSignals);
    // Checked now, as an interactive start checks it: a database that cannot be opened is a
    // failure of the run, not a refusal of the filters at the screen's first lookup.
    if (!start.connect())
        return Failed;
    TdtmDBGeral::setInstance(&database);

    int exitCode = Failed;
    HostPackages packages(settings.packages);
    {
        HostMainForm main(packages);
        main.resize(1024, 768);
        Application()->SetMainForm(&main);
        Application()->SetUnattended(true);
        main.show();
        QApplication::setActiveWindow(&main);
        settleEvents([&] { return main.isActiveWindow(); });
        exitCode = [&]() -> int {
            if (!packages.open(o.open))
                return Failed;
            settleEvents([&] {
                QMdiSubWindow *active = main.mdiArea()->activeSubWindow();
                return active && active->isVisible();
            });
            auto *screen = dynamic_cast<TfrmDadosBkgRel *>(main.currentScreen());
            if (!screen) {
                err(u"O módulo '%1' não abriu uma tela de relatórios."_s.arg(o.open));
                return Failed;
            }
            // Options first, then every --set, then every --pick.
            const auto failed = [](const BatchStep &step) {
                if (!step.error.isEmpty())
                    err(step.error);
                return step.exitCode != Ok;
            };
            if (!o.options.isEmpty()) {
                if (const BatchStep step = BatchScreenSteps::restoreOptions(*screen, o.options, shown);
                    failed(step))
                    return step.exitCode;
            }
            for (const auto &[name, value] : o.sets) {
                if (const BatchStep step = BatchScreenSteps::setControl(*screen, name, value, shown);
                    failed(step))
                    return step.exitCode;
            }
            for (const BatchPick &pick : o.picks) {
                if (const BatchStep step = BatchScreenSteps::pick(*screen, pick, shown); failed(step))
                    return step.exitCode;
            }
            const int index = screen->cbbReportNames->findText(o.report);
            // A title that several definitions share chooses none of them: which one ran would
            // depend on the order of the files.
            if (const ReportStore store = screen->reportActions()->store(); index < 0) {
                if (const QList<StoredReport> same = store.named(o.report); same.size() > 1) {
                    err(u"--report: "_s + store.ambiguityMessage(o.report, same));
                    return BadCommandLine;
                }
            }
            if (index < 0) {
                QStringList titles;
                for (int i = 0; i < screen->cbbReportNames->count(); ++i)
                    titles.append(u"\"%1\""_s.arg(screen->cbbReportNames->itemText(i)));
                err(u"--report: não há relatório \"%1\" em '%2'. Há: %3."_s.arg(
                    o.report, screen->reportActions()->store().directory(),
                    titles.isEmpty() ? u"nenhum"_s : titles.join(u", "_s)));
                return BadCommandLine;
            }
            screen->cbbReportNames->setCurrentIndex(index);

            if (const int signalNumber = quitSignals.caught())
                return cancelledBy(signalNumber);
            ReportActions &actions = *screen->reportActions();
            actions.setSaveTarget(target, o.format);
            actions.setRunProgress(&cancel);
            const auto noProgress = qScopeGuard([&] { actions.setRunProgress(nullptr); });
            // The button, as a user presses it: the gate and the validators run first.
            screen->sbtSalvarComo->click();
            QApplication::processEvents();
            if (actions.hasSaveTarget())
                return Refused; // the gate stopped it before the report ran
            const ReportRunResult &result = actions.lastResult();
            if (result.cancelled)
                return cancelledBy(quitSignals.caught());
            if (!result.ok)
                return Failed; // its message is out already
            std::printf("%s\n", u"Relatório gravado em '%1': %2."_s
                                    .arg(o.saveAs, reportRunCounts(result.rows, result.pages))
                                    .toUtf8()
                                    .constData());
            return Ok;
        }();
        const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
        for (QMdiSubWindow *window : windows)
            delete window;
        for (TForm *form : Application()->forms())
            delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application()->SetMainForm(nullptr);
        Application()->SetUnattended(false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TdtmDBGeral::setInstance(nullptr);
    packages.unloadAll();
    return exitCode;
}
