// omv-screenshot FILE.png: a freshly opened "Movimentação de Pedidos" screen, rendered off-screen
// with its MDI frame. It runs the host's own session (omv-host --open OMV07230 --screenshot FILE
// --quit-after-open) over a demo settings file written for the run, with the package taken from
// this program's ../lib.
#include "DemoSettingsFile.h"
#include "HeadlessPlatform.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "PlatformNoiseFilter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    HeadlessPlatform::provideRuntimeDir();
    PlatformNoiseFilter::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("omv-screenshot"));

    const QStringList arguments = QApplication::arguments();
    const char usage[] = "uso: omv-screenshot ARQUIVO.png\n"
                         "Grava a imagem (PNG) da tela Movimentação de Pedidos recém-aberta.\n";
    if (arguments.size() == 2 &&
        (arguments.at(1) == QStringLiteral("--help") || arguments.at(1) == QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (arguments.size() != 2 || arguments.at(1).startsWith(u'-')) {
        std::fputs(usage, stderr);
        return 64;
    }
    const QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "omv-screenshot: %s\n", work.errorString().toUtf8().constData());
        return 1;
    }
    const QString package = QDir(QApplication::applicationDirPath())
                                .absoluteFilePath(QStringLiteral("../lib/libomv07230.so"));
    const QString settings = work.filePath(QStringLiteral("omv.ini"));
    if (const QString error = DemoSettingsFile::write(settings, package); !error.isEmpty()) {
        std::fprintf(stderr, "omv-screenshot: %s\n", error.toUtf8().constData());
        return 1;
    }

    HostOptions options;
    options.configFile = settings;
    options.openCode = QStringLiteral("OMV07230");
    options.screenshotFile = QDir::current().absoluteFilePath(arguments.at(1));
    options.quitAfterOpen = true;
    HostSession session(options);
    const int code = session.run();
    if (code == HostSession::Ok)
        std::printf("%s\n", options.screenshotFile.toUtf8().constData());
    return code;
}
