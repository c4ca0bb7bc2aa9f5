/*
 * Edits a dd/MM/yyyy date as masked text and hands it out as a TDateTime. The text is the only
 * store of the day: typedDate parses it afresh for validity, value, week day and calendar, while
 * timeOfDay_ keeps the fraction the text cannot show. A text change reaches updateDateLook through
 * textChanged, so colour and tool tip follow typing and calendar picks alike. SetDate and pickDate
 * both write through SetText, and Clear drops text and time together.
 */
#include "TDateEditPlus.h"

#include "EmptyString.h"
#include "MensErro.h"

#include <vcl/Exceptions.h>

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QDate firstDate(1900, 1, 1);
const QDate lastDate(9999, 12, 31);

QString dateFormat()
{
    return u"dd/MM/yyyy"_s;
}

// A small calendar sheet: a coloured header over a grid of days.
QIcon calendarGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(0x30, 0x60, 0xC0));
    painter.setPen(QColor(0x70, 0x70, 0x70));
    for (int y = 8; y <= 12; y += 2) {
        for (int x = 3; x <= 12; x += 3)
            painter.drawPoint(x, y);
    }
    return QIcon(pixmap);
}

} // namespace

TDateEditPlus::TDateEditPlus(QWidget *parent)
    : TMaskEdit(parent),
      weekDayNames_{u"Domingo"_s, u"Segunda"_s, u"Terça"_s, u"Quarta"_s, u"Quinta"_s, u"Sexta"_s,
                    u"Sábado"_s}
{
    // The 1 keeps the slashes in Text(), which dateFormat needs to parse it.
    SetEditMask(u"99/99/9999;1;_"_s);
    QAction *open = addAction(calendarGlyph(), QLineEdit::TrailingPosition);
    open->setToolTip(u"Calendário"_s);
    connect(open, &QAction::triggered, this, &TDateEditPlus::ShowCalendar);
    connect(this, &QLineEdit::textChanged, this, &TDateEditPlus::updateDateLook);
    // An edit that starts empty has emitted no textChanged, so the first look is set here.
    updateDateLook();
}

TDateEditPlus::~TDateEditPlus() = default;

void TDateEditPlus::Clear()
{
    // Otherwise a day typed later would get the time of the date cleared here.
    timeOfDay_ = 0.0;
    TMaskEdit::Clear();
}

QDate TDateEditPlus::typedDate() const
{
    // Unfilled positions and impossible days such as 31/02/2024 fail to parse and end as the null
    // date.
    const QDate date = QDate::fromString(Text(), dateFormat());
    if (!date.isValid() || date < firstDate || date > lastDate)
        return {};
    return date;
}

bool TDateEditPlus::IsValidDate() const
{
    return typedDate().isValid();
}

QString TDateEditPlus::invalidDateMessage() const
{
    // Quoted as the edit shows it, blanks included, so the user sees what is missing.
    return u"'%1' não é uma data válida."_s.arg(EditText());
}

TDateTime TDateEditPlus::GetDate() const
{
    // Empty text is caught before parsing, or an empty edit would raise instead of giving 0.
    if (EmptyString(Text()))
        return TDateTime(0.0);
    const QDate date = typedDate();
    if (!date.isValid())
        throw EConvertError(invalidDateMessage());
    const TDateTime day = TDateTime::fromDate(date);
    return saveTime_ ? day + timeOfDay_ : day;
}

void TDateEditPlus::SetDate(TDateTime date)
{
    // Only exactly 0 means empty: 0.25 goes on to the range check and raises, its day being
    // 30/12/1899.
    if (date.value() == 0.0) {
        Clear();
        return;
    }
    const QDate day = date.date();
    if (!day.isValid() || day < firstDate || day > lastDate)
        throw EConvertError(u"Data fora do intervalo de 01/01/1900 a 31/12/9999."_s);
    SetText(day.toString(dateFormat()));
    // Reached only once the day is accepted. 45296.75 shows 05/01/2024 and keeps 0.75 (18:00),
    // which GetDate adds back while saveTime_ is set.
    timeOfDay_ = date.value() - std::floor(date.value());
}

void TDateEditPlus::CheckValidDate()
{
    if (EmptyString(Text()) || IsValidDate())
        return;
    MensErro(invalidDateMessage(), true);
}

void TDateEditPlus::SetValidDateColor(TColor color)
{
    validDateColor_ = color;
    updateDateLook();
}

void TDateEditPlus::SetNomeSemana(const QStringList &names)
{
    weekDayNames_ = names;
    updateDateLook();
}

QString TDateEditPlus::WeekDayName() const
{
    const QDate date = typedDate();
    if (!date.isValid() || weekDayNames_.size() != 7)
        return {};
    // Sunday, 7 % 7, gives 0, the first name; Friday stays 5, "Sexta" by default.
    return weekDayNames_.at(date.dayOfWeek() % 7); // Qt counts Monday 1 .. Sunday 7
}

void TDateEditPlus::updateDateLook()
{
    QPalette look = palette();
    const QColor text = IsValidDate() ? resolveColor(validDateColor_)
                                      : resolveColor(clWindowText);
    // The Disabled group is left alone, so a disabled edit keeps its own text colour.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        look.setColor(group, QPalette::Text, text);
    setPalette(look);

    const QString day = WeekDayName();
    setToolTip(!day.isEmpty() ? day : (ShowHint() ? Hint() : QString()));
}

void TDateEditPlus::acceptKey(QKeyEvent *event, QChar typed)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        event->accept();
        ShowCalendar();
        return;
    }
    TMaskEdit::acceptKey(event, typed);
}

void TDateEditPlus::ShowCalendar()
{
    if (!isEnabled() || isReadOnly())
        return;
    if (!calendar_) {
        // A popup window owned by the edit: its focus never counts as leaving the edit.
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        calendar_->setFirstDayOfWeek(Qt::Sunday);
        calendar_->setMinimumDate(firstDate);
        calendar_->setMaximumDate(lastDate);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Enter on a day reports activated, not clicked, so both signals are needed.
        connect(calendar_, &QCalendarWidget::clicked, this, &TDateEditPlus::pickDate);
        connect(calendar_, &QCalendarWidget::activated, this, &TDateEditPlus::pickDate);
    }
    const QDate shown = typedDate();
    // Selecting today here emits neither of those signals, so the edit's text stays as it was.
    calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(rect().bottomLeft()));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void TDateEditPlus::pickDate(QDate date)
{
    calendar_->hide();
    // The calendar gives only a day, so the kept time is put back after SetText and survives the
    // pick.
    const double time = timeOfDay_;
    SetText(date.toString(dateFormat()));
    timeOfDay_ = time;
    setFocus(Qt::PopupFocusReason);
}
