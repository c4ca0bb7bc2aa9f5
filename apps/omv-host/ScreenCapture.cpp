#include "ScreenCapture.h"

#include <vcl/TForm.h>

#include <QImageWriter>
#include <QMdiSubWindow>
#include <QPixmap>

using namespace Qt::StringLiterals;

QImage ScreenCapture::grab(TForm &screen)
{
    QWidget *frame = screen.mdiSubWindow() ? static_cast<QWidget *>(screen.mdiSubWindow())
                                           : static_cast<QWidget *>(&screen);
    return frame->grab().toImage();
}

QString ScreenCapture::save(TForm &screen, const QString &file)
{
    const QImage image = grab(screen);
    if (image.isNull())
        return u"Não foi possível capturar a tela '%1'."_s.arg(screen.objectName());
    QImageWriter writer(file, "png");
    if (!writer.write(image))
        return u"Não foi possível gravar '%1': %2"_s.arg(file, writer.errorString());
    return {};
}
