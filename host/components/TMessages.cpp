#include "TMessages.h"

#include <QHash>

struct TMessagesPrivate
{
    QStringList lines;
    // key -> text of its first line; rebuilt whenever the lines change.
    QHash<QString, QString> texts;
};

TMessages::TMessages(QObject *parent) : QObject(parent), d(std::make_unique<TMessagesPrivate>()) {}

TMessages::~TMessages() = default;

QStringList TMessages::Lines() const
{
    return d->lines;
}

void TMessages::SetLines(const QStringList &lines)
{
    d->lines = lines;
    d->texts.clear();
    for (const QString &line : lines) {
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            continue;
        // The first line of a key wins, as a search from the top of the list would find it.
        const QString key = line.left(bar);
        if (!d->texts.contains(key))
            d->texts.insert(key, line.mid(bar + 1));
    }
}

QString TMessages::Msg(const QString &key) const
{
    return d->texts.value(key);
}

bool TMessages::Contains(const QString &key) const
{
    return d->texts.contains(key);
}
