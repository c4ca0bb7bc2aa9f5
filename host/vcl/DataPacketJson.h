#pragma once
// Writes a data packet in its JSON form, the one DataPacket::toJson gives and DataPacket::fromJson
// reads, straight onto the end of a byte array, without building JSON objects first: for packets
// of many rows (an application server's answers), where that is several times faster.
#include "DataPacket.h"
#include "vcl_export.h"

#include <QByteArray>

OMV_VCL_EXPORT void appendDataPacketJson(QByteArray &out, const DataPacket &packet);
// A JSON string literal of text (quotes and escapes included).
OMV_VCL_EXPORT void appendJsonString(QByteArray &out, const QString &text);
