// File names made from report titles: one name in one folder, within the bytes the file system
// takes with room for suffixes, cut between whole characters.
#include <reports/ReportFileName.h>

#include <QFile>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NameCase
{
    const char *name;
    QString title;
    QString stem;   // the whole stem expected, or empty to check only its bounds
    QString begins; // what it starts with
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportFileNames : public ::testing::TestWithParam<NameCase>
{
};

} // namespace

TEST_P(ReportFileNames, OneShortEnoughNameCutOnACharacter)
{
    const NameCase &c = GetParam();
    const QString stem = reportFileStem(c.title);
    if (!c.stem.isEmpty()) {
        EXPECT_EQ(stem, c.stem);
    }
    EXPECT_TRUE(stem.startsWith(c.begins)) << stem.toStdString();
    const QByteArray bytes = QFile::encodeName(stem);
    EXPECT_LE(bytes.size(), reportFileStemMaxBytes);
    EXPECT_EQ(QFile::decodeName(bytes), stem) << "no character cut in two";
    EXPECT_FALSE(stem.contains(u'/'));
    for (const QChar ch : stem)
        EXPECT_NE(ch.category(), QChar::Other_Control);
    if (c.stem.isEmpty()) {
        // Shortened: the start of the title, cut where a character ends (a letter keeps its
        // accent, a pair of surrogates stays whole).
        ASSERT_TRUE(c.title.startsWith(stem)) << stem.toStdString();
        EXPECT_LT(stem.size(), c.title.trimmed().size());
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.title);
        graphemes.setPosition(stem.size());
        EXPECT_TRUE(graphemes.isAtBoundary()) << stem.toStdString();
        EXPECT_GT(bytes.size(), reportFileStemMaxBytes - 8) << "cut no shorter than it must be";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ReportFileNames,
    ::testing::Values(
        NameCase{"Short", u"Pedidos por cliente"_s, u"Pedidos por cliente"_s, u"Pedidos"_s},
        NameCase{"Slash", u"Entradas/saídas"_s, u"Entradas-saídas"_s, u"Entradas"_s},
        NameCase{"Control", u"Linha\nquebrada\tcom\x01tudo"_s, u"Linha quebrada com tudo"_s,
                 u"Linha"_s},
        NameCase{"DotsFirst", u"../segredo"_s, u"-segredo"_s, u"-"_s},
        NameCase{"Nothing", u" \n "_s, u"relatorio"_s, u"relatorio"_s},
        NameCase{"LongAscii", QString(u"Pedidos "_s).repeated(100), QString(), u"Pedidos"_s},
        NameCase{"LongAccented", QString(u"Relação "_s).repeated(60), QString(), u"Relação"_s},
        NameCase{"LongCombining", QString(u"Relac\u0327a\u0303o "_s).repeated(60), QString(),
                 u"Relac\u0327a\u0303o"_s},
        NameCase{"LongCjk", QString(u"中文报表"_s).repeated(40), QString(), u"中文"_s},
        NameCase{"LongEmoji", QString(u"📦"_s).repeated(100), QString(), u"📦"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportFileNames, TheExtensionFollowsAShortenedStem)
{
    const QString name = reportFileName(QString(u"ção"_s).repeated(200), u"xlsx"_s);
    EXPECT_TRUE(name.endsWith(u"ção.xlsx"_s) || name.endsWith(u"çã.xlsx"_s) ||
                name.endsWith(u"ç.xlsx"_s))
        << name.toStdString();
    EXPECT_LE(QFile::encodeName(name).size(), reportFileStemMaxBytes + 5);
}
