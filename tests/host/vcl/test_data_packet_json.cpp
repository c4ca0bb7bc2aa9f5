// The direct JSON writer of data packets: the same packet as DataPacket::toJson gives, for every
// field type, null cells, text that needs escaping and non-ASCII text.
#include <vcl/DataPacket.h>
#include <vcl/DataPacketJson.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Compares the JSON text that appendDataPacketJson builds directly with the object from toJson,
// then feeds it to fromJson to get the rows back. A second case fixes the exact bytes of a packet
// without rows.
TEST(DataPacketJsonWriter, WritesWhatToJsonGivesAndFromJsonReadsBack)
{
    DataPacket packet;
    packet.fields = {{u"S"_s, ftString, 30},   {u"F"_s, ftFixedChar, 1}, {u"N"_s, ftFloat, 0},
                     {u"I"_s, ftInteger, 0},  {u"L"_s, ftLargeint, 0},  {u"B"_s, ftBoolean, 0},
                     {u"D"_s, ftDate, 0},     {u"T"_s, ftTime, 0},      {u"DT"_s, ftDateTime, 0}};
    // The large integer, 2 to the 40th, needs more than 32 bits but is still exact in a JSON
    // number. The empty text in the third row must not turn into the null of the second.
    packet.rows = {
        {u"Depósito \"Nova\" Era\\\n\t\x01 ção"_s, u"N"_s, 12.0, 7, qlonglong(1) << 40, true,
         QDate(2024, 3, 5), QTime(10, 20, 30, 5), QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))},
        {QVariant(), QVariant(), 2.5, QVariant(), QVariant(), false, QVariant(), QVariant(), QVariant()},
        {u""_s, u"S"_s, -0.1, -3, qlonglong(-1), QVariant(), QDate(1899, 12, 30), QTime(0, 0),
         QVariant()},
    };
    // Text already in the buffer must stay, since the writer appends. The seven bytes of "prefix:"
    // are cut off again before parsing.
    QByteArray written = "prefix:";
    appendDataPacketJson(written, packet);
    ASSERT_TRUE(written.startsWith("prefix:"));

    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(written.mid(7), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << written.toStdString();
    // Compared as objects, so the order of keys and the spelling of numbers may differ.
    EXPECT_EQ(parsed.object(), packet.toJson());
    const DataPacketResult back = DataPacket::fromJson(parsed.object());
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.packet.rows, packet.rows);
}

TEST(DataPacketJsonWriter, WritesAPacketWithoutRows)
{
    DataPacket packet;
    packet.fields = {{u"CDFILIAL"_s, ftString, 4}};
    QByteArray written;
    appendDataPacketJson(written, packet);
    // Compared as bytes: `rows` is written even when empty.
    EXPECT_EQ(written, R"({"fields":[{"name":"CDFILIAL","type":"string","size":4}],"rows":[]})");
}
