#pragma once
// A data packet: the whole content a client dataset takes, as columns and rows. JSON form:
//   {"fields":[{"name":"CDFILIAL","type":"string","size":4}, ...], "rows":[["0001","S"], ...]}
// Type names are fieldTypeName's. A cell is null, a string for text, a number for numbers (whole
// for the integer types), true/false, or text for dates and times: "yyyy-MM-dd",
// "HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss.zzz" (local time). "size" may be left out (0), and so may
// "rows" (no rows). In memory a cell holds QString, int (qlonglong for largeint), double, bool,
// QDate, QTime or QDateTime.
#include "TFieldDef.h"
#include "vcl_export.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

struct DataPacketResult;

struct OMV_VCL_EXPORT DataPacket
{
    QList<TFieldDef> fields;
    QList<QVariantList> rows; // each row one value per field, in field order

    // The index of the field of that name (compared without case), or -1.
    int indexOf(const QString &name) const;

    // Never throws: a malformed packet comes back as an error in Portuguese, saying what is wrong.
    static DataPacketResult fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct DataPacketResult
{
    DataPacket packet;
    QString error; // empty when the packet was read
    bool ok() const { return error.isEmpty(); }
};
