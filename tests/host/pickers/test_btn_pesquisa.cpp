// The lookup button: before-search may stop the search, the button opens the dataset itself,
// an empty list shows its text, PesqChave opens the list on the field's record, and after-search
// fires on the record the chooser picked, never when nothing was picked. Also the flat button.
#include <pickers/TBtnPesquisa.h>
#include <components/TButtonFlat.h>

#include <support/MessageRecorder.h>
#include <vcl/Exceptions.h>
#include <vcl/TDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TEdit.h>
#include <vcl/TField.h>
#include <vcl/TForm.h>
#include <vcl/TMainForm.h>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gives gtest a UTF-8 std::string, which compares with the narrow literals below and prints as
// readable text when a check fails.
std::string s(const QString &text)
{
    return text.toStdString();
}

// A branch table held in memory: opened, read and closed through the dataset's own protocol.
class BranchTable : public TDataSet
{
public:
    QList<QVariantList> rows{{u"0001"_s, u"MATRIZ"_s}, {u"0002"_s, u"FILIAL NORTE"_s},
                             {u"0003"_s, u"FILIAL SUL"_s}};
    // Counts only opens that succeed, because InternalOpen throws before it reaches the increment.
    int opens = 0;
    bool failOpen = false;

    // Closes while this class's overrides still exist. Once the base destructor runs, a virtual
    // call no longer reaches InternalClose here.
    ~BranchTable() override { Close(); }

protected:
    QList<TFieldDef> InternalOpen() override
    {
        if (failOpen)
            throw EDatabaseError(u"Banco de dados indisponível."_s);
        ++opens;
        return {{u"CDFILIAL"_s, ftString, 4}, {u"NMFILIAL"_s, ftString, 40}};
    }
    bool InternalFetch(int, QList<QVariantList> &out) override
    {
        // The whole list goes out in one batch, and the unnamed int is ignored.
        out = rows;
        return false;
    }
    void InternalClose() override {}
};

// The three callbacks append to one list in call order, so a test compares the whole course of a
// search at once. The pick and the two flags are read when a callback runs, so a test may change
// them between clicks.
class BtnPesquisaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.setObjectName(u"qryFilial"_s);
        source.SetDataSet(&table);
        edtCdFilial = new TEdit(&form);
        edtCdFilial->setObjectName(u"edtCdFilial"_s);
        button = new TBtnPesquisa(&form);
        button->setObjectName(u"btnFilial"_s);
        button->SetCampo(edtCdFilial);
        button->SetTitulo(u"Filial"_s);
        button->SetDataSource(&source);
        button->SetMsgVazio(u"Não há filial cadastrada. "_s);
        button->OnBeforePesq = [this](TObject *sender, bool &cancel) {
            EXPECT_EQ(sender, button);
            events.push_back(table.Active() ? "before(open)" : "before(closed)");
            // Writes the flag only to stop the search. Otherwise it stays as the button passed it,
            // so the tests also depend on its starting value.
            if (cancelInBefore)
                cancel = true;
            if (failInBefore)
                throw EDatabaseError(u"Servidor de aplicação indisponível."_s);
        };
        // Reads the code from the table's current record, so the entry proves where the table
        // stands when the event fires.
        button->OnAfterPesq = [this](TObject *sender) {
            EXPECT_EQ(sender, button);
            events.push_back("after(" + s(table.FieldByName(u"CDFILIAL"_s)->AsString()) + ")");
        };
        // Stands in for the dialog. The entry is written before Locate moves the table, so it
        // names the record the list would open on. An empty pick answers false, as a user who
        // chooses nothing.
        button->SetChooser([this](TBtnPesquisa &b) {
            EXPECT_EQ(&b, button);
            events.push_back("choose(" + s(table.FieldByName(u"CDFILIAL"_s)->AsString()) + ")");
            if (pick.isEmpty())
                return false;
            return table.Locate(u"CDFILIAL"_s, pick);
        });
    }

    TForm form;
    BranchTable table;
    TDataSource source;
    TEdit *edtCdFilial = nullptr;
    TBtnPesquisa *button = nullptr;
    MessageRecorder recorder;
    std::vector<std::string> events;
    QString pick;
    bool cancelInBefore = false;
    bool failInBefore = false;
};

TEST_F(BtnPesquisaTest, OpensTheDatasetAndFiresAfterSearchOnThePickedRecord)
{
    pick = u"0002"_s;
    button->Click();
    // The button opens the table on 0001, the chooser moves it to 0002, and after-search reads
    // 0002.
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)", "choose(0001)", "after(0002)"}));
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(s(table.FieldByName(u"NMFILIAL"_s)->AsString()), "FILIAL NORTE");
    EXPECT_TRUE(recorder.messages.empty());

    // A second search keeps the open dataset and starts again from its first record.
    events.clear();
    // The table still stands on 0002 here, so choose(0001) below shows a move back to the top, and
    // an open count of 1 shows that it was not reopened.
    pick = u"0003"_s;
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(open)", "choose(0001)", "after(0003)"}));
    EXPECT_EQ(table.opens, 1);
}

TEST_F(BtnPesquisaTest, AMouseClickSearchesAndLeavesTheFocusWhereItWas)
{
    // A widget reports focus only in the active window, so the form must be shown and active
    // before the focus check means anything.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edtCdFilial->setFocus();
    pick = u"0001"_s;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(events.back(), "after(0001)");
    EXPECT_TRUE(edtCdFilial->hasFocus());
}

TEST_F(BtnPesquisaTest, NothingPickedFiresNoAfterSearch)
{
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)", "choose(0001)"}));
}

TEST_F(BtnPesquisaTest, BeforeSearchStopsItByFlagOrByFailure)
{
    cancelInBefore = true;
    // With a pick set, a search that ran on in spite of the flag would add choose and after
    // entries.
    pick = u"0002"_s;
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)"}));
    EXPECT_FALSE(table.Active());

    // A failure reaches the default handler, which shows it; the search does not go on.
    events.clear();
    cancelInBefore = false;
    failInBefore = true;
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)"}));
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(s(recorder.lastText()), "Servidor de aplicação indisponível.");

    // A before-search that leaves the flag as it came lets the search run.
    events.clear();
    failInBefore = false;
    // The pick is still 0002 from the start of the test, so the search now runs to its end.
    button->Click();
    EXPECT_EQ(events.back(), "after(0002)");
}

TEST_F(BtnPesquisaTest, AFailingOpenIsShownAndStopsTheSearch)
{
    table.failOpen = true;
    pick = u"0001"_s;
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)"}));
    // Looks for the text within the message, so other words around it are allowed.
    EXPECT_NE(recorder.lastText().indexOf(u"Banco de dados indisponível."_s), -1)
        << s(recorder.lastText());
}

TEST_F(BtnPesquisaTest, AnEmptyListShowsItsTextInsteadOfTheDialog)
{
    // The table still opens with its two fields but has no row, and the chooser is not called.
    table.rows.clear();
    pick = u"0001"_s;
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)"}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(s(recorder.messages[0].text), "Não há filial cadastrada. ");
}

TEST_F(BtnPesquisaTest, PesqChaveOpensTheListOnTheFieldsRecord)
{
    // The pick stays empty in this test, so entry 0 is the before-search, entry 1 is the chooser's
    // starting record, and no after-search follows.
    edtCdFilial->SetText(u"0003"_s);
    button->Click();
    EXPECT_EQ(events.at(1), "choose(0001)"); // PesqChave off: the list starts at the top

    events.clear();
    button->SetPesqChave(true);
    button->Click();
    EXPECT_EQ(events.at(1), "choose(0003)");

    events.clear();
    // The table stands on 0003 from the last click, so choose(0001) shows that a failed lookup
    // goes back to the top.
    edtCdFilial->SetText(u"9999"_s); // no such record: the top again
    button->Click();
    EXPECT_EQ(events.at(1), "choose(0001)");
}

TEST_F(BtnPesquisaTest, WithoutADatasetTheUserIsTold)
{
    // Only the link from source to table is cut. The before-search handler reads the table
    // directly, so it still runs and records it as closed.
    source.SetDataSet(nullptr);
    button->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"before(closed)"}));
    EXPECT_EQ(s(recorder.lastText()), "O botão de pesquisa 'btnFilial' não tem um conjunto de dados.");
}

TEST(TButtonFlat, IsAFlatButtonThatTakesNoFocus)
{
    TButtonFlat flat;
    EXPECT_TRUE(flat.Flat());
    EXPECT_EQ(flat.focusPolicy(), Qt::NoFocus);
    int clicks = 0;
    flat.OnClick = [&](TObject *sender) {
        EXPECT_EQ(sender, &flat);
        ++clicks;
    };
    // Sends press and release events to the widget, so OnClick is reached as it is by a user's
    // click and not by a direct call.
    QTest::mouseClick(&flat, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace
