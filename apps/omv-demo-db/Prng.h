#pragma once
// A small deterministic pseudo-random generator (SplitMix64): the same seed gives the same
// sequence on every machine and run. Never seeded from the clock or the system's entropy.

#include <QStringList>
#include <QtGlobal>

class Prng
{
public:
    explicit Prng(quint64 seed);

    // An independent sequence for one part of the data, so that changing how much of one part is
    // generated leaves the others as they were.
    static Prng stream(quint64 seed, quint64 streamId);

    quint64 next();
    // Uniform in [0, bound); bound > 0.
    quint64 below(quint64 bound);
    // Uniform in [low, high], both included; low <= high.
    qint64 between(qint64 low, qint64 high);
    // Uniform in [0, 1).
    double unit();
    bool chance(double probability);
    // One of the items, uniformly; items is not empty.
    const QString &pick(const QStringList &items);

    // A word list written as "a|b|c".
    static QStringList words(QStringView list);

private:
    quint64 m_state;
};
