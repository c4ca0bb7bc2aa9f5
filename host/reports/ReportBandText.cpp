/*
 * Prepares text from the data for drawing. reportTextLines splits it at line breaks and replaces
 * or drops other control characters; reportTextOneLine joins those lines, but first asks
 * hasReportControlCharacters, so that plain text is copied without splitting.
 */
#include "ReportBandText.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

} // namespace

bool hasReportControlCharacters(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+2028 and U+2029 lie outside isControl's ranges, yet reportTextLines breaks at them.
        if (isControl(u) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

QStringList reportTextLines(QStringView text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isLineBreak(c)) {
            lines.append(line);
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i; // CR LF is one break
        } else if (c == u'\t') {
            line += u' ';
        } else if (!isControl(c)) {
            line += QChar(c);
        }
    }
    // Added even when empty, so "a" followed by a line break gives two lines.
    lines.append(line);
    return lines;
}

QString reportTextOneLine(QStringView text)
{
    if (!hasReportControlCharacters(text))
        return text.toString();
    return reportTextLines(text).join(u' ');
}
