#pragma once
// The keyed message list of a screen: lines "KEY|text". Msg(key) gives the text of the line whose
// whole key (everything before the first '|') equals key, compared with case, so "CLIE" never
// finds "CLIENTE". The text is everything after that '|', blanks included. A key the list lacks
// gives the empty text; a line without '|' has no key and is never found.
#include "components_export.h"

#include <QObject>
#include <QStringList>

#include <memory>

struct TMessagesPrivate;

class OMV_COMPONENTS_EXPORT TMessages : public QObject
{
    Q_OBJECT
public:
    explicit TMessages(QObject *parent = nullptr);
    ~TMessages() override;

    QStringList Lines() const;
    void SetLines(const QStringList &lines);

    QString Msg(const QString &key) const;
    // Whether a line has exactly this key; tells an absent key from an empty text.
    bool Contains(const QString &key) const;

private:
    Q_DISABLE_COPY(TMessages)
    std::unique_ptr<TMessagesPrivate> d;
};
