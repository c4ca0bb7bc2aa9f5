#pragma once
// The date edit: a mask edit for dd/mm/yyyy (digits fill the positions, the slashes are fixed),
// with a calendar button (also Alt+Down or F4). It starts empty and never fills itself in.
//
// Text is "" when cleared, "05/01/2024" when filled, and keeps blanks for unfilled positions
// ("05/01/    "), which EmptyString treats like any text with a digit. A date is valid when the text
// is a real day from 01/01/1900 to 31/12/9999. GetDate gives the day number (TDateTime): 0 for an
// empty edit, so two empty edits compare equal; an unreadable text raises EConvertError with the
// same message CheckValidDate shows. CheckValidDate accepts an empty edit and reports any other
// unreadable text through MensErro (message, then the silent abort):
// "'31/02/2024' não é uma data válida.", the text quoted as the edit shows it ("'05/__/____' ...").
//
// While the date is valid its text is drawn in ValidDateColor and the tool tip names the week day
// from NomeSemana (Sunday first). With SaveTime, GetDate keeps the time of day of the last SetDate;
// without it GetDate gives the bare day.
#include "components_export.h"

#include <vcl/TColor.h>
#include <vcl/TDateTime.h>
#include <vcl/TMaskEdit.h>

#include <QDate>
#include <QStringList>

class QCalendarWidget;

class OMV_COMPONENTS_EXPORT TDateEditPlus : public TMaskEdit
{
    Q_OBJECT
public:
    explicit TDateEditPlus(QWidget *parent = nullptr);
    ~TDateEditPlus() override;

    void Clear() override;

    TDateTime GetDate() const;
    // Shows the day of date (and keeps its time of day for SaveTime); the date 0 clears the edit.
    // A date past 31/12/9999 or before 01/01/1900 (other than 0) raises EConvertError.
    void SetDate(TDateTime date);
    // True when the text is a valid date (false for an empty edit).
    bool IsValidDate() const;
    void CheckValidDate();

    TColor ValidDateColor() const { return validDateColor_; }
    void SetValidDateColor(TColor color);
    QStringList NomeSemana() const { return weekDayNames_; }
    void SetNomeSemana(const QStringList &names);
    bool SaveTime() const { return saveTime_; }
    void SetSaveTime(bool saveTime) { saveTime_ = saveTime; }

    // The week-day name of a valid date from NomeSemana; empty otherwise, or when NomeSemana does
    // not hold seven names.
    QString WeekDayName() const;

    // Opens the calendar below the edit on the edit's date (or today, which it does not enter).
    // Picking a day enters it; Escape or a click elsewhere closes it unchanged.
    void ShowCalendar();

protected:
    void acceptKey(QKeyEvent *event, QChar typed) override;

private:
    QDate typedDate() const;
    QString invalidDateMessage() const;
    void updateDateLook();
    void pickDate(QDate date);

    TColor validDateColor_ = clWindowText;
    QStringList weekDayNames_;
    bool saveTime_ = true;
    double timeOfDay_ = 0.0; // fraction of a day kept from SetDate
    QCalendarWidget *calendar_ = nullptr;
};
