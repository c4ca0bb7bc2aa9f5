// omv-host: the host application. See HostOptions.h for the command line and HostSettings.h and
// components/Environment.h for the settings file.
#include "BatchRun.h"
#include "HeadlessPlatform.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "PlatformNoiseFilter.h"

#include <vcl/QtTranslations.h>

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    HeadlessPlatform::selectIfNoDisplay();
    HeadlessPlatform::provideRuntimeDir();
    PlatformNoiseFilter::install();
    std::unique_ptr<QApplication> app;
    {
        const HeadlessPlatform::StartGuard guard("omv-host");
        app = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationName(QStringLiteral("omv-host"));
    if (const QString warning = QtTranslations::installPortuguese(); !warning.isEmpty())
        std::fprintf(stderr, "omv-host: %s\n", warning.toUtf8().constData());

    // One parse for both modes; --help wins over everything else, batch options included.
    const HostCommandLine command = HostCommandLine::parse(QApplication::arguments());
    switch (command.action) {
    case HostCommandLine::Action::ShowHelp:
        std::fputs(command.helpText.toUtf8().constData(), stdout);
        return 0;
    case HostCommandLine::Action::Fail:
        // As the batch run's other refusals: the reason alone, and its exit code.
        if (command.batchMode) {
            std::fprintf(stderr, "omv-host: %s\n", command.error.toUtf8().constData());
            return BatchRun::BadCommandLine;
        }
        std::fprintf(stderr, "omv-host: %s\n\n%s", command.error.toUtf8().constData(),
                     command.helpText.toUtf8().constData());
        return 64;
    case HostCommandLine::Action::RunBatch:
        return BatchRun::run(command.batch);
    case HostCommandLine::Action::Run:
        break;
    }
    HostSession session(command.options);
    return session.run();
}
