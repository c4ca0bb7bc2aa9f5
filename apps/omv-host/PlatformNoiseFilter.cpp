/*
 * A message handler placed in front of the current one drops the warnings isNoise() recognises and
 * passes the rest to the handler it displaced.
 */
#include "PlatformNoiseFilter.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// A message handler is a plain function: the one it forwards to lives here.
QtMessageHandler forwardTo = nullptr;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && PlatformNoiseFilter::isNoise(message))
        return;
    if (forwardTo) {
        forwardTo(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        if (type == QtFatalMsg)
            std::abort();
    }
}

} // namespace

void PlatformNoiseFilter::install()
{
    forwardTo = qInstallMessageHandler(filter);
}

bool PlatformNoiseFilter::isNoise(const QString &message)
{
    // The whole text must match, so a longer message that merely contains this one still gets
    // through.
    return message == QLatin1StringView("This plugin does not support propagateSizeHints()");
}
