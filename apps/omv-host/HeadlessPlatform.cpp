#include "HeadlessPlatform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message handler is a plain function: it reaches the guard's program name and the handler it
// replaced through these, set only while a StartGuard lives.
const char *guardedProgram = nullptr;
QtMessageHandler previousHandler = nullptr;

// Qt ends a start without a usable platform with a fatal message; say instead what is wrong.
void onStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QByteArray where;
    if (!platform.isEmpty())
        where = "QT_QPA_PLATFORM=" + platform;
    else if (!display.isEmpty())
        where = "DISPLAY=" + display;
    else
        where = "WAYLAND_DISPLAY=" + wayland;
    std::fprintf(stderr,
                 "%s: não foi possível abrir a tela gráfica (%s). Verifique se o servidor "
                 "gráfico está no ar e se a variável aponta para ele. Para rodar sem tela, "
                 "remova DISPLAY e WAYLAND_DISPLAY do ambiente (ou use QT_QPA_PLATFORM=offscreen); "
                 "--screenshot e --dump-controls mostram então a tela aberta.\n",
                 guardedProgram, where.constData());
    std::fflush(stderr);
    std::_Exit(HeadlessPlatform::DisplayUnavailable);
}

} // namespace

bool HeadlessPlatform::selectIfNoDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    return true;
}

bool HeadlessPlatform::provideRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return false;
    const QByteArray path =
        QFile::encodeName(QDir::tempPath()) + "/omv-runtime-" + QByteArray::number(::getuid());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // The temporary folder is shared: a name taken by someone else, or a link, is not used.
    struct stat found
    {
    };
    if (::lstat(path.constData(), &found) != 0 || !S_ISDIR(found.st_mode) ||
        found.st_uid != ::getuid() || (found.st_mode & 077) != 0)
        return false;
    qputenv("XDG_RUNTIME_DIR", path);
    return true;
}

HeadlessPlatform::StartGuard::StartGuard(const char *programName)
{
    guardedProgram = programName;
    previousHandler = qInstallMessageHandler(onStartMessage);
}

HeadlessPlatform::StartGuard::~StartGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    guardedProgram = nullptr;
}
