/*
 * Cleans a title character by character, then cuts it by encoded size, and falls back to a fixed
 * name last, since either step can leave nothing.
 */
#include "ReportFileName.h"

#include <QFile>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

QString reportFileStem(const QString &title, int maxBytes)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        const QChar::Category category = c.category();
        const bool control = category == QChar::Other_Control ||
                             category == QChar::Separator_Line ||
                             category == QChar::Separator_Paragraph;
        name += control ? u' ' : c == u'/' ? u'-' : c;
    }
    name = name.trimmed();
    // "." and ".." name folders, and a leading dot hides the file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);

    if (QFile::encodeName(name).size() > maxBytes) {
        // Cut between graphemes, so that no letter loses its accent and no character is split.
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
        qsizetype fits = 0;
        qsizetype bytes = 0;
        for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
            // With UTF-8 and maxBytes 4, a precomposed "ção" adds 2, 2 and 1 bytes: the third
            // passes 4, so fits stays 2 and "çã" is kept.
            bytes += QFile::encodeName(name.mid(fits, at - fits)).size();
            if (bytes > maxBytes)
                break;
            fits = at;
        }
        // The cut can fall just after a blank, hence the second trim.
        name = name.left(fits).trimmed();
    }
    return name.isEmpty() ? u"relatorio"_s : name;
}

QString reportFileName(const QString &title, const QString &extension)
{
    // The extension comes on top of the limit: 200 bytes of stem and ".pdf" make 204.
    return reportFileStem(title) + u'.' + extension;
}
