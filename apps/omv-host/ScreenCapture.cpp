/*
 * Grabs a screen as an image and writes it as PNG through a pending output file. save() takes the
 * picture first, so a failed grab touches no file, and commits only after the data is written,
 * flushed and closed.
 */
#include "ScreenCapture.h"

#include <reports/PendingOutputFile.h>
#include <vcl/TForm.h>

#include <QFile>
#include <QImageWriter>
#include <QMdiSubWindow>
#include <QPixmap>

using namespace Qt::StringLiterals;

QImage ScreenCapture::grab(TForm &screen)
{
    // A screen inside an MDI subwindow is grabbed through that subwindow, which puts its frame and
    // title bar in the picture.
    QWidget *frame = screen.mdiSubWindow() ? static_cast<QWidget *>(screen.mdiSubWindow())
                                           : static_cast<QWidget *>(&screen);
    return frame->grab().toImage();
}

QString ScreenCapture::save(TForm &screen, const QString &file, const OutputPathRule &rule)
{
    const QImage image = grab(screen);
    if (image.isNull())
        return u"Não foi possível capturar a tela '%1'."_s.arg(screen.objectName());
    PendingOutputFile pending;
    QString error;
    if (!pending.create(file, rule, &error))
        return error;
    QFile out(pending.writePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return pending.describeFailure(u"Não foi possível gravar '%1'."_s.arg(file));
    QImageWriter writer(&out, "png");
    // The flush belongs to the test because a full disk may show only when the buffered bytes go
    // out.
    if (!writer.write(image) || !out.flush())
        return pending.describeFailure(
            u"Não foi possível gravar '%1': %2"_s.arg(file, writer.errorString()));
    out.close();
    if (!pending.commit(&error))
        return error;
    return {};
}
