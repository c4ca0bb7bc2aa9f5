// CSV cells written straight into the line's bytes read back, through a CSV parser, as the
// report's plain formatting writes each value: numbers of every kind and sign, nulls, dates as
// ISO text or not, text that needs quoting.
#include "support/ReportRuns.h"

#include <reports/CsvReportSink.h>
#include <reports/ReportValueFormat.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Pushes a small matrix of rows through a CsvReportSink and compares each cell that readCsv
// returns with what formatReportPlainValue gives for the same value and column format. The sink is
// driven in its order of begin, one detail call a row, then finish, and the file is read after
// finish has succeeded. Because that comparison would pass if sink and formatter shared a mistake,
// a few cells are also checked against literal text at the end.
TEST(CsvFields, EveryCellReadsBackAsThePlainFormatWritesIt)
{
    ReportDefinition def;
    def.title = u"Campos"_s;
    const auto column = [](ReportFormat::Kind kind, int decimals = 2) {
        ReportColumn c;
        c.field = c.caption = u"C"_s;
        c.format.kind = kind;
        c.format.decimals = decimals;
        return c;
    };
    def.columns = {column(ReportFormat::Kind::Integer), column(ReportFormat::Kind::Number, 2),
                   column(ReportFormat::Kind::Number, 0), column(ReportFormat::Kind::Date),
                   column(ReportFormat::Kind::DateTime), column(ReportFormat::Kind::Text)};
    // Null but still typed as a string, as opposed to a default QVariant, which is invalid.
    const QVariant null(QMetaType::fromType<QString>());
    const QList<QVariantList> rows{
        {qlonglong(1234567), 1234.5, -0.001, u"2024-03-05T14:30:00.000"_s,
         u"2024-03-05 14:30:07"_s, u"a;b\"c"_s},
        {qlonglong(-42), -0.004, 2.5, u"05/03/2024"_s, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)),
         u"linha\nquebrada"_s},
        {12.7, qlonglong(-9007199254740993LL), 1e20, QDate(2024, 2, 29), u"2024-02-29"_s,
         u"Ação"_s},
        {u"17"_s, u"x"_s, 3, null, null, qlonglong(7)},
        {null, null, null, u"texto"_s, u""_s, null},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"campos.csv"_s);
    CsvReportSink sink;
    QString error;
    ASSERT_TRUE(sink.begin(ReportRunInfo{&def, QString(), QDateTime::currentDateTime()}, path, &error))
        << error.toStdString();
    for (const QVariantList &row : rows)
        sink.detail(row);
    ASSERT_TRUE(sink.finish(&error)) << error.toStdString();

    const QList<QStringList> read = reporttest::readCsv(path);
    ASSERT_EQ(read.size(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r) {
        // An unquoted ';' or line break in a value would change this count, and the loop below
        // indexes by column.
        ASSERT_EQ(read[r + 1].size(), def.columns.size()) << "row " << r;
        for (int c = 0; c < def.columns.size(); ++c)
            EXPECT_EQ(read[r + 1][c], formatReportPlainValue(rows[r][c], def.columns[c].format))
                << "row " << r << " column " << c;
    }
    EXPECT_EQ(read[1][0], u"1234567"_s) << "no digit groups";
    EXPECT_EQ(read[1][1], u"1234,50"_s) << "decimal comma";
    EXPECT_EQ(read[1][5], u"a;b\"c"_s);
    // -0.001 with no decimals rounds to minus zero, whose sign must not reach the file; the same
    // holds for -0.004 at two decimals below.
    EXPECT_EQ(read[1][2], u"0"_s) << "-0 reads as zero";
    EXPECT_EQ(read[2][1], u"0,00"_s);
}
