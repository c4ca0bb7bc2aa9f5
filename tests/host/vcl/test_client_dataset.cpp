// Client datasets: data packets in memory and JSON, the fields they must carry, index order.
#include "support/ErrorText.h"
#include <vcl/DataPacket.h>
#include <vcl/Exceptions.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TFloatField.h>
#include <vcl/TStringField.h>

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests the client dataset's handling of packets, its index order, and the reading and writing of
// packets as JSON. This packet has its codes out of order and its names in mixed case, so that the
// indexes tried below each give a different sequence. The index tests load it with SetData and
// read the resulting order back by walking the cursor. The JSON tests need no dataset: a table of
// faulty texts must be refused with a telling message, and a good one must survive a round trip.
DataPacket threadConfigs()
{
    DataPacket packet;
    packet.fields = {{u"CDRELATCFTHR"_s, ftInteger, 0}, {u"NMRELAT"_s, ftString, 30}};
    packet.rows = {{3, u"c"_s}, {10, u"A"_s}, {1, u"b"_s}, {7, u"B"_s}};
    return packet;
}

// Reads through the cursor, so the result is the order the index gives and not the packet's. The
// walk ends at Eof, and the caller's position is lost.
QList<int> codes(TClientDataSet &data)
{
    QList<int> result;
    for (data.First(); !data.Eof(); data.Next())
        result.append(data.FieldByName(u"CDRELATCFTHR"_s)->AsInteger());
    return result;
}

TStringField *declareText(TClientDataSet &data, const QString &name, int size)
{
    auto *field = new TStringField(&data);
    // Name and size are set before the field joins the dataset, so it is complete when attached.
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetDataSet(&data);
    return field;
}

} // namespace

TEST(ClientDataSet, SetDataReplacesTheContentAndOpensOnTheFirstRow)
{
    TClientDataSet data;
    data.setObjectName(u"cdsParamFilial"_s);
    // The fields are declared in the opposite order to the packet's columns. The flag reads "S"
    // from the second column, which works only if columns are matched by name.
    TStringField *flag = declareText(data, u"IDBLPRCOMEST"_s, 1);
    declareText(data, u"CDFILIAL"_s, 4);
    int opens = 0;
    data.AfterOpen = [&](TDataSet *) { ++opens; };

    DataPacket first;
    first.fields = {{u"CDFILIAL"_s, ftString, 4}, {u"IDBLPRCOMEST"_s, ftFixedChar, 1}};
    first.rows = {{u"0001"_s, u"S"_s}, {u"0002"_s, u"N"_s}};
    data.SetData(first);
    EXPECT_TRUE(data.Active());
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_EQ(flag->AsString(), u"S"_s);
    // Leaves the cursor on row 2, so RecNo 1 after the next SetData shows that it was put back and
    // did not just stay there.
    data.Next();

    DataPacket second = first;
    second.rows = {{u"0003"_s, u"N"_s}};
    data.SetData(second);
    EXPECT_EQ(data.RecordCount(), 1);
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_EQ(flag->AsString(), u"N"_s);
    // SetData on an open dataset counts as a new open, so AfterOpen has run once for each of the
    // two packets.
    EXPECT_EQ(opens, 2);

    // A packet with fields but no rows still opens the dataset: it is active and empty at once.
    DataPacket none = first;
    none.rows.clear();
    data.SetData(none);
    EXPECT_TRUE(data.Active());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(flag->AsString(), QString()) << "a packet without rows reads as an empty flag";
}

TEST(ClientDataSet, APacketWithoutTheDeclaredFieldsIsRefusedAndTheContentKept)
{
    TClientDataSet data;
    data.setObjectName(u"cdsLocalEntrega"_s);
    declareText(data, u"DSLOCALENTRCLIENTE"_s, 30);
    // A float field accepts an integer column, as the packet below shows with 12, but not a text
    // column.
    auto *number = new TFloatField(&data);
    number->SetFieldName(u"NRLOCALENTRCLIENTE"_s);
    number->SetDataSet(&data);

    DataPacket good;
    good.fields = {{u"NRLOCALENTRCLIENTE"_s, ftInteger, 0},
                   {u"DSLOCALENTRCLIENTE"_s, ftString, 30}};
    good.rows = {{12, u"Depósito"_s}};
    data.SetData(good);
    EXPECT_EQ(number->AsString(), u"12"_s);

    DataPacket lacking;
    lacking.fields = {{u"NRLOCALENTRCLIENTE"_s, ftFloat, 0}};
    lacking.rows = {{1.5}};
    EXPECT_EQ(errorOf([&] { data.SetData(lacking); }),
              "O campo 'DSLOCALENTRCLIENTE' declarado em cdsLocalEntrega não está nos dados.");

    // The cell "12" could be read as a number, yet the packet is refused, because the type given
    // for the column is what counts.
    DataPacket mistyped = good;
    mistyped.fields[0].type = ftString;
    mistyped.rows = {{u"12"_s, u"x"_s}};
    EXPECT_EQ(errorOf([&] { data.SetData(mistyped); }),
              "O campo 'NRLOCALENTRCLIENTE' de cdsLocalEntrega espera o tipo float, e os dados "
              "trazem string.");

    // One value for two fields. A short row is refused instead of being filled up with nulls.
    DataPacket ragged = good;
    ragged.rows = {{1}};
    EXPECT_THROW(data.SetData(ragged), EDatabaseError);

    // The content of the first packet is still there after three refusals, so SetData has to
    // finish its checks before it gives up the old rows.
    EXPECT_TRUE(data.Active());
    EXPECT_EQ(data.FieldByName(u"DSLOCALENTRCLIENTE"_s)->AsString(), u"Depósito"_s);
}

TEST(ClientDataSet, ClosingDropsTheContent)
{
    TClientDataSet data;
    data.setObjectName(u"cds"_s);
    data.SetData(threadConfigs());
    // The rows go with Close, and Open has nothing to fetch them from. Another SetData is needed
    // to open the dataset again.
    data.Close();
    EXPECT_EQ(errorOf([&] { data.Open(); }), "cds: não há dados para abrir.");
}

TEST(ClientDataSetIndex, TheDescendingIndexOrdersTheRowsFromTheGreatest)
{
    TClientDataSet data;
    data.setObjectName(u"cdsConfigThreads"_s);
    // The index is defined and chosen while there is no data yet; SetData must then apply it to
    // the rows it brings.
    data.IndexDefs().Add(u"idxCdRelatCfThr"_s, u"CDRELATCFTHR"_s, ixDescending);
    data.SetIndexName(u"idxCdRelatCfThr"_s);
    data.SetData(threadConfigs());
    EXPECT_EQ(codes(data), (QList<int>{10, 7, 3, 1}));

    // An order given by field names takes the place of the named index, so IndexName becomes empty
    // and the order turns ascending.
    data.SetIndexFieldNames(u"CDRELATCFTHR"_s);
    EXPECT_EQ(data.IndexName(), QString());
    EXPECT_EQ(codes(data), (QList<int>{1, 3, 7, 10}));

    data.SetIndexFieldNames(QString());
    EXPECT_EQ(codes(data), (QList<int>{3, 10, 1, 7})) << "no index: the packet's order";
    EXPECT_EQ(data.Data().rows.first().size(), 2) << "Data carries the packet's fields only";
}

TEST(ClientDataSetIndex, TextIndexesAndUnknownNames)
{
    TClientDataSet data;
    data.setObjectName(u"cds"_s);
    data.IndexDefs().Add(u"idxNome"_s, u"NMRELAT;CDRELATCFTHR"_s, ixCaseInsensitive);
    // A definition may name a column that is not there. The error comes when the index is chosen,
    // further down.
    data.IndexDefs().Add(u"idxFalta"_s, u"NMFALTA"_s, 0);
    // Index names are compared without regard to case, so this one collides with idxNome.
    EXPECT_THROW(data.IndexDefs().Add(u"IDXNOME"_s, u"NMRELAT"_s), EDatabaseError);
    data.SetData(threadConfigs());

    data.SetIndexName(u"idxNome"_s);
    // Without case the names sort as A, b, B, c. The tie between b and B is settled by the second
    // field, code 1 before code 7, which gives 10, 1, 7, 3.
    EXPECT_EQ(codes(data), (QList<int>{10, 1, 7, 3}));
    data.SetIndexFieldNames(u"NMRELAT"_s);
    EXPECT_EQ(codes(data), (QList<int>{10, 7, 1, 3})) << "upper case sorts first by code point";

    // Both refusals must leave the order by NMRELAT working, so the name and the columns have to
    // be checked before the index in force is dropped.
    EXPECT_EQ(errorOf([&] { data.SetIndexName(u"idxNenhum"_s); }),
              "cds: o índice 'idxNenhum' não foi definido.");
    EXPECT_EQ(errorOf([&] { data.SetIndexName(u"idxFalta"_s); }),
              "cds: o campo 'NMFALTA' do índice 'idxFalta' não está nos dados.");
    EXPECT_EQ(data.IndexFieldNames(), u"NMRELAT"_s) << "a refused index leaves the one in force";
    EXPECT_EQ(codes(data), (QList<int>{10, 7, 1, 3}));
}

// `name` becomes part of the test's name, so it must keep to letters and digits. `errorPart` is a
// piece of the message, enough to tell one reason from another.
struct BadPacketCase
{
    const char *name;
    const char *json;
    const char *errorPart;
};

void PrintTo(const BadPacketCase &c, std::ostream *os)
{
    *os << c.name;
}

class DataPacketJsonBad : public ::testing::TestWithParam<BadPacketCase>
{
};

TEST_P(DataPacketJsonBad, IsRefusedSayingWhy)
{
    const BadPacketCase &row = GetParam();
    // Text that does not parse would give an empty object here and test nothing but the missing
    // "fields" list, so the faults in the table must be in the content and not in the JSON syntax.
    const QJsonObject json = QJsonDocument::fromJson(QByteArray(row.json)).object();
    const DataPacketResult result = DataPacket::fromJson(json);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error.indexOf(QString::fromUtf8(row.errorPart)), -1)
        << result.error.toStdString();
}

// Rows are counted from 1 in the messages: in TextInInteger the cell 1 passes and "2" fails in row
// 2. Field names differing only in case are duplicates, and neither text nor numbers are converted
// to fit the column.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataPacketJsonBad,
    ::testing::Values(
        BadPacketCase{"NoFields", R"({"rows":[]})", "falta a lista \"fields\""},
        BadPacketCase{"UnnamedField", R"({"fields":[{"type":"string"}]})", "não tem nome"},
        BadPacketCase{"UnknownType", R"({"fields":[{"name":"A","type":"money"}]})",
                      "tipo desconhecido 'money'"},
        BadPacketCase{"DuplicateField",
                      R"({"fields":[{"name":"A","type":"string"},{"name":"a","type":"string"}]})",
                      "aparece duas vezes"},
        BadPacketCase{"ShortRow", R"({"fields":[{"name":"A","type":"string"}],"rows":[[]]})",
                      "a linha 1 tem 0 valores para 1 campos"},
        BadPacketCase{"TextInInteger",
                      R"({"fields":[{"name":"N","type":"integer"}],"rows":[[1],["2"]]})",
                      "linha 2 no campo N não é do tipo integer"},
        BadPacketCase{"FractionInInteger",
                      R"({"fields":[{"name":"N","type":"integer"}],"rows":[[1.5]]})",
                      "não é do tipo integer"},
        BadPacketCase{"NumberInText", R"({"fields":[{"name":"A","type":"string"}],"rows":[[7]]})",
                      "não é do tipo string"},
        BadPacketCase{"BadDate",
                      R"({"fields":[{"name":"D","type":"date"}],"rows":[["31/12/2024"]]})",
                      "não é do tipo date"}),
    [](const ::testing::TestParamInfo<BadPacketCase> &info) { return info.param.name; });

TEST(DataPacketJson, ReadsTypedCellsAndWritesThemBack)
{
    // The second row is null except for its float, so that empty cells are read in text, integer
    // and datetime columns.
    const QByteArray text = R"({"fields":[{"name":"IDMARCADO","type":"fixedchar","size":1},
        {"name":"NRLOCALENTRCLIENTE","type":"float"},{"name":"QT","type":"integer"},
        {"name":"DT","type":"datetime"}],
        "rows":[["S",12,3,"2024-03-05T10:20:30.000"],[null,2.5,null,null]]})";
    const DataPacketResult result = DataPacket::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const DataPacket &packet = result.packet;
    ASSERT_EQ(packet.fields.size(), 4);
    EXPECT_EQ(packet.fields[0].type, ftFixedChar);
    EXPECT_EQ(packet.fields[0].size, 1);
    EXPECT_EQ(packet.rows[0][1].toDouble(), 12.0);
    // JSON has one number type. The cell must come out as an int because its column says integer,
    // just as the bare 12 beside it is read for a float column.
    EXPECT_EQ(packet.rows[0][2].metaType().id(), QMetaType::Int);
    EXPECT_EQ(packet.rows[0][3].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_TRUE(packet.rows[1][0].isNull());

    // Comparing the rows after a second reading shows that types and nulls survive toJson as well.
    const DataPacketResult again = DataPacket::fromJson(packet.toJson());
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.packet.rows, packet.rows);
    EXPECT_EQ(again.packet.fields[1].name, u"NRLOCALENTRCLIENTE"_s);
}
