/*
 * Produces CPF and CNPJ numbers as plain digits without punctuation. Random base digits are drawn
 * first, then two check digits are appended, the second computed over the first as well.
 */
#include "RegistrationNumber.h"

#include "Prng.h"

#include <span>

namespace {

// Modulo-11 check digit over the digits with the given weights.
QChar checkDigit(QStringView digits, std::span<const int> weights)
{
    // Needs a weight for each digit. For 111444777 with the first CPF weights the sum is 162, the
    // remainder 8 and the digit 3. Remainders 0 and 1 give 0, since 11 - rest would have two
    // digits.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits[i].digitValue() * weights[std::size_t(i)];
    const int rest = sum % 11;
    return QChar(u'0' + (rest < 2 ? 0 : 11 - rest));
}

QString randomDigits(Prng &prng, int count)
{
    QString digits;
    digits.reserve(count);
    for (int i = 0; i < count; ++i)
        digits.append(QChar(u'0' + int(prng.below(10))));
    return digits;
}

bool allSame(QStringView digits)
{
    for (const QChar c : digits) {
        if (c != digits.front())
            return false;
    }
    return true;
}

} // namespace

namespace RegistrationNumber {

QString completeCpf(QStringView baseDigits)
{
    static constexpr int first[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int second[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    QString number = baseDigits.toString();
    number.append(checkDigit(number, first));
    number.append(checkDigit(number, second));
    return number;
}

QString completeCnpj(QStringView baseDigits)
{
    static constexpr int first[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int second[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    QString number = baseDigits.toString();
    number.append(checkDigit(number, first));
    number.append(checkDigit(number, second));
    return number;
}

QString randomCpf(Prng &prng)
{
    QString base;
    do {
        // Repeated-digit CPFs satisfy the check digits but are commonly refused, so they are drawn
        // again.
        base = randomDigits(prng, 9);
    } while (allSame(base));
    return completeCpf(base);
}

QString randomCnpj(Prng &prng)
{
    QString root;
    do {
        root = randomDigits(prng, 8);
    } while (allSame(root));
    // Nine in ten get office 0001; the padding completes the 12 base digits.
    const int office = prng.chance(0.9) ? 1 : int(prng.between(2, 9));
    return completeCnpj(QString(root + QString::number(office).rightJustified(4, u'0')));
}

} // namespace RegistrationNumber
