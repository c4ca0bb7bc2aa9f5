/*
 * Writes a packet as JSON text by appending to the caller's byte array, leaving what it already
 * holds in place. appendDataPacketJson walks the fields and then the rows, and appendCell picks
 * the form of each value by the type of its column. Text, names and dates all pass through
 * appendJsonString, which quotes and escapes them. The type cases and the date formats have to
 * stay in step with cellToJson, or the two writers would give different packets.
 */
#include "DataPacketJson.h"

#include "FieldTypeName.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void appendNumber(QByteArray &out, double number)
{
    if (!std::isfinite(number)) {
        out += "null"; // as QJsonValue writes what JSON cannot hold
        return;
    }
    // Below 2^53 every whole double converts to qint64 exactly. Writing it as an integer gives
    // plain digits, 100000000 rather than 1e+08.
    if (number == std::floor(number) && std::fabs(number) < 9007199254740992.0) {
        out += QByteArray::number(qint64(number));
        return;
    }
    // The shortest digits that read back as the same double: 0.1 stays 0.1.
    out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

void appendCell(QByteArray &out, const QVariant &value, TFieldType type)
{
    // Tested before the type, since an empty QVariant would otherwise be written as 0, false or
    // "".
    if (value.isNull()) {
        out += "null";
        return;
    }
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        out += QByteArray::number(value.toLongLong());
        return;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        appendNumber(out, value.toDouble());
        return;
    case ftBoolean:
        out += value.toBool() ? "true" : "false";
        return;
    case ftDate:
        appendJsonString(out, value.toDate().toString(u"yyyy-MM-dd"_s));
        return;
    case ftTime:
        appendJsonString(out, value.toTime().toString(u"HH:mm:ss.zzz"_s));
        return;
    case ftDateTime:
        appendJsonString(out, value.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
        return;
    default:
        appendJsonString(out, value.toString());
        return;
    }
}

} // namespace

void appendJsonString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    // The loop works on UTF-8 bytes. Those of a non-ASCII character are all 0x80 or above, so they
    // match no escape and are copied unchanged.
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control
        // character in the test below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendDataPacketJson(QByteArray &out, const DataPacket &packet)
{
    out += "{\"fields\":[";
    for (qsizetype i = 0; i < packet.fields.size(); ++i) {
        const TFieldDef &field = packet.fields.at(i);
        out += i ? ",{\"name\":" : "{\"name\":";
        appendJsonString(out, field.name);
        out += ",\"type\":";
        appendJsonString(out, fieldTypeName(field.type));
        out += ",\"size\":";
        out += QByteArray::number(field.size);
        out += '}';
    }
    out += "],\"rows\":[";
    for (qsizetype r = 0; r < packet.rows.size(); ++r) {
        const QVariantList &row = packet.rows.at(r);
        out += r ? ",[" : "[";
        // Bounded by both lengths, as in DataPacket::toJson, because a row may be longer or
        // shorter than the field list.
        for (qsizetype c = 0; c < row.size() && c < packet.fields.size(); ++c) {
            if (c)
                out += ',';
            appendCell(out, row.at(c), packet.fields.at(c).type);
        }
        out += ']';
    }
    out += "]}";
}
