#pragma once
// The definition a designer edits: the JSON object of its file, whole, so that every member the
// designer does not show (a hand-written "sqlByDriver", a note of the author's own) is written
// back as it was read. Every edit is a command on undoStack(); undo and redo restore the object
// exactly. Saving checks the definition as the engine loads it, writes the file atomically and
// keeps the version it replaces beside it as "<file>.bak".
#include "ReportDefinitionLoader.h"
#include "reports_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QUndoStack;
class ReportStore;

class OMV_REPORTS_EXPORT ReportDesignerDocument : public QObject
{
    Q_OBJECT
public:
    explicit ReportDesignerDocument(QObject *parent = nullptr);
    ~ReportDesignerDocument() override;

    // Reads a definition file; false with the loader's error when the engine would not load it.
    bool load(const QString &file, ReportError *error);
    QString fileName() const { return file_; }
    static QString previousVersionOf(const QString &file) { return file + u".bak"; }

    const QJsonObject &json() const { return root_; }
    // The definition as the engine reads the current JSON (with its error, if it is not valid).
    ReportLoadResult definition() const;
    QUndoStack *undoStack() const { return undo_; }
    bool isModified() const;

    // Edits; each is one undoable step, and a step that changes nothing is not recorded.
    QString title() const;
    void setTitle(const QString &title);

    int columnCount() const;
    QJsonObject column(int index) const;
    // Sets a member of a column ("caption", "field", "width", "align", "format", "fontWeight"); an
    // undefined or null value removes it (the member's default holds then). Renaming the field
    // renames it in the totals and subtotals too.
    void setColumnProperty(int index, const QString &key, const QJsonValue &value);
    // A column's width (rounded to a tenth of a millimetre). The widths of one gesture (a drag:
    // the same non-zero number) of the same column are one step.
    void setColumnWidth(int index, double millimetres, int gesture = 0);
    void insertColumn(int at, const QJsonObject &column);
    // Also takes the field out of the totals and subtotals, which would name a missing column.
    void removeColumn(int index);
    void moveColumn(int from, int to);

    QJsonArray groups() const;
    void setGroupProperty(int index, const QString &key, const QJsonValue &value);
    void insertGroup(int at, const QJsonObject &group);
    void removeGroup(int index);
    // The charts ("charts"): a member of one ("type", "title", "query", "category", "series",
    // "position", "group", "width", "height", "limit"; undefined removes it), a new one, one less.
    QJsonArray charts() const;
    void setChartProperty(int index, const QString &key, const QJsonValue &value);
    void insertChart(int at, const QJsonObject &chart);
    void removeChart(int index);
    // The series of a chart: a member of one ("field", "caption", "aggregate"; undefined removes
    // it), a new one, one less, one moved. A chart keeps at least one series and a pie exactly
    // one, as the engine loads them: an edit that would break that is not made.
    QJsonArray chartSeries(int chart) const;
    void setChartSeriesProperty(int chart, int series, const QString &key, const QJsonValue &value);
    void insertChartSeries(int chart, int at, const QJsonObject &series);
    void removeChartSeries(int chart, int series);
    void moveChartSeries(int chart, int from, int to);

    QStringList totals() const;
    void setTotals(const QStringList &fields);

    int queryCount() const;
    // The statement shown for editing (lines joined); setting it keeps the form the file used (a
    // text, or a list of lines).
    QString querySql(int index) const;
    void setQuerySql(int index, const QString &sql);
    // The statement and its declared parameters, as one step.
    void setQuery(int index, const QString &sql, const QJsonArray &parameters);
    QJsonArray queryParameters(int index) const;
    // The :NAME placeholders of the query's statements (its "sql" and every "sqlByDriver"), each
    // once, in the order they first appear.
    QStringList queryPlaceholders(int index) const;
    // The declarations for the query with this statement: each placeholder declared once (a new
    // one without a type, to be chosen), a declaration no placeholder uses dropped, the others as
    // they were.
    QJsonArray parametersFollowing(int index, const QString &sql) const;
    void setQueryParameters(int index, const QJsonArray &parameters);

    // Writes the definition to its file with its "version" one past the edited one and the one on
    // disk; the file it replaces is kept as previousVersionOf(). Refuses (and leaves the file as
    // it was) when the engine would not load the result.
    bool save(QString *error);
    // A copy under a new title, in a new file of the store's directory; the document then edits
    // the copy.
    bool saveAs(const ReportStore &store, const QString &title, QString *error);
    // Deletes the file and its previous version.
    bool remove(QString *error);

    QByteArray toJson() const;

signals:
    void changed();

private:
    friend class ReportDesignerEdit;
    void apply(const QJsonObject &root);
    void edit(const QString &text, QJsonObject after, int mergeId = -1, qint64 mergeKey = 0);
    QStringList placeholders(int index, const QString &sql) const;
    QJsonObject arrayItem(const QString &array, int index) const;
    QJsonObject withArrayItem(const QString &array, int index, const QJsonObject &item) const;
    QJsonObject withChartSeries(int chart, const QJsonArray &series) const;
    void setArrayItemMember(const QString &array, int index, const QString &key,
                            const QJsonValue &value, const QString &text);
    void insertArrayItem(const QString &array, int at, const QJsonObject &item, const QString &text);
    void removeArrayItem(const QString &array, int index, const QString &text);

    QJsonObject root_;
    QString file_;
    QUndoStack *undo_;
};
