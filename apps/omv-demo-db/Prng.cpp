#include "Prng.h"

Prng::Prng(quint64 seed) : m_state(seed)
{}

Prng Prng::stream(quint64 seed, quint64 streamId)
{
    // Mix the stream number in through one round of the generator itself, so nearby stream
    // numbers give unrelated sequences.
    Prng mixer(seed ^ (streamId * 0xD1B54A32D192ED03ull));
    mixer.next();
    return Prng(mixer.next());
}

quint64 Prng::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

quint64 Prng::below(quint64 bound)
{
    // Rejection keeps every value equally likely: drop the top partial range of 2^64.
    const quint64 threshold = (0 - bound) % bound;
    for (;;) {
        const quint64 value = next();
        if (value >= threshold)
            return value % bound;
    }
}

qint64 Prng::between(qint64 low, qint64 high)
{
    return low + qint64(below(quint64(high - low) + 1));
}

double Prng::unit()
{
    return double(next() >> 11) * 0x1.0p-53;
}

bool Prng::chance(double probability)
{
    return unit() < probability;
}

const QString &Prng::pick(const QStringList &items)
{
    return items.at(qsizetype(below(quint64(items.size()))));
}

QStringList Prng::words(QStringView list)
{
    QStringList items;
    for (const QStringView item : list.split(u'|'))
        items.append(item.toString());
    return items;
}
