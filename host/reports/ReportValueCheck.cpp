/*
 * Decides whether a value can be shown in its column's format, returning an empty text when it can
 * and otherwise a Portuguese phrase giving the reason. The format's kind picks the test, and the
 * type the driver delivered picks how a number is examined.
 */
#include "ReportValueCheck.h"

#include "DecimalDigits.h"
#include "ReportValueFormat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
bool isWholeNumber(int type)
{
    switch (type) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDouble(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

QString numberProblem(const QVariant &value)
{
    const int type = value.typeId();
    if (isWholeNumber(type))
        return {};
    // Doubles can hold NaN or infinity, which have no digits to print; whole-number types cannot,
    // and pass untested.
    if (isDouble(type))
        return std::isfinite(value.toDouble()) ? QString() : u"não é um número finito"_s;
    // Anything else must read as a decimal through its text; a string is read in place.
    const bool number =
        type == QMetaType::QString
            ? DecimalDigits::fromText(*static_cast<const QString *>(value.constData())).has_value()
            : DecimalDigits::fromText(value.toString()).has_value();
    return number ? QString() : u"não é um número"_s;
}
} // namespace

QString reportValueProblem(const QVariant &value, const ReportFormat &format)
{
    // Null passes in every format, even dates.
    if (value.isNull())
        return {};
    switch (format.kind) {
    case ReportFormat::Kind::Text:
        return {};
    case ReportFormat::Kind::Integer:
    case ReportFormat::Kind::Number:
        return numberProblem(value);
    // Codes may be text such as "A12", so only a non-finite double is refused.
    case ReportFormat::Kind::Code:
        return isDouble(value.typeId()) && !std::isfinite(value.toDouble())
                   ? u"não é um número finito"_s
                   : QString();
    case ReportFormat::Kind::Date:
    case ReportFormat::Kind::DateTime:
        return reportDateParts(value) ? QString() : u"não é uma data válida"_s;
    }
    return {};
}
