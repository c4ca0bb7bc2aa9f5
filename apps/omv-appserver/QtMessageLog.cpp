/*
 * Installs a Qt message handler that squeezes each message into one line on standard error and
 * aborts after a fatal one.
 */
#include "QtMessageLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

namespace {

void oneLine(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QByteArray line = type == QtFatalMsg ? QByteArrayLiteral("fatal: ") : QByteArrayLiteral("aviso: ");
    const QByteArray text = message.toUtf8().simplified(); // line ends and runs of blanks: one space
    // The cut counts UTF-8 bytes, not characters; the whole line then goes out in one write.
    line += text.left(2000);
    line += '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    if (type == QtFatalMsg)
        ::abort();
}

} // namespace

void routeQtMessagesToOneLine()
{
    qInstallMessageHandler(oneLine);
}
