/*
 * Edits a report definition as the JSON object itself rather than as the parsed structure, so
 * members the loader does not know survive editing and saving. Each change builds an altered copy
 * of root_ and gives it to edit(), which pushes an undo step; pushing runs the step, and apply()
 * stores the copy and emits changed(). Loading and saving set root_ directly and clear the undo
 * stack or mark it clean. Edits may leave the definition invalid for a while: definition() runs
 * the loader over the current JSON, and save() and saveAs() refuse to write what the loader
 * rejects.
 */
#include "ReportDesignerDocument.h"

#include "ReportStore.h"

#include <vcl/TParams.h>

#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUndoCommand>
#include <QUndoStack>

using namespace Qt::StringLiterals;

// One edit: the whole JSON object before and after. The object is implicitly shared, so a step
// costs only what it changed.
class ReportDesignerEdit : public QUndoCommand
{
public:
    // The step keeps a reference to the document, which has to outlive it; it does, since the
    // document is the parent of the stack and the stack owns its steps.
    ReportDesignerEdit(ReportDesignerDocument &document, const QString &text, QJsonObject before,
                       QJsonObject after, int mergeId, qint64 mergeKey)
        : QUndoCommand(text), document_(document), before_(std::move(before)),
          after_(std::move(after)), mergeId_(mergeId), mergeKey_(mergeKey)
    {
    }

    // Undo and redo go through apply() and not edit(), which would push a new step while the stack
    // is moving through its own.
    void undo() override { document_.apply(before_); }
    void redo() override { document_.apply(after_); }
    // QUndoStack offers two steps for merging only when their ids are equal and not -1.
    int id() const override { return mergeId_; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The cast relies on the id: no other kind of command on this stack may use the same one.
        const auto *next = static_cast<const ReportDesignerEdit *>(other);
        if (next->mergeKey_ != mergeKey_)
            return false;
        // Only the end state is taken over and before_ stays. Widths dragged from 30 to 32 to 35
        // become one step, and undoing it returns to 30.
        after_ = next->after_;
        return true;
    }

private:
    ReportDesignerDocument &document_;
    QJsonObject before_;
    QJsonObject after_;
    int mergeId_;
    qint64 mergeKey_; // steps of the same id merge only when their keys are equal too
};

namespace {

// QSaveFile writes to a temporary file, and commit() puts it in place of the target. When any of
// the three calls fails, a file already at the path keeps its content. The error pointer may be
// null.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    if (error)
        *error = u"Não foi possível gravar '%1': %2"_s.arg(path, out.errorString());
    return false;
}

// A statement in the form the file used: a list of lines stays a list of lines.
QJsonValue statementLike(const QJsonValue &original, const QString &sql)
{
    // A statement that did not exist before is not an array either, so it is stored as a single
    // text.
    if (!original.isArray())
        return sql;
    QJsonArray lines;
    // An empty statement still gives a list with one empty line, which the loader accepts, while
    // it refuses an empty list.
    for (const QString &line : sql.split(u'\n'))
        lines.append(line);
    return lines;
}

// The reverse of statementLike. Unlike the loader it reports nothing: a missing value, or one that
// is neither text nor list, reads as an empty text.
QString statementText(const QJsonValue &value)
{
    if (!value.isArray())
        return value.toString();
    QStringList lines;
    for (const QJsonValue &line : value.toArray())
        lines.append(line.toString());
    return lines.join(u'\n');
}

// A list of field names with one renamed (to an empty name: taken out).
QJsonArray renamedIn(const QJsonArray &fields, const QString &from, const QString &to)
{
    QJsonArray out;
    for (const QJsonValue &field : fields) {
        // Names are compared exactly, and the new name takes the place of the old: ["valor",
        // "qtd"] with qtd renamed to total gives ["valor", "total"].
        if (field.toString() != from)
            out.append(field);
        else if (!to.isEmpty())
            out.append(to);
    }
    return out;
}

// Totals and every group's subtotals with a field renamed or taken out.
QJsonObject withSummedRenamed(QJsonObject root, const QString &from, const QString &to)
{
    // Assigning to a missing member would create it, so both "totals" and "subtotals" are written
    // back only where they were present.
    if (root.contains(u"totals"_s))
        root[u"totals"_s] = renamedIn(root.value(u"totals"_s).toArray(), from, to);
    QJsonArray groups = root.value(u"groups"_s).toArray();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QJsonObject group = groups.at(i).toObject();
        if (group.contains(u"subtotals"_s))
            group[u"subtotals"_s] = renamedIn(group.value(u"subtotals"_s).toArray(), from, to);
        groups[i] = group;
    }
    if (root.contains(u"groups"_s))
        root[u"groups"_s] = groups;
    return root;
}

// An id of -1 means to QUndoCommand that a step never merges, so a merging kind of edit needs
// another number, different for each kind.
enum MergeId { WidthMerge = 1 };

} // namespace

ReportDesignerDocument::ReportDesignerDocument(QObject *parent)
    : QObject(parent), undo_(new QUndoStack(this))
{
}

ReportDesignerDocument::~ReportDesignerDocument() = default;

bool ReportDesignerDocument::load(const QString &file, ReportError *error)
{
    // The loader checks the file first, so when it is refused the document keeps its present
    // content, file and undo steps.
    const ReportLoadResult loaded = loadReportDefinition(file);
    if (!loaded.ok()) {
        if (error)
            *error = loaded.error;
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false; // just read by the loader; only a race gets here
    // The loader's result does not hold the JSON object that is edited here, so the file is read a
    // second time.
    root_ = QJsonDocument::fromJson(in.readAll()).object();
    file_ = QFileInfo(file).absoluteFilePath();
    // The old steps hold whole objects of the previous definition, and undoing one would bring
    // that back. Clearing also makes the stack clean, before changed() lets listeners ask
    // isModified().
    undo_->clear();
    emit changed();
    return true;
}

ReportLoadResult ReportDesignerDocument::definition() const
{
    // The JSON is written out and parsed anew at each call, so the answer reflects unsaved edits
    // and can be an error halfway through them.
    return parseReportDefinition(toJson(), file_);
}

bool ReportDesignerDocument::isModified() const
{
    // Undoing back to the last saved step makes the document unmodified again.
    return !undo_->isClean();
}

QByteArray ReportDesignerDocument::toJson() const
{
    // QJsonObject keeps its members sorted by name, so a saved file lists them in that order and
    // not as they were typed.
    return QJsonDocument(root_).toJson(QJsonDocument::Indented);
}

// Called by the undo steps. It records nothing, so a change made directly through it could not be
// undone.
void ReportDesignerDocument::apply(const QJsonObject &root)
{
    root_ = root;
    emit changed();
}

void ReportDesignerDocument::edit(const QString &text, QJsonObject after, int mergeId,
                                  qint64 mergeKey)
{
    // A change that changes nothing leaves no step. Setting the same title again does not mark the
    // document modified, and an edit with a bad index ends here as well.
    if (after == root_)
        return;
    // The stack takes ownership and calls redo() at once, so root_ already holds the new object
    // when this returns. The step may be merged into the previous one and deleted, so no pointer
    // to it is kept.
    undo_->push(new ReportDesignerEdit(*this, text, root_, std::move(after), mergeId, mergeKey));
}

QJsonObject ReportDesignerDocument::arrayItem(const QString &array, int index) const
{
    // An index out of range gives an undefined value and from it an empty object, so reading needs
    // no range check.
    return root_.value(array).toArray().at(index).toObject();
}

QJsonObject ReportDesignerDocument::withArrayItem(const QString &array, int index,
                                                  const QJsonObject &item) const
{
    QJsonObject root = root_;
    QJsonArray items = root.value(array).toArray();
    // Writing to an array needs a valid index. For a bad one the object comes back unchanged, and
    // edit() then ignores it.
    if (index < 0 || index >= items.size())
        return root;
    items[index] = item;
    root[array] = items;
    return root;
}

QString ReportDesignerDocument::title() const
{
    return root_.value(u"title"_s).toString();
}

// The title is not checked here; an unusable one shows up in definition() and stops save().
void ReportDesignerDocument::setTitle(const QString &title)
{
    QJsonObject root = root_;
    root[u"title"_s] = title;
    edit(u"Título"_s, root);
}

int ReportDesignerDocument::columnCount() const
{
    return int(root_.value(u"columns"_s).toArray().size());
}

QJsonObject ReportDesignerDocument::column(int index) const
{
    return arrayItem(u"columns"_s, index);
}

void ReportDesignerDocument::setColumnProperty(int index, const QString &key,
                                               const QJsonValue &value)
{
    if (index < 0 || index >= columnCount())
        return;
    QJsonObject item = column(index);
    // The old name has to be read before the item changes, because totals and subtotals refer to
    // the column by it.
    const QString oldField = item.value(u"field"_s).toString();
    // Taking the member out lets the loader use its default; a null width, for instance, would be
    // refused.
    if (value.isUndefined() || value.isNull())
        item.remove(key);
    else
        item[key] = value;
    QJsonObject root = withArrayItem(u"columns"_s, index, item);
    // The rename in the totals belongs to the same step, so one undo restores both and the loader
    // never finds a total without its column. When the field is taken out, the new name is empty
    // and the totals lose it.
    if (key == u"field"_s && !oldField.isEmpty())
        root = withSummedRenamed(root, oldField, value.toString());
    edit(u"Coluna %1: %2"_s.arg(index + 1).arg(key), root);
}

void ReportDesignerDocument::setColumnWidth(int index, double millimetres, int gesture)
{
    if (index < 0 || index >= columnCount())
        return;
    QJsonObject item = column(index);
    // Widths are kept to a tenth of a millimetre and within the loader's limits: 32.46 becomes
    // 324.6, then 325, then 32.5.
    item[u"width"_s] = qBound(1.0, std::round(millimetres * 10) / 10, 500.0);
    // The upper half of the key is the gesture and the lower half the column, so steps merge only
    // within one drag of one column. Gesture 0 stands for a single change and never merges.
    edit(u"Largura da coluna %1"_s.arg(index + 1), withArrayItem(u"columns"_s, index, item),
         gesture != 0 ? int(WidthMerge) : -1, (qint64(gesture) << 32) | quint32(index));
}

void ReportDesignerDocument::insertColumn(int at, const QJsonObject &column)
{
    QJsonObject root = root_;
    QJsonArray columns = root.value(u"columns"_s).toArray();
    // A position outside the list is moved to the nearer end: -1 inserts in front, and anything
    // past the last column appends.
    columns.insert(qBound(0, at, int(columns.size())), column);
    root[u"columns"_s] = columns;
    edit(u"Nova coluna"_s, root);
}

void ReportDesignerDocument::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    QJsonObject root = root_;
    QJsonArray columns = root.value(u"columns"_s).toArray();
    // Read before the column goes, so that its totals and subtotals can be taken out in the same
    // step.
    const QString field = columns.at(index).toObject().value(u"field"_s).toString();
    columns.removeAt(index);
    root[u"columns"_s] = columns;
    edit(u"Excluir coluna %1"_s.arg(index + 1), withSummedRenamed(root, field, QString()));
}

void ReportDesignerDocument::moveColumn(int from, int to)
{
    const int count = columnCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    QJsonObject root = root_;
    QJsonArray columns = root.value(u"columns"_s).toArray();
    const QJsonValue moved = columns.takeAt(from);
    // The target is the index the column has afterwards. Moving 0 to 2 in A, B, C takes A out,
    // leaving B, C, and inserts it at 2, giving B, C, A.
    columns.insert(to, moved);
    root[u"columns"_s] = columns;
    edit(u"Mover coluna %1"_s.arg(from + 1), root);
}

QJsonArray ReportDesignerDocument::groups() const
{
    return root_.value(u"groups"_s).toArray();
}

void ReportDesignerDocument::setGroupProperty(int index, const QString &key,
                                              const QJsonValue &value)
{
    // Here only an undefined value takes the member out; a null is stored as such, unlike for
    // columns and charts.
    setArrayItemMember(u"groups"_s, index, key, value, u"Grupo %1: %2"_s.arg(index + 1).arg(key));
}

void ReportDesignerDocument::insertGroup(int at, const QJsonObject &group)
{
    insertArrayItem(u"groups"_s, at, group, u"Novo grupo"_s);
}

void ReportDesignerDocument::removeGroup(int index)
{
    removeArrayItem(u"groups"_s, index, u"Excluir grupo %1"_s.arg(index + 1));
}

QJsonArray ReportDesignerDocument::charts() const
{
    return root_.value(u"charts"_s).toArray();
}

void ReportDesignerDocument::setChartProperty(int index, const QString &key,
                                              const QJsonValue &value)
{
    // A chart member set to null is taken out, as a column's is.
    const QJsonValue member = value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    setArrayItemMember(u"charts"_s, index, key, member,
                       u"Gráfico %1: %2"_s.arg(index + 1).arg(key));
}

void ReportDesignerDocument::insertChart(int at, const QJsonObject &chart)
{
    insertArrayItem(u"charts"_s, at, chart, u"Novo gráfico"_s);
}

void ReportDesignerDocument::removeChart(int index)
{
    removeArrayItem(u"charts"_s, index, u"Excluir gráfico %1"_s.arg(index + 1));
}

// The edits of the groups and the charts, each an item of an array of the definition; an array
// left empty is taken out, so a definition gains no member it was not given.
void ReportDesignerDocument::setArrayItemMember(const QString &array, int index, const QString &key,
                                                const QJsonValue &value, const QString &text)
{
    if (index < 0 || index >= root_.value(array).toArray().size())
        return;
    QJsonObject item = arrayItem(array, index);
    if (value.isUndefined())
        item.remove(key);
    else
        item[key] = value;
    edit(text, withArrayItem(array, index, item));
}

void ReportDesignerDocument::insertArrayItem(const QString &array, int at, const QJsonObject &item,
                                             const QString &text)
{
    QJsonObject root = root_;
    QJsonArray items = root_.value(array).toArray();
    // When the definition has no such array yet, the list starts empty, the position becomes 0,
    // and the assignment below creates the member.
    items.insert(qBound(0, at, int(items.size())), item);
    root[array] = items;
    edit(text, root);
}

void ReportDesignerDocument::removeArrayItem(const QString &array, int index, const QString &text)
{
    QJsonArray items = root_.value(array).toArray();
    if (index < 0 || index >= items.size())
        return;
    items.removeAt(index);
    QJsonObject root = root_;
    if (items.isEmpty())
        root.remove(array);
    else
        root[array] = items;
    edit(text, root);
}

// A bad chart index gives an empty list, and the range checks of the edits below rely on that.
QJsonArray ReportDesignerDocument::chartSeries(int chart) const
{
    return arrayItem(u"charts"_s, chart).value(u"series"_s).toArray();
}

// JSON values are copies, so a changed series list has to be put back into its chart, and the
// chart into the array of charts.
QJsonObject ReportDesignerDocument::withChartSeries(int chart, const QJsonArray &series) const
{
    QJsonObject item = arrayItem(u"charts"_s, chart);
    item[u"series"_s] = series;
    return withArrayItem(u"charts"_s, chart, item);
}

void ReportDesignerDocument::setChartSeriesProperty(int chart, int series, const QString &key,
                                                    const QJsonValue &value)
{
    QJsonArray items = chartSeries(chart);
    if (series < 0 || series >= items.size())
        return;
    QJsonObject item = items.at(series).toObject();
    if (value.isUndefined() || value.isNull())
        item.remove(key);
    else
        item[key] = value;
    items[series] = item;
    edit(u"Gráfico %1, série %2: %3"_s.arg(chart + 1).arg(series + 1).arg(key),
         withChartSeries(chart, items));
}

void ReportDesignerDocument::insertChartSeries(int chart, int at, const QJsonObject &series)
{
    // Inserting into an empty list is valid, so a wrong chart index cannot be noticed from the
    // series as in the other edits and is tested here.
    if (chart < 0 || chart >= charts().size())
        return;
    QJsonArray items = chartSeries(chart);
    // The loader refuses a pie chart with more than one series, so a second one is not let in.
    if (arrayItem(u"charts"_s, chart).value(u"type"_s).toString() == u"pie"_s && !items.isEmpty())
        return;
    items.insert(qBound(0, at, int(items.size())), series);
    edit(u"Gráfico %1: nova série"_s.arg(chart + 1), withChartSeries(chart, items));
}

void ReportDesignerDocument::removeChartSeries(int chart, int series)
{
    QJsonArray items = chartSeries(chart);
    // The last series stays, because the loader refuses a chart without any.
    if (series < 0 || series >= items.size() || items.size() < 2)
        return;
    items.removeAt(series);
    edit(u"Gráfico %1: excluir série %2"_s.arg(chart + 1).arg(series + 1),
         withChartSeries(chart, items));
}

void ReportDesignerDocument::moveChartSeries(int chart, int from, int to)
{
    QJsonArray items = chartSeries(chart);
    const int count = int(items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // As with columns, the target is the index after the move: 2 to 0 in A, B, C gives C, A, B.
    const QJsonValue moved = items.takeAt(from);
    items.insert(to, moved);
    edit(u"Gráfico %1: mover série %2"_s.arg(chart + 1).arg(from + 1),
         withChartSeries(chart, items));
}

QStringList ReportDesignerDocument::totals() const
{
    QStringList fields;
    for (const QJsonValue &field : root_.value(u"totals"_s).toArray())
        fields.append(field.toString());
    return fields;
}

void ReportDesignerDocument::setTotals(const QStringList &fields)
{
    QJsonObject root = root_;
    // With no totals the member is taken out rather than left as an empty list.
    if (fields.isEmpty())
        root.remove(u"totals"_s);
    else
        root[u"totals"_s] = QJsonArray::fromStringList(fields);
    edit(u"Totais"_s, root);
}

int ReportDesignerDocument::queryCount() const
{
    return int(root_.value(u"queries"_s).toArray().size());
}

QString ReportDesignerDocument::querySql(int index) const
{
    return statementText(arrayItem(u"queries"_s, index).value(u"sql"_s));
}

void ReportDesignerDocument::setQuerySql(int index, const QString &sql)
{
    if (index < 0 || index >= queryCount())
        return;
    QJsonObject query = arrayItem(u"queries"_s, index);
    // Only the general statement changes; those under "sqlByDriver" and the declared parameters
    // stay as they are.
    query[u"sql"_s] = statementLike(query.value(u"sql"_s), sql);
    edit(u"Consulta"_s, withArrayItem(u"queries"_s, index, query));
}

void ReportDesignerDocument::setQuery(int index, const QString &sql, const QJsonArray &parameters)
{
    if (index < 0 || index >= queryCount())
        return;
    QJsonObject query = arrayItem(u"queries"_s, index);
    query[u"sql"_s] = statementLike(query.value(u"sql"_s), sql);
    // Statement and parameters change in one step, so a single undo cannot leave parameters that
    // belong to another statement.
    query[u"parameters"_s] = parameters;
    edit(u"Consulta"_s, withArrayItem(u"queries"_s, index, query));
}

QJsonArray ReportDesignerDocument::queryParameters(int index) const
{
    return arrayItem(u"queries"_s, index).value(u"parameters"_s).toArray();
}

// The statement is passed in, so the names can be worked out for a text not stored yet. Those of
// the driver statements are taken from the stored query and follow after.
QStringList ReportDesignerDocument::placeholders(int index, const QString &sql) const
{
    QStringList names = TParams::placeholderNames(sql);
    const QJsonObject drivers = arrayItem(u"queries"_s, index).value(u"sqlByDriver"_s).toObject();
    for (auto it = drivers.begin(); it != drivers.end(); ++it) {
        for (const QString &name : TParams::placeholderNames(statementText(it.value()))) {
            // The same name in another case is one parameter, and the spelling met first is kept.
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    }
    return names;
}

QStringList ReportDesignerDocument::queryPlaceholders(int index) const
{
    return placeholders(index, querySql(index));
}

// Works out the declarations for a new statement without storing them. With inicio and fim
// declared and a statement using fim and loja, the result is the old declaration of fim and a new
// one for loja with just its name; inicio is dropped.
QJsonArray ReportDesignerDocument::parametersFollowing(int index, const QString &sql) const
{
    const QJsonArray before = queryParameters(index);
    QJsonArray after;
    for (const QString &name : placeholders(index, sql)) {
        QJsonObject declaration{{u"name"_s, name}};
        for (const QJsonValue &p : before) {
            // The whole old declaration is kept, with its type, value and own spelling of the
            // name.
            if (p[u"name"_s].toString().compare(name, Qt::CaseInsensitive) == 0)
                declaration = p.toObject();
        }
        after.append(declaration);
    }
    return after;
}

void ReportDesignerDocument::setQueryParameters(int index, const QJsonArray &parameters)
{
    if (index < 0 || index >= queryCount())
        return;
    QJsonObject query = arrayItem(u"queries"_s, index);
    query[u"parameters"_s] = parameters;
    edit(u"Parâmetros"_s, withArrayItem(u"queries"_s, index, query));
}

bool ReportDesignerDocument::save(QString *error)
{
    // Checked before anything is written, so an invalid definition does not replace the file on
    // disk.
    const ReportLoadResult check = definition();
    if (!check.ok()) {
        if (error)
            *error = check.error.message;
        return false;
    }
    if (file_.isEmpty()) {
        if (error)
            *error = u"A definição ainda não tem um arquivo."_s;
        return false;
    }
    QFile current(file_);
    QByteArray previous;
    // If the file has gone from disk there is nothing to keep; previous stays empty, and the
    // version on disk counts as 0 below.
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            if (error)
                *error = u"Não foi possível ler '%1': %2"_s.arg(file_, current.errorString());
            return false;
        }
        previous = current.readAll();
        // The old content is put aside before the new is written, and if that fails the save stops
        // with the file untouched.
        if (!writeAtomically(previousVersionOf(file_), previous, error))
            return false;
    }
    // The version goes past both the edited one and the one on disk: after an undo it still
    // names new content.
    const int onDisk = QJsonDocument::fromJson(previous).object().value(u"version"_s).toInt();
    QJsonObject saved = root_;
    // With version 7 on disk and 5 in the document, the saved one gets 8.
    saved[u"version"_s] = std::max(onDisk, root_.value(u"version"_s).toInt()) + 1;
    if (!writeAtomically(file_, QJsonDocument(saved).toJson(QJsonDocument::Indented), error))
        return false;
    // root_ takes the new version only after the write succeeded, and without an undo step. The
    // stack is marked clean before changed(), so listeners already see an unmodified document.
    root_ = saved;
    undo_->setClean();
    emit changed();
    return true;
}

bool ReportDesignerDocument::saveAs(const ReportStore &store, const QString &title,
                                    QString *error)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        if (error)
            *error = u"Informe o título do relatório."_s;
        return false;
    }
    if (const QString problem = reportTitleProblem(trimmed); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    for (const StoredReport &stored : store.list()) {
        // Titles are compared without regard to case against every stored report. If the open
        // report is in the store, its own title is refused too.
        if (stored.title.compare(trimmed, Qt::CaseInsensitive) == 0) {
            if (error)
                *error = u"Já existe um relatório com o título \"%1\"."_s.arg(trimmed);
            return false;
        }
    }
    QJsonObject copy = root_;
    copy[u"title"_s] = trimmed;
    const QByteArray bytes = QJsonDocument(copy).toJson(QJsonDocument::Indented);
    // There is no path yet, so the title stands in for the file name in the loader's messages.
    const ReportLoadResult check = parseReportDefinition(bytes, trimmed);
    if (!check.ok()) {
        if (error)
            *error = check.error.message;
        return false;
    }
    // The result is not looked at: if the directory cannot be created, writing the file fails and
    // gives the message.
    QDir().mkpath(store.directory());
    const QString path = store.freeFileFor(trimmed);
    if (!writeAtomically(path, bytes, error))
        return false;
    // From here on the document edits the copy, and the file it came from is left as it was.
    // Nothing in the document changes before the write has succeeded.
    file_ = path;
    root_ = copy;
    undo_->clear(); // the steps belong to the definition that was copied
    emit changed();
    return true;
}

bool ReportDesignerDocument::remove(QString *error)
{
    QFile file(file_);
    // A file that is already gone counts as removed.
    if (file.exists() && !file.remove()) {
        if (error)
            *error = u"Não foi possível excluir '%1': %2"_s.arg(file_, file.errorString());
        return false;
    }
    // There may be no previous version, so the result does not matter.
    QFile::remove(previousVersionOf(file_));
    // The JSON and the path stay in the document and changed() is not emitted; a later save()
    // would write the file again.
    undo_->clear();
    return true;
}
