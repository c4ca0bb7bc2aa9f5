// The date edit driven as a user drives it: typed digits fill dd/mm/yyyy, GetDate gives the day
// number (two empty edits equal), CheckValidDate reports an unreadable date, the valid-date colour
// and week-day name follow the text, and the calendar enters a picked day.
#include <components/EmptyString.h>
#include <components/TDateEditPlus.h>

#include <support/MessageRecorder.h>
#include <vcl/Exceptions.h>
#include <vcl/TForm.h>
#include <vcl/TMainForm.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// A shown, active form with two date edits as the screen sets them; the first one focused.
class DateEditTest : public ::testing::Test
{
protected:
    // The order matters: the form must be shown and active before setFocus has any effect that
    // hasFocus can see. The checks stop a test here if the window system gives no focus, before
    // key presses could mislead it.
    void SetUp() override
    {
        form.resize(320, 80);
        depDe = makeEdit(u"depDe"_s, 10);
        depAte = makeEdit(u"depAte"_s, 150);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        depDe->setFocus();
        ASSERT_TRUE(depDe->hasFocus());
    }

    TDateEditPlus *makeEdit(const QString &name, int left)
    {
        auto *edit = new TDateEditPlus(&form);
        edit->setObjectName(name);
        edit->SetBounds(left, 10, 100, 22);
        edit->SetValidDateColor(clBlue);
        edit->SetSaveTime(false);
        return edit;
    }

    // Clears first, so that the digits start at the first position and do not mix with an earlier
    // date. It also moves the focus, which fires OnExit on the edit that had it.
    void type(TDateEditPlus *edit, const QString &keys)
    {
        edit->Clear();
        edit->setFocus();
        QTest::keyClicks(edit, keys);
    }

    TForm form;
    TDateEditPlus *depDe = nullptr;
    TDateEditPlus *depAte = nullptr;
    MessageRecorder recorder;
};

TEST_F(DateEditTest, StartsEmptyAndNotToday)
{
    TDateEditPlus fresh;
    EXPECT_EQ(s(fresh.Text()), "");
    // An empty edit has two faces: Text is empty, while EditText shows the mask with its blanks.
    // EmptyString must accept both, as TwoEmptyEditsGiveEqualDates checks.
    EXPECT_EQ(s(fresh.EditText()), "__/__/____");
    EXPECT_TRUE(EmptyString(fresh.Text()));
    EXPECT_EQ(fresh.GetDate(), TDateTime(0.0));
    EXPECT_FALSE(fresh.IsValidDate());
}

TEST_F(DateEditTest, TypedDigitsFillThePositionsAroundFixedSlashes)
{
    QTest::keyClicks(depDe, u"05012024"_s);
    EXPECT_EQ(s(depDe->EditText()), "05/01/2024");
    EXPECT_EQ(s(depDe->Text()), "05/01/2024");
    EXPECT_EQ(depDe->GetDate(), TDateTime::fromDate(QDate(2024, 1, 5)));
    EXPECT_EQ(depDe->GetDate().value(), 45296.0); // 1899-12-30 + 45296 days
    EXPECT_TRUE(depDe->IsValidDate());

    // Letters and typed slashes do not land in digit positions.
    type(depAte, u"1a2/"_s);
    EXPECT_EQ(s(depAte->EditText()), "12/__/____");
}

TEST_F(DateEditTest, TwoEmptyEditsGiveEqualDates)
{
    // One edit is filled and cleared, the other never touched. Both must give 0, or a comparison
    // of two empty limits would find a difference.
    QTest::keyClicks(depDe, u"05012024"_s);
    depDe->Clear();
    EXPECT_TRUE(EmptyString(depDe->Text()));
    EXPECT_TRUE(EmptyString(depDe->EditText()));
    EXPECT_EQ(depDe->GetDate(), depAte->GetDate());
    EXPECT_EQ(depDe->GetDate(), TDateTime(0.0));
    // Empty is not an error here, although IsValidDate is false for it. A field that must be
    // filled needs a check of its own.
    EXPECT_NO_THROW(depDe->CheckValidDate());
    EXPECT_TRUE(recorder.messages.empty());
}

// Validity and message are separate columns because they do not always go together: the empty edit
// is not valid, yet gives no message.
struct TypedDateCase
{
    const char *name;
    QString keys;
    bool valid;
    QString shownInMessage; // as the edit shows it; empty: no message
};

std::ostream &operator<<(std::ostream &out, const TypedDateCase &c)
{
    return out << c.name;
}

// DateEditTest is already a test class, so only the parameter interface is added. TestWithParam
// would bring in a second test base.
class TypedDateTable : public DateEditTest, public ::testing::WithParamInterface<TypedDateCase>
{
};

TEST_P(TypedDateTable, CheckValidDateReportsOnlyAnUnreadableDate)
{
    const TypedDateCase &row = GetParam();
    type(depDe, row.keys);
    EXPECT_EQ(depDe->IsValidDate(), row.valid);
    if (row.shownInMessage.isEmpty()) {
        EXPECT_NO_THROW(depDe->CheckValidDate());
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_NO_THROW(depDe->GetDate());
        return;
    }
    // CheckValidDate shows the message itself and then raises EAbort to stop the caller quietly.
    // GetDate, below, carries the same text in an EConvertError instead.
    EXPECT_THROW(depDe->CheckValidDate(), EAbort);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
    const QString expected = u"'%1' não é uma data válida."_s.arg(row.shownInMessage);
    EXPECT_EQ(s(recorder.messages[0].text), s(expected));
    // GetDate refuses the same text with the same message instead of making a date up.
    try {
        (void)depDe->GetDate();
        ADD_FAILURE() << "GetDate accepted " << s(depDe->Text());
    } catch (const EConvertError &e) {
        EXPECT_EQ(s(e.Message()), s(expected));
    }
}

// Unreadable dates are refused, never adjusted: 31/02 does not roll over into March, and 050124
// fills only "05/01/24__", which is not taken as 2024. The last row is a real calendar day, but
// years before 1900 are not accepted.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedDateTable,
    ::testing::Values(TypedDateCase{"valid", u"29022024"_s, true, u""_s},
                      TypedDateCase{"empty", u""_s, false, u""_s},
                      TypedDateCase{"february_31", u"31022024"_s, false, u"31/02/2024"_s},
                      TypedDateCase{"not_a_leap_year", u"29022023"_s, false, u"29/02/2023"_s},
                      TypedDateCase{"month_13", u"01132024"_s, false, u"01/13/2024"_s},
                      TypedDateCase{"day_zero", u"00012024"_s, false, u"00/01/2024"_s},
                      TypedDateCase{"two_digit_year", u"050124"_s, false, u"05/01/24__"_s},
                      TypedDateCase{"day_only", u"05"_s, false, u"05/__/____"_s},
                      TypedDateCase{"before_1900", u"31121899"_s, false, u"31/12/1899"_s}),
    [](const ::testing::TestParamInfo<TypedDateCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(DateEditTest, LeavingWithABadDateShowsTheMessageAndKeepsTheFocus)
{
    // The EAbort raised inside OnExit is what holds the focus back. The user has seen the message
    // by then and must get no second one.
    depDe->OnExit = [this](TObject *) { depDe->CheckValidDate(); };
    QTest::keyClicks(depDe, u"31022024"_s);
    QTest::keyClick(depDe, Qt::Key_Tab);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(s(recorder.lastText()), "'31/02/2024' não é uma data válida.");
    EXPECT_TRUE(depDe->hasFocus());

    // Home goes to the first position, and "28" then replaces the "31" without moving the other
    // digits, giving 28/02/2024. The message count stays at 1 because this exit passes.
    QTest::keyClick(depDe, Qt::Key_Home);
    QTest::keyClicks(depDe, u"28"_s);
    QTest::keyClick(depDe, Qt::Key_Tab);
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_TRUE(depAte->hasFocus());
}

TEST_F(DateEditTest, SetDateShowsTheDayAndZeroClears)
{
    // The fraction is the time of day, 0.75 being 18:00. With SaveTime off GetDate leaves it out,
    // but the edit still keeps it: turning SaveTime on brings it back without another SetDate.
    depDe->SetDate(TDateTime::fromDate(QDate(2023, 12, 31)) + 0.75);
    EXPECT_EQ(s(depDe->Text()), "31/12/2023");
    EXPECT_EQ(depDe->GetDate(), TDateTime::fromDate(QDate(2023, 12, 31))); // SaveTime off

    depDe->SetSaveTime(true);
    EXPECT_EQ(depDe->GetDate(), TDateTime::fromDate(QDate(2023, 12, 31)) + 0.75);

    // Day number 0 stands for no date and clears the edit. Negative numbers are refused with an
    // error and are not treated as empty.
    depDe->SetDate(TDateTime(0.0));
    EXPECT_EQ(s(depDe->Text()), "");
    EXPECT_EQ(depDe->GetDate(), TDateTime(0.0));
    EXPECT_THROW(depDe->SetDate(TDateTime(-5.0)), EConvertError);
}

TEST_F(DateEditTest, ValidDateIsDrawnInItsColourAndNamesTheWeekDay)
{
    const QColor normal = depDe->palette().color(QPalette::Text);
    // Seven digits leave the year at "202_", so the date is not complete. Neither colour nor
    // week-day name may appear before the eighth.
    QTest::keyClicks(depDe, u"0501202"_s);
    EXPECT_EQ(depDe->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(depDe->WeekDayName().isEmpty());
    EXPECT_TRUE(depDe->toolTip().isEmpty());

    QTest::keyClicks(depDe, u"4"_s); // 05/01/2024 was a Friday
    EXPECT_EQ(depDe->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(s(depDe->WeekDayName()), "Sexta");
    EXPECT_EQ(s(depDe->toolTip()), "Sexta");

    type(depDe, u"07012024"_s); // a Sunday: the first name of the list
    EXPECT_EQ(s(depDe->WeekDayName()), "Domingo");
    // The list starts with Sunday and replaces all seven names. The hint must change at once,
    // although the text of the edit stays the same.
    depDe->SetNomeSemana({u"Dom"_s, u"Seg"_s, u"Ter"_s, u"Qua"_s, u"Qui"_s, u"Sex"_s, u"Sáb"_s});
    EXPECT_EQ(s(depDe->toolTip()), "Dom");

    depDe->Clear();
    // Clearing has to undo both signs of a valid date, or an empty edit would keep the colour and
    // hint of the last one.
    EXPECT_EQ(depDe->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(depDe->toolTip().isEmpty());
}

TEST_F(DateEditTest, CalendarEntersThePickedDayWithoutLeavingTheField)
{
    int exits = 0;
    // The calendar takes the focus while it is open. That must not count as leaving the field,
    // because an OnExit that checks the date would then run before a day is picked.
    depDe->OnExit = [&](TObject *) { ++exits; };
    QTest::keyClick(depDe, Qt::Key_Down, Qt::AltModifier);
    auto *calendar = depDe->findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(s(depDe->Text()), ""); // opening shows today but enters nothing

    // Selecting a day only moves the mark in the calendar. The activated signal is what a user's
    // pick sends, so it is emitted by hand to make the edit take the day.
    calendar->setSelectedDate(QDate(2024, 3, 15));
    emit calendar->activated(QDate(2024, 3, 15));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(s(depDe->Text()), "15/03/2024");
    // The focus may come back only after pending events have run, so the test waits for it and
    // does not check at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return depDe->hasFocus(); }));
    EXPECT_EQ(exits, 0);

    // Reopened, it starts on the edit's date.
    depDe->ShowCalendar();
    // The calendar found earlier is used again after being hidden, so the pointer still serves. It
    // has to show the edit's date, not today's as on the first opening.
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 15));
    calendar->hide();
}

} // namespace
