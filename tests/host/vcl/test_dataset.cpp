// Datasets: rows read on demand, the cursor, declared and made fields, Locate, events, display
// text.
#include "support/ErrorText.h"
#include "support/MessageRecorder.h"

#include <vcl/Exceptions.h>
#include <vcl/TDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TIntegerField.h>
#include <vcl/TStringField.h>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A source of `total` generated rows (CODE "C00000"..., N 0...), counting what it hands out.
class GeneratedDataSet : public TDataSet
{
public:
    // The object name turns up in the error texts the tests expect.
    explicit GeneratedDataSet(int total) : total_(total) { setObjectName(u"qryTeste"_s); }
    ~GeneratedDataSet() override = default;

    int handedOut = 0;
    int opens = 0;
    int closes = 0;

protected:
    QList<TFieldDef> InternalOpen() override
    {
        ++opens;
        // Starts the rows over at each open, so a reopened dataset reads from C00000 again.
        handedOut = 0;
        return {{u"CODE"_s, ftString, 6}, {u"N"_s, ftInteger, 0}};
    }
    // Appends up to maxRows rows and returns whether more are left. A source of 250 asked for 100
    // at a time gives 100, 100 and 50 rows, and the third call returns false; an empty source does
    // so on its first call. The running count supplies both cells, so N is the zero-based row
    // number.
    bool InternalFetch(int maxRows, QList<QVariantList> &rows) override
    {
        for (int i = 0; i < maxRows && handedOut < total_; ++i, ++handedOut)
            rows.append({u"C%1"_s.arg(handedOut, 5, 10, QChar(u'0')), handedOut});
        return handedOut < total_;
    }
    void InternalClose() override { ++closes; }

private:
    int total_;
};

std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace

TEST(DataSetFetch, OpeningAndLocatingReadOnlyWhatIsNeeded)
{
    GeneratedDataSet data(100'000);
    data.Open();
    EXPECT_FALSE(data.IsEmpty());
    // One page is enough to open and to answer IsEmpty.
    EXPECT_EQ(data.handedOut, data.PageSize());
    EXPECT_EQ(text(data.FieldByName(u"code"_s)->AsString()), "C00000");

    // C00250 is row 251 because RecNo counts from 1. With pages of 100 it lies in the third, hence
    // the limit of 300 rows read.
    ASSERT_TRUE(data.Locate(u"CODE"_s, u"C00250"_s));
    EXPECT_EQ(data.RecNo(), 251);
    EXPECT_EQ(data.FieldByName(u"N"_s)->AsInteger(), 250);
    EXPECT_LE(data.handedOut, 300) << "Locate read past its match";

    // An exact count cannot be had without the remaining rows, so asking for it on a large result
    // reads everything.
    EXPECT_EQ(data.RecordCount(), 100'000);
    EXPECT_EQ(data.handedOut, 100'000);
}

TEST(DataSetFetch, NextReadsOnPageByPageAndKeepsWhatItRead)
{
    GeneratedDataSet data(250);
    data.Open();
    int visited = 0;
    // Arriving on the last row does not set Eof; the Next after it does, without moving. That is
    // why the loop sees 250 rows and RecNo ends at 250.
    while (!data.Eof()) {
        EXPECT_EQ(data.FieldByName(u"N"_s)->AsInteger(), visited);
        ++visited;
        data.Next();
    }
    EXPECT_EQ(visited, 250);
    EXPECT_EQ(data.RecNo(), 250) << "Next at the last row stays on it";
    EXPECT_EQ(data.handedOut, 250);

    // Goes from row 250 to row 249, where N is 248, and clears Eof.
    data.Prior();
    EXPECT_FALSE(data.Eof());
    EXPECT_EQ(data.FieldByName(u"N"_s)->AsInteger(), 248);
    data.First();
    EXPECT_TRUE(data.Bof());
    EXPECT_EQ(data.RecNo(), 1);
    data.Prior();
    EXPECT_TRUE(data.Bof());
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_EQ(data.handedOut, 250) << "going back must not read the source again";
    // Last sets Eof at once, unlike reaching the last row with Next.
    data.Last();
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.FieldByName(u"CODE"_s)->AsString(), u"C00249"_s);
}

TEST(DataSetFetch, GridRowsComeWithoutMovingTheCursor)
{
    GeneratedDataSet data(150);
    data.Open();
    TField *code = data.FieldByName(u"CODE"_s);
    // The handler asks the field for its value, so while displayTextAt works on row 120 the field
    // must answer for that row and afterwards for the cursor's row again.
    code->OnGetText = [&](TField *sender, QString &shown, bool) {
        shown = u"<"_s + sender->AsString() + u">"_s;
    };
    EXPECT_TRUE(data.CanFetchMore());
    // Opening has read 100 of the 150 rows; the result is the number of rows added.
    EXPECT_EQ(data.FetchMore(), 50);
    EXPECT_FALSE(data.CanFetchMore());
    // Rows are counted from 0 here, while RecNo counts from 1.
    EXPECT_EQ(data.valueAt(120, code).toString(), u"C00120"_s);
    EXPECT_EQ(data.displayTextAt(120, code), u"<C00120>"_s);
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_EQ(code->AsString(), u"C00000"_s);
}

TEST(DataSetCursor, AnEmptyResultIsEmptyAndReadsAsNull)
{
    GeneratedDataSet data(0);
    data.Open();
    EXPECT_TRUE(data.Active());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.Eof());
    EXPECT_TRUE(data.Bof());
    // RecNo 0 stands for no current row. Reading a field is still allowed and gives null, empty
    // text or 0.
    EXPECT_EQ(data.RecNo(), 0);
    EXPECT_TRUE(data.FieldByName(u"CODE"_s)->IsNull());
    EXPECT_EQ(data.FieldByName(u"CODE"_s)->AsString(), QString());
    EXPECT_EQ(data.FieldByName(u"N"_s)->AsInteger(), 0);
    EXPECT_FALSE(data.Locate(u"CODE"_s, u"C00000"_s));
}

TEST(DataSetCursor, AClosedDatasetRefusesToMove)
{
    GeneratedDataSet data(5);
    // IsEmpty and RecordCount answer on a closed dataset, whereas Next and Locate raise.
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(errorOf([&] { data.Next(); }),
              "qryTeste: operação não permitida com o conjunto de dados fechado.");
    EXPECT_THROW(data.Locate(u"CODE"_s, u"C00001"_s), EDatabaseError);
    EXPECT_EQ(data.RecordCount(), 0);
}

TEST(DataSetFields, MadeFieldsFollowTheResultAndGoAtClose)
{
    GeneratedDataSet data(3);
    // Without declared fields there are none before Open. Those made from the result last until
    // Close, so a caller must look them up again after reopening.
    EXPECT_EQ(data.FieldCount(), 0);
    data.Open();
    ASSERT_EQ(data.FieldCount(), 2);
    EXPECT_EQ(data.Fields(0)->FieldName(), u"CODE"_s);
    EXPECT_NE(dynamic_cast<TStringField *>(data.Fields(0)), nullptr);
    EXPECT_EQ(data.Fields(0)->Size(), 6);
    EXPECT_NE(dynamic_cast<TIntegerField *>(data.Fields(1)), nullptr);
    EXPECT_EQ(data.FindField(u"n"_s), data.Fields(1));
    EXPECT_EQ(errorOf([&] { data.FieldByName(u"NMPRODUTO"_s); }),
              "Campo 'NMPRODUTO' não encontrado em qryTeste.");
    data.Close();
    EXPECT_EQ(data.FieldCount(), 0);
}

TEST(DataSetFields, DeclaredFieldsKeepTheirOrderAndHideOtherColumns)
{
    GeneratedDataSet data(3);
    // Declared in the opposite order to the result, with one name in lower case: columns are found
    // by name without regard to case, and the order of declaration is kept.
    auto *n = new TIntegerField(&data);
    n->SetFieldName(u"N"_s);
    n->SetDataSet(&data);
    auto *code = new TStringField(&data);
    code->SetFieldName(u"code"_s);
    code->SetDisplayLabel(u"Código"_s);
    code->SetDataSet(&data);
    EXPECT_EQ(code->Size(), TStringField::defaultSize);

    data.Open();
    ASSERT_EQ(data.FieldCount(), 2);
    EXPECT_EQ(data.Fields(0), n);
    EXPECT_EQ(data.Fields(1), code);
    EXPECT_EQ(code->AsString(), u"C00000"_s);
    EXPECT_EQ(code->DisplayLabel(), u"Código"_s);
    // With no label set, the field name stands in.
    EXPECT_EQ(n->DisplayLabel(), u"N"_s);
    data.Close();
    EXPECT_EQ(data.FieldCount(), 2) << "declared fields stay after close";
    EXPECT_TRUE(code->IsNull());

    // Destroying a field must take it off the dataset's list, which would otherwise hold a dead
    // pointer.
    delete n;
    EXPECT_EQ(data.FieldCount(), 1);
}

TEST(DataSetFields, ADeclaredFieldMissingOrOfAnotherTypeFailsTheOpen)
{
    {
        GeneratedDataSet data(3);
        auto *name = new TStringField(&data);
        name->SetFieldName(u"NMPRODUTO"_s);
        name->SetDataSet(&data);
        EXPECT_EQ(errorOf([&] { data.Open(); }),
                  "O campo 'NMPRODUTO' declarado em qryTeste não está nos dados.");
        EXPECT_FALSE(data.Active());
        // The missing field is noticed only after InternalOpen has returned the columns, so the
        // failure path has to call InternalClose.
        EXPECT_EQ(data.closes, 1) << "the source opened must be closed again";
    }
    {
        GeneratedDataSet data(3);
        auto *code = new TIntegerField(&data);
        code->SetFieldName(u"CODE"_s);
        code->SetDataSet(&data);
        EXPECT_EQ(errorOf([&] { data.Open(); }),
                  "O campo 'CODE' de qryTeste espera o tipo integer, e os dados trazem string.");
        EXPECT_FALSE(data.Active());
    }
}

TEST(DataSetFields, ConversionsOfTextRaiseForBadNumbers)
{
    GeneratedDataSet data(1);
    data.Open();
    EXPECT_EQ(data.FieldByName(u"N"_s)->AsString(), u"0"_s);
    EXPECT_DOUBLE_EQ(data.FieldByName(u"N"_s)->AsFloat(), 0.0);
    // "C00000" is no number and raises, unlike a null cell, which reads as 0.
    EXPECT_THROW(data.FieldByName(u"CODE"_s)->AsInteger(), EConvertError);
    EXPECT_THROW(data.FieldByName(u"CODE"_s)->AsFloat(), EConvertError);
}

TEST(DataSetLocate, OptionsAndNumbersCompareAsTheySay)
{
    GeneratedDataSet data(20);
    data.Open();
    // Starts away from the first row, so a cursor reset by the failed search would be noticed.
    data.SetRecNo(5);
    EXPECT_FALSE(data.Locate(u"CODE"_s, u"c00007"_s));
    EXPECT_EQ(data.RecNo(), 5) << "a failed Locate leaves the cursor";
    EXPECT_TRUE(data.Locate(u"CODE"_s, u"c00007"_s, loCaseInsensitive));
    EXPECT_EQ(data.RecNo(), 8);
    // The partial key matches from the start of the text. C00000 to C00009 do not begin with
    // "C0001", so C00010 in row 11 is the first hit.
    EXPECT_TRUE(data.Locate(u"CODE"_s, u"C0001"_s, loPartialKey));
    EXPECT_EQ(data.RecNo(), 11);
    // The key need not have the column's type: 12.0 finds the integer 12, and the text "14" finds
    // 14.
    EXPECT_TRUE(data.Locate(u"N"_s, 12.0));
    EXPECT_EQ(data.RecNo(), 13);
    EXPECT_TRUE(data.Locate(u"N"_s, u"14"_s));
    EXPECT_EQ(data.RecNo(), 15);
    EXPECT_TRUE(data.LookupKey(u"CODE"_s, u"C00019"_s));
    EXPECT_FALSE(data.LookupKey(u"CODE"_s, u"C00020"_s));
    EXPECT_EQ(data.RecNo(), 15) << "LookupKey does not move the cursor";
}

TEST(DataSetEvents, BeforeOpenRunsFirstAndItsFailureStopsTheOpen)
{
    GeneratedDataSet data(2);
    std::vector<std::string> log;
    // The handlers check Active as well as their order: the dataset is still closed in BeforeOpen
    // and still open in BeforeClose.
    data.BeforeOpen = [&](TDataSet *sender) {
        EXPECT_EQ(sender, &data);
        EXPECT_FALSE(sender->Active());
        log.push_back("BeforeOpen");
    };
    data.AfterOpen = [&](TDataSet *sender) {
        EXPECT_TRUE(sender->Active());
        log.push_back("AfterOpen");
    };
    data.BeforeClose = [&](TDataSet *sender) {
        EXPECT_TRUE(sender->Active());
        log.push_back("BeforeClose");
    };
    data.AfterClose = [&](TDataSet *sender) {
        EXPECT_FALSE(sender->Active());
        log.push_back("AfterClose");
    };
    data.Open();
    data.Open(); // already open: nothing
    data.Close();
    data.Close();
    EXPECT_EQ(log,
              (std::vector<std::string>{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));

    // The exception leaves Open and reaches the caller. `opens` stays at 1 from the earlier
    // successful Open.
    data.BeforeOpen = [](TDataSet *) { throw EDatabaseError(u"sem filial"_s); };
    EXPECT_EQ(errorOf([&] { data.Open(); }), "sem filial");
    EXPECT_FALSE(data.Active());
    EXPECT_EQ(data.opens, 1) << "the source is not opened when BeforeOpen fails";
}

TEST(DataSetEvents, DisplayTextRunsTheHandlerThroughTheGuard)
{
    MessageRecorder recorder;
    GeneratedDataSet data(1);
    data.Open();
    TField *code = data.FieldByName(u"CODE"_s);
    EXPECT_EQ(code->DisplayText(), u"C00000"_s);

    bool sawDisplay = false;
    code->OnGetText = [&](TField *sender, QString &shown, bool displayText) {
        // The text arrives empty, so a handler that sets nothing would show nothing.
        EXPECT_TRUE(shown.isEmpty());
        // The flag tells the two callers apart: DisplayText passes true and Text passes false.
        sawDisplay = displayText;
        shown = sender->AsString().toLower();
    };
    EXPECT_EQ(code->DisplayText(), u"c00000"_s);
    EXPECT_TRUE(sawDisplay);
    EXPECT_EQ(code->Text(), u"c00000"_s);
    EXPECT_FALSE(sawDisplay);

    // Unlike an error in BeforeOpen, one raised here is shown as a message and does not reach the
    // caller.
    code->OnGetText = [](TField *, QString &, bool) { throw EConvertError(u"máscara ruim"_s); };
    EXPECT_NO_THROW(code->DisplayText());
    EXPECT_EQ(recorder.lastText(), u"máscara ruim"_s);
}

TEST(DataSource, FollowsItsDatasetAndForgetsADestroyedOne)
{
    TDataSource source;
    // Held by a unique_ptr so that the dataset can be destroyed while the source lives on; the
    // source must then return null and not the old address.
    auto data = std::make_unique<GeneratedDataSet>(1);
    source.SetDataSet(data.get());
    EXPECT_EQ(source.DataSet(), data.get());
    data.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
}
