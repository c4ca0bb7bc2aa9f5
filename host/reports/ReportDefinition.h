#pragma once
// A stored report definition, as read from its JSON file (see README, "Report definitions"):
// the title, the page, the queries with their declared parameters, the columns of the detail
// band, the groups with their subtotals, the summary totals and the charts. Plain data; the loader checks it.
#include "ReportChart.h"
#include "reports_export.h"

#include <vcl/FieldType.h>

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ReportParameterDecl
{
    QString name;
    TFieldType dataType = ftUnknown;
    // The definition's own value (ReportParameterValue.h): it stands when the screen's binding
    // leaves the parameter unset. Null when the definition gives none.
    QVariant value;
};

struct ReportQueryDef
{
    QString name;
    QString sql;                       // the statement for every driver without its own
    QHash<QString, QString> sqlByDriver; // Qt driver name ("QSQLITE", "QPSQL") -> statement
    QList<ReportParameterDecl> parameters;

    // The statement that runs on the driver.
    QString statementFor(const QString &driver) const { return sqlByDriver.value(driver, sql); }
};

enum class ReportAlign { Left, Center, Right };

// The weight of a column's detail text ("fontWeight" in the file).
enum class ReportFontWeight { Normal, Bold };

// How a value is written: as text, a whole number, a number with decimals, a date, a date-time or
// a code (an order number and the like: its digits as they are, no digit groups).
struct ReportFormat
{
    enum class Kind { Text, Integer, Number, Date, DateTime, Code };
    Kind kind = Kind::Text;
    int decimals = 2; // Number only
};

struct ReportColumn
{
    QString field;
    QString caption;
    double width = 30;          // millimetres on the page
    ReportAlign align = ReportAlign::Left;
    ReportFormat format;
    ReportFontWeight fontWeight = ReportFontWeight::Normal;

    bool bold() const { return fontWeight == ReportFontWeight::Bold; }
};

struct ReportGroup
{
    QString field;              // a new group starts whenever this field's value changes
    QString caption;            // the name of the field's column in data outputs (CSV); optional
    QString header;             // text with {FIELD} placeholders, taken from the group's first row
    QString footer;             // text with {FIELD} placeholders; the subtotals follow it
    QStringList subtotals;      // fields summed for the group (columns with a number format)
};

struct ReportPage
{
    enum class Size { A4, Letter };
    Size size = Size::A4;
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10}; // millimetres: left, top, right, bottom
};

struct OMV_REPORTS_EXPORT ReportDefinition
{
    QString title;
    QString description;
    int version = 0;               // raised by every save of the designer; 0 when never saved so
    ReportPage page;
    QList<ReportQueryDef> queries; // the first one feeds the detail band
    QList<ReportColumn> columns;
    QList<ReportGroup> groups;     // outermost first
    QStringList totals;            // fields summed over the whole report
    QList<ReportChart> charts;

    // The index of the query of that name, or -1.
    int queryOf(const QString &name) const;

    // The column of a field, or -1.
    int columnOf(const QString &field) const;
};
