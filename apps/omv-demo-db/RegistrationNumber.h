#pragma once
// Brazilian registration numbers as CLIENTE.NRINSJURCLIE stores them: digits only, with valid
// check digits. A CPF (person, 'F') has 11 digits, a CNPJ (company, 'J') 14.

#include <QString>
#include <QStringView>

class Prng;

namespace RegistrationNumber {

// A random valid CPF; never one of the all-equal-digit numbers, which are not issued.
QString randomCpf(Prng &prng);
// A random valid CNPJ of a company's head office ("0001") or, now and then, of another office.
QString randomCnpj(Prng &prng);

// The number completed with its two check digits: 9 base digits for a CPF, 12 for a CNPJ.
QString completeCpf(QStringView baseDigits);
QString completeCnpj(QStringView baseDigits);

} // namespace RegistrationNumber
