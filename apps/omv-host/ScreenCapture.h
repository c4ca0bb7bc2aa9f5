#pragma once
// A PNG of a screen as the user sees it: the MDI child's frame with the screen inside, or the
// screen's own window when it stands alone. Works off-screen.
#include <QImage>
#include <QString>

class OutputPathRule;
class TForm;

class ScreenCapture
{
public:
    static QImage grab(TForm &screen);
    // Writes grab(screen) as PNG through the output rule; returns an error in Portuguese, or empty.
    static QString save(TForm &screen, const QString &file, const OutputPathRule &rule);
};
