/*
 * Turns a data packet into JSON and back. Reading takes the fields first, since their types decide
 * how the cells of the rows are read, and stops at the first error with a message in place of a
 * packet. Each cell goes through cellFromJson, which checks it against the type of its column.
 * Writing runs the same path backwards through cellToJson, without checks. Both directions share
 * the date and time formats below, so that what toJson writes can be read again.
 */
#include "DataPacket.h"

#include "FieldTypeName.h"

#include <QJsonArray>
#include <QJsonValue>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString dateFormat = u"yyyy-MM-dd"_s;
const QString timeFormat = u"HH:mm:ss.zzz"_s;
const QString dateTimeFormat = u"yyyy-MM-ddTHH:mm:ss.zzz"_s;

// The packet in the result is empty, so whatever was read before the error is dropped. The fixed
// text around the detail keeps the error non-empty, which is what makes ok() false.
DataPacketResult failure(const QString &what)
{
    return {{}, u"Pacote de dados inválido: %1."_s.arg(what)};
}

bool isWhole(double number, double low, double high)
{
    // Both bounds are included, and NaN and the infinities are turned away first. 3.0 passes as
    // whole, 3.5 does not.
    return std::isfinite(number) && number == std::floor(number) && number >= low && number <= high;
}

// The cell as the field's type holds it; nullopt when the JSON value does not fit the type.
std::optional<QVariant> cellFromJson(const QJsonValue &value, TFieldType type)
{
    // Null fits every type and becomes a QVariant without a value, which cellToJson writes as null
    // again.
    if (value.isNull())
        return QVariant();
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        if (value.isString())
            return QVariant(value.toString());
        return std::nullopt;
    case ftSmallint:
    case ftInteger:
    case ftWord:
        // The range is tested before the cast, because converting a double outside the range of
        // int is undefined. 2147483647 is taken, 2147483648 gives nullopt.
        if (value.isDouble() && isWhole(value.toDouble(), -2147483648.0, 2147483647.0))
            return QVariant(int(value.toDouble()));
        return std::nullopt;
    case ftLargeint:
        // The bound lies just under 2^63 (about 9.223e18), so the cast to qlonglong cannot
        // overflow.
        if (value.isDouble() && isWhole(value.toDouble(), -9.2e18, 9.2e18))
            return QVariant(qlonglong(value.toDouble()));
        return std::nullopt;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (value.isDouble())
            return QVariant(value.toDouble());
        return std::nullopt;
    case ftBoolean:
        if (value.isBool())
            return QVariant(value.toBool());
        return std::nullopt;
    case ftDate: {
        // A JSON value that is not a string gives an empty text here, which is no valid date; so a
        // number ends as nullopt without a test of its own. The same holds for times below.
        const QDate date = QDate::fromString(value.toString(), dateFormat);
        return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
    }
    case ftTime: {
        QTime time = QTime::fromString(value.toString(), timeFormat);
        // The milliseconds may be left out: "10:15:00" fails the first format and is read by this
        // one.
        if (!time.isValid())
            time = QTime::fromString(value.toString(), u"HH:mm:ss"_s);
        return time.isValid() ? std::optional<QVariant>(time) : std::nullopt;
    }
    case ftDateTime: {
        QDateTime dateTime = QDateTime::fromString(value.toString(), dateTimeFormat);
        if (!dateTime.isValid())
            dateTime = QDateTime::fromString(value.toString(), u"yyyy-MM-ddTHH:mm:ss"_s);
        return dateTime.isValid() ? std::optional<QVariant>(dateTime) : std::nullopt;
    }
    case ftUnknown:
        return std::nullopt;
    }
    return std::nullopt;
}

QJsonValue cellToJson(const QVariant &value, TFieldType type)
{
    // Must come before the switch: the conversions below would turn a missing value into 0, false
    // or an empty text.
    if (value.isNull())
        return QJsonValue::Null;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return QJsonValue(value.toLongLong());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QJsonValue(value.toDouble());
    case ftBoolean:
        return QJsonValue(value.toBool());
    case ftDate:
        return QJsonValue(value.toDate().toString(dateFormat));
    case ftTime:
        return QJsonValue(value.toTime().toString(timeFormat));
    case ftDateTime:
        return QJsonValue(value.toDateTime().toString(dateTimeFormat));
    default:
        return QJsonValue(value.toString());
    }
}

} // namespace

// A linear search that returns the first match.
int DataPacket::indexOf(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

DataPacketResult DataPacket::fromJson(const QJsonObject &json)
{
    const QJsonValue fieldsValue = json.value(u"fields"_s);
    // A missing key gives an undefined value, which is no array either, so both cases end in the
    // same error. An empty list passes.
    if (!fieldsValue.isArray())
        return failure(u"falta a lista \"fields\""_s);
    DataPacket packet;
    const QJsonArray fieldsArray = fieldsValue.toArray();
    for (qsizetype i = 0; i < fieldsArray.size(); ++i) {
        // An element that is not an object becomes an empty one and is refused below for having no
        // name.
        const QJsonObject field = fieldsArray.at(i).toObject();
        const QString name = field.value(u"name"_s).toString();
        if (name.isEmpty())
            return failure(u"o campo %1 da lista \"fields\" não tem nome"_s.arg(i + 1));
        // indexOf ignores case, so "Id" and "ID" count as the same field.
        if (packet.indexOf(name) >= 0)
            return failure(u"o campo %1 aparece duas vezes"_s.arg(name));
        const QString typeName = field.value(u"type"_s).toString();
        const TFieldType type = fieldTypeFromName(typeName);
        // No field read here carries ftUnknown, so cellFromJson gets a type it can read.
        if (type == ftUnknown)
            return failure(u"o campo %1 tem o tipo desconhecido '%2'"_s.arg(name, typeName));
        const QJsonValue size = field.value(u"size"_s);
        // A size left out is undefined and toInt gives 0 for it. A null is not undefined and is
        // refused. The upper bound keeps the value within int.
        if (!size.isUndefined() && !(size.isDouble() && isWhole(size.toDouble(), 0, 1e9)))
            return failure(u"o tamanho do campo %1 não é um número inteiro"_s.arg(name));
        packet.fields.append({name, type, size.toInt()});
    }

    const QJsonValue rowsValue = json.value(u"rows"_s);
    // Without "rows" the value is undefined and toArray gives an empty list, so the loop does not
    // run.
    if (!rowsValue.isUndefined() && !rowsValue.isArray())
        return failure(u"\"rows\" não é uma lista"_s);
    const QJsonArray rowsArray = rowsValue.toArray();
    packet.rows.reserve(rowsArray.size());
    for (qsizetype r = 0; r < rowsArray.size(); ++r) {
        if (!rowsArray.at(r).isArray())
            return failure(u"a linha %1 não é uma lista"_s.arg(r + 1));
        const QJsonArray cells = rowsArray.at(r).toArray();
        // Equal counts keep packet.fields.at(c) below within range. The messages count rows from
        // 1.
        if (cells.size() != packet.fields.size())
            return failure(u"a linha %1 tem %2 valores para %3 campos"_s.arg(r + 1)
                               .arg(cells.size())
                               .arg(packet.fields.size()));
        QVariantList row;
        row.reserve(cells.size());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const TFieldDef &field = packet.fields.at(c);
            const std::optional<QVariant> cell = cellFromJson(cells.at(c), field.type);
            // This asks whether the cell could be read, not whether it is null: a null cell is an
            // optional that holds an empty QVariant, and passes.
            if (!cell)
                return failure(u"o valor da linha %1 no campo %2 não é do tipo %3"_s.arg(r + 1).arg(
                    field.name, fieldTypeName(field.type)));
            row.append(*cell);
        }
        packet.rows.append(std::move(row));
    }
    return {std::move(packet), {}};
}

QJsonObject DataPacket::toJson() const
{
    QJsonArray fieldsArray;
    for (const TFieldDef &field : fields) {
        fieldsArray.append(QJsonObject{{u"name"_s, field.name},
                                       {u"type"_s, fieldTypeName(field.type)},
                                       {u"size"_s, field.size}});
    }
    QJsonArray rowsArray;
    for (const QVariantList &row : rows) {
        QJsonArray cells;
        // The members are public, so a row may differ in length from the fields. Surplus values
        // are left out, and a shorter row gives a shorter list, which fromJson refuses.
        for (qsizetype c = 0; c < row.size() && c < fields.size(); ++c)
            cells.append(cellToJson(row.at(c), fields.at(c).type));
        rowsArray.append(cells);
    }
    return {{u"fields"_s, fieldsArray}, {u"rows"_s, rowsArray}};
}
