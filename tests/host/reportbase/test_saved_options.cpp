// Saved options of the base screen: a save and load round trip of every filter kind and of the
// derived screen's own lines, Tag 99 left alone, radios restored without their click handlers,
// named sets with a default chosen in the dialog, relative dates across a month boundary, a
// damaged file, a file cut anywhere, and a save interrupted before it completes.
#include "support/MessageRecorder.h"

#include <components/TDateEditPlus.h>
#include <reportbase/OptionSetsDialog.h>
#include <reportbase/RelativeDate.h>
#include <reportbase/SavedOptions.h>
#include <reportbase/TfrmDadosBkgRel.h>
#include <vcl/TEdit.h>
#include <vcl/TGroupBox.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSpeedButton.h>
#include <vcl/TStringList.h>

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Gives gtest a std::string, so that a failed comparison prints readable text and the expected
// value can be a plain literal.
std::string s(const QString &text)
{
    return text.toStdString();
}

// A report screen with one filter of every kind.
class FilterScreen : public TfrmDadosBkgRel
{
public:
    FilterScreen()
    {
        lista = make<TRadioButton>("rbtLista");
        todos = make<TRadioButton>("rbtTodos");
        todos->SetChecked(true);
        lista->OnClick = [this](TObject *) { ++listaClicks; };
        codigo = make<TEdit>("edtCodigo");
        produto = make<TMaskEdit>("medProduto");
        // The "0" in the mask keeps its literal dots out of Text: "101001" is what Text gives,
        // while EditText shows "1.01.001".
        produto->SetEditMask(u"9.99.999;0;_"_s);
        de = make<TDateEditPlus>("depDe");
        ate = make<TDateEditPlus>("depAte");
        fixo = make<TEdit>("edtFixo");
        // This tag makes a restore leave the control's text alone, whatever the loaded set holds
        // for it.
        fixo->SetTag(TagKeepOnRestore);
    }

    // Creates the control as a child of grbDadosRel, the filter group box. The object name matters
    // as well as the parent, since saved lines such as "ctl:edtCodigo=novo" carry control names.
    template<class T>
    T *make(const char *name)
    {
        auto *control = new T(grbDadosRel);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }

    TRadioButton *lista, *todos;
    TEdit *codigo, *fixo;
    TMaskEdit *produto;
    TDateEditPlus *de, *ate;
    // Runs of lista's OnClick. A test zeroes it just before a load, so that clicks caused by its
    // own SetChecked calls do not count.
    int listaClicks = 0;
};

class SavedOptionsTest : public ::testing::Test
{
protected:
    // The "opcoes" folder does not exist yet, because QTemporaryDir makes only its own directory.
    // The first save has to create it.
    void SetUp() override { screen.SetOptionsFile(path); }

    QDate day(int y, int m, int d) { return QDate(y, m, d); }

    // The order of these members matters: path is built from dir, and the recorder is there before
    // the screen and outlives it. Destruction runs backwards, so the folder is removed last.
    QTemporaryDir dir;
    QString path = dir.filePath(u"opcoes/OMV07230.opc"_s);
    MessageRecorder recorder;
    FilterScreen screen;
};

TEST_F(SavedOptionsTest, EveryFilterKindAndTheScreensOwnLinesMakeTheRoundTrip)
{
    // The state to be saved. The date ate is left unset on purpose, so that the set also carries
    // an empty date.
    screen.lista->SetChecked(true);
    screen.codigo->SetText(u"0002"_s);
    screen.produto->SetText(u"101001"_s);
    screen.de->SetDate(TDateTime::fromDate(day(2024, 3, 5)));
    screen.fixo->SetText(u"MATRIZ"_s);
    screen.Opcoes().SetValues(u"stCliente"_s, u",000004,000022,"_s);
    // The first flag makes this the default set, the one a load without a name takes. The second
    // asks for dates to be kept relative to the day; here it is off, so 5 March 2024 must come
    // back as that very date.
    ASSERT_TRUE(screen.SaveOptionSet(u"Março"_s, true, false));

    // Every value now differs from the saved one, so a load that skipped a control would show up
    // below.
    screen.todos->SetChecked(true);
    screen.codigo->SetText(u"9"_s);
    screen.produto->SetText({});
    screen.de->SetDate(TDateTime::fromDate(day(2025, 1, 1)));
    screen.ate->SetDate(TDateTime::fromDate(day(2025, 1, 2)));
    screen.fixo->SetText(u"FILIAL DO USUÁRIO"_s);
    screen.Opcoes().SetValues(u"stCliente"_s, {});
    // A name the saved set does not have. It must be gone after the load, which tells replacing
    // the list from merging into it.
    screen.Opcoes().SetValues(u"stOutro"_s, u"x"_s);
    screen.listaClicks = 0;

    ASSERT_TRUE(screen.LoadOptionSet(u"março"_s)) << "set names compare without case";
    EXPECT_TRUE(screen.lista->Checked());
    EXPECT_FALSE(screen.todos->Checked());
    EXPECT_EQ(screen.listaClicks, 0) << "a restore runs no click handler";
    EXPECT_EQ(s(screen.codigo->Text()), "0002");
    EXPECT_EQ(s(screen.produto->Text()), "101001");
    EXPECT_EQ(s(screen.produto->EditText()), "1.01.001");
    EXPECT_EQ(screen.de->GetDate().date(), day(2024, 3, 5));
    EXPECT_FALSE(screen.ate->IsValidDate()) << "an empty date comes back empty";
    EXPECT_EQ(s(screen.fixo->Text()), "FILIAL DO USUÁRIO") << "Tag 99 keeps what the screen set";
    EXPECT_EQ(s(screen.Opcoes().Values(u"stCliente"_s)), ",000004,000022,");
    EXPECT_TRUE(screen.Opcoes().Values(u"stOutro"_s).isEmpty()) << "the list is the saved one";
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SavedOptionsTest, RelativeDatesGiveTheMonthOfTheDayTheyAreLoaded)
{
    // Seen from 20 January, these two dates are the first and the last day of the month. Loaded on
    // 10 February 2024 they become 1 and 29 February, so the end follows the length of the month
    // instead of staying at 31. The day is passed in, which keeps the test independent of the
    // clock.
    screen.de->SetDate(TDateTime::fromDate(day(2024, 1, 1)));
    screen.ate->SetDate(TDateTime::fromDate(day(2024, 1, 31)));
    ASSERT_TRUE(screen.SaveOptionSet(u"Mês corrente"_s, true, true, day(2024, 1, 20)));
    ASSERT_TRUE(screen.LoadOptionSet({}, day(2024, 2, 10)));
    EXPECT_EQ(screen.de->GetDate().date(), day(2024, 2, 1));
    EXPECT_EQ(screen.ate->GetDate().date(), day(2024, 2, 29));

    // Seen from 20 January, the 19th is yesterday and the 20th today; on 1 March 2024 that gives
    // 29 February and 1 March. This set is not the default, so it has to be loaded by name.
    screen.de->SetDate(TDateTime::fromDate(day(2024, 1, 19)));
    screen.ate->SetDate(TDateTime::fromDate(day(2024, 1, 20)));
    ASSERT_TRUE(screen.SaveOptionSet(u"Ontem e hoje"_s, false, true, day(2024, 1, 20)));
    ASSERT_TRUE(screen.LoadOptionSet(u"Ontem e hoje"_s, day(2024, 3, 1)));
    EXPECT_EQ(screen.de->GetDate().date(), day(2024, 2, 29));
    EXPECT_EQ(screen.ate->GetDate().date(), day(2024, 3, 1));
}

// One text, the anchor and shift it must parse to, and the date it must give when today is the
// given day.
struct RelativeCase
{
    const char *name;
    QString text;
    RelativeDate::Anchor anchor;
    // Signed shift added to the anchor's date; 0 when the text has no "+n" or "-n".
    int days;
    QDate today;
    QDate expected;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of a dump of
// its bytes.
void PrintTo(const RelativeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RelativeDates : public ::testing::TestWithParam<RelativeCase>
{};

TEST_P(RelativeDates, ReadWriteAndResolve)
{
    const RelativeCase &c = GetParam();
    const auto parsed = RelativeDate::parse(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, (RelativeDate{c.anchor, c.days}));
    // Writing must give back the text that was read, apart from spaces around it, so a zero shift
    // is written as the bare anchor and not as "hoje+0".
    EXPECT_EQ(s(parsed->text()), s(c.text.trimmed()));
    EXPECT_EQ(parsed->resolve(c.today), c.expected);
}

// The shift is applied after the anchor is resolved: "início do mês+9" on 20 February is 1
// February plus 9, the 10th, and "início do ano-1" in 2024 is 31 December 2023. "hoje-7" on 3
// March 2024 crosses the leap day and gives 25 February. The case names become part of the test
// names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RelativeDates,
    ::testing::Values(
        RelativeCase{"Today", u"hoje"_s, RelativeDate::Anchor::Today, 0, QDate(2024, 3, 1),
                     QDate(2024, 3, 1)},
        RelativeCase{"YesterdayOverAMonth", u"ontem"_s, RelativeDate::Anchor::Yesterday, 0,
                     QDate(2024, 3, 1), QDate(2024, 2, 29)},
        RelativeCase{"MonthStartShifted", u"início do mês+9"_s, RelativeDate::Anchor::MonthStart, 9,
                     QDate(2024, 2, 20), QDate(2024, 2, 10)},
        RelativeCase{"MonthEndLeapYear", u"fim do mês"_s, RelativeDate::Anchor::MonthEnd, 0,
                     QDate(2024, 2, 3), QDate(2024, 2, 29)},
        RelativeCase{"YearStartBack", u"início do ano-1"_s, RelativeDate::Anchor::YearStart, -1,
                     QDate(2024, 6, 6), QDate(2023, 12, 31)},
        RelativeCase{"TodayWeekAgo", u"hoje-7"_s, RelativeDate::Anchor::Today, -7,
                     QDate(2024, 3, 3), QDate(2024, 2, 25)}),
    [](const ::testing::TestParamInfo<RelativeCase> &info) { return info.param.name; });

// An unknown word, an absolute date and a shift that is no number each give no value, rather than
// falling back to some anchor.
TEST(RelativeDateText, RefusesWhatIsNoRelativeDate)
{
    EXPECT_FALSE(RelativeDate::parse(u"amanhã"_s).has_value());
    EXPECT_FALSE(RelativeDate::parse(u"2024-03-05"_s).has_value());
    EXPECT_FALSE(RelativeDate::parse(u"hoje+x"_s).has_value());
}

TEST_F(SavedOptionsTest, TheDefaultSetLoadsByDefaultAndTheDialogPicksAnother)
{
    screen.codigo->SetText(u"A"_s);
    ASSERT_TRUE(screen.SaveOptionSet(u"Alfa"_s, true, false));
    screen.codigo->SetText(u"B"_s);
    ASSERT_TRUE(screen.SaveOptionSet(u"Beta"_s, false, false));
    // A value neither set holds, so that "A" afterwards can only come from the load.
    screen.codigo->SetText(u"?"_s);
    ASSERT_TRUE(screen.LoadOptionSet({}));
    EXPECT_EQ(s(screen.codigo->Text()), "A");

    screen.show();
    QStringList shown;
    // Scheduled before the click because the click opens a modal dialog and returns only once it
    // is closed. The timer fires inside the dialog's own event loop, where it can read the list
    // and press the keys.
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<OptionSetsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *list = dialog->findChild<QListWidget *>(u"lstConjuntos"_s);
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        // The list opens on the default set, so one Down reaches Beta, and Return accepts it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    QTest::mouseClick(screen.sbtLoadOpc, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{u"Alfa (padrão)"_s, u"Beta"_s}));
    EXPECT_EQ(s(screen.codigo->Text()), "B");
}

TEST_F(SavedOptionsTest, ADamagedFileIsNamedAndTheScreenStaysAsItWas)
{
    ASSERT_TRUE(screen.SaveOptionSet(u"Alfa"_s, true, false));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A set header without its closing bracket, then a loose line. Alfa, before them, is still
    // intact, yet loading it must fail too: one bad line refuses the whole file.
    file.write("[Beta\nlinha solta\n");
    file.close();
    // The exact bytes after the damage, compared at the end to show that the refused save wrote
    // nothing.
    const QByteArray damaged = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Neither value is in the file, so a load that applied part of the set before failing would
    // change one of them.
    screen.codigo->SetText(u"como estava"_s);
    screen.Opcoes().SetValues(u"stCliente"_s, u",1,"_s);
    EXPECT_FALSE(screen.LoadOptionSet(u"Alfa"_s));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
    EXPECT_NE(s(recorder.lastText()).find(s(path)), std::string::npos) << s(recorder.lastText());
    EXPECT_NE(s(recorder.lastText()).find("um nome de conjunto sem o ']' final"), std::string::npos)
        << s(recorder.lastText());
    EXPECT_EQ(s(screen.codigo->Text()), "como estava");
    EXPECT_EQ(s(screen.Opcoes().Values(u"stCliente"_s)), ",1,");

    // Saving over it would lose what it holds: refused, the file untouched.
    EXPECT_FALSE(screen.SaveOptionSet(u"Gama"_s, false, false));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), damaged);
}

TEST_F(SavedOptionsTest, ASaveInterruptedBeforeItCompletesLeavesTheWholeOldFile)
{
    screen.codigo->SetText(u"velho"_s);
    ASSERT_TRUE(screen.SaveOptionSet(u"Alfa"_s, true, false));
    const SavedOptionsFile file(path);
    SavedOptionsContent content = file.read();
    ASSERT_TRUE(content.ok());
    // Changes only the content in memory. The long line makes the new file far larger than the old
    // one.
    content.put({u"Beta"_s, {u"ctl:edtCodigo=novo"_s, u"stCliente="_s + QString(200000, u'7')}});
    // The callback runs before the write completes, so throwing from it stands for a crash at that
    // point. The exception must reach the caller, and the old file must still be the one under the
    // real name.
    EXPECT_THROW(file.write(content, [] { throw std::runtime_error("queda de energia"); }),
                 std::runtime_error);

    const SavedOptionsContent after = file.read();
    ASSERT_TRUE(after.ok()) << s(after.error);
    ASSERT_EQ(after.sets.size(), 1);
    EXPECT_EQ(s(after.sets[0].name), "Alfa");
    EXPECT_EQ(QDir(dir.filePath(u"opcoes"_s)).entryList(QDir::Files),
              QStringList{u"OMV07230.opc"_s})
        << "no half-written file is left behind";
    ASSERT_TRUE(screen.LoadOptionSet({}));
    EXPECT_EQ(s(screen.codigo->Text()), "velho");
}

// A file cut at any byte (a full disk, a copy that stopped) is refused naming the file, never
// read as fewer sets or a set with fewer lines; a whole file of the older form is still read.
TEST(SavedOptionsFileTest, AFileCutAnywhereIsRefusedAndTheOlderFormStillReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OMV07230.opc"_s);
    const SavedOptionsFile file(path);
    SavedOptionsContent content;
    content.defaultSet = u"Mensal"_s;
    content.put({u"Mensal"_s, {u"ctl:rbtLCliente=1"_s, u"stCliente=,000004,000007,"_s}});
    content.put({u"Anual"_s, {u"ctl:rbtTCliente=1"_s}});
    // write returns the error text, so an empty string means success.
    ASSERT_EQ(file.write(content), QString());
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // The uncut file reads well, so each refusal below is due to the cut alone.
    ASSERT_TRUE(file.read().ok());

    // Replaces the file with the given text and reads it back through the same path. The file is
    // closed before reading, so that buffered bytes are on disk.
    const auto readCut = [&](const QByteArray &text) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return SavedOptionsContent{};
        out.write(text);
        out.close();
        return file.read();
    };
    // Runs from 0, an empty file, to one byte short of the whole, so losing even the last byte
    // must be noticed. The full length is left out because it is valid.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        const SavedOptionsContent read = readCut(bytes.left(cut));
        EXPECT_FALSE(read.ok()) << "cut after " << cut << " bytes: " << bytes.left(cut).toStdString();
        EXPECT_TRUE(read.error.contains(path)) << s(read.error);
        EXPECT_TRUE(read.sets.isEmpty());
    }

    const SavedOptionsContent older = readCut(
        "# Opções salvas\npadrao=Mensal\n[Mensal]\nstCliente=,000004,\n");
    ASSERT_TRUE(older.ok()) << s(older.error);
    EXPECT_EQ(s(older.defaultSet), "Mensal");
    ASSERT_EQ(older.sets.size(), 1);
    // A set's line is kept whole, name and value together; the comment and the "padrao=" line
    // above the first header do not count as lines of a set.
    EXPECT_EQ(older.sets[0].lines, QStringList{u"stCliente=,000004,"_s});
}

// Every text of the options dialogs with a mnemonic works it: Alt+C reaches the list of sets
// from the buttons (the label shows no literal '&'), Alt+A cancels.
TEST(OptionSetsDialogTest, MnemonicsReachTheListAndTheButtons)
{
    OptionSetsDialog dialog(OptionSetsDialog::Mode::Load, {u"Alfa"_s, u"Beta"_s}, u"Alfa"_s);
    dialog.show();
    // Mnemonics are shortcuts, and Qt delivers those only in the active window, hence the
    // activation and the wait before any key is sent.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *list = dialog.findChild<QListWidget *>(u"lstConjuntos"_s);
    auto *ok = dialog.findChild<QPushButton *>(u"btnOk"_s);
    ASSERT_TRUE(list && ok);
    // Focus starts on the button, so finding it on the list afterwards proves that Alt+C moved it.
    ok->setFocus();
    ASSERT_TRUE(ok->hasFocus());
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
    // A mnemonic clicks its button after a short press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
