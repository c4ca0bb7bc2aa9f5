/*
 * Turns the JSON bytes of a report definition into a ReportDefinition, or into the first problem
 * found in them. loadReportDefinition deals with the file itself and hands its bytes to
 * parseReportDefinition, which reads the top-level members one after another. The order matters:
 * queries and columns go into the definition before the groups, totals and charts that are checked
 * against them. One Reader is passed through all the read functions and keeps the first problem,
 * while reading mostly goes on with empty or fallback values. A failed result can therefore hold a
 * half-filled definition, so ok() has to be asked before the definition is used.
 */
#include "ReportDefinitionLoader.h"

#include "ReportChartNames.h"
#include "ReportParameterValue.h"

#include <vcl/FieldTypeName.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Collects the first problem found; every reader below stops adding once there is one.
struct Reader
{
    QString file;
    // Empty means that nothing has failed so far; failed() rests on this, so a problem text must
    // not be empty.
    QString problem;

    bool failed() const { return !problem.isEmpty(); }
    // "where: problem" for a problem inside a part; at the top of the file, the problem alone.
    static QString say(const QString &where, QString problem)
    {
        // With where "columns[0]" the result is: columns[0]: falta "field". With an empty where
        // the sentence stands alone and starts with a capital: Falta "title".
        if (!where.isEmpty())
            return where + u": "_s + problem;
        problem[0] = problem.at(0).toUpper();
        return problem;
    }
    void fail(const QString &what)
    {
        // A later problem is often just a consequence of the first, such as a missing name inside
        // something that was not an object, so it must not replace it.
        if (problem.isEmpty())
            problem = what;
    }

    QString text(const QJsonObject &object, const QString &key, const QString &where,
                 bool required)
    {
        const QJsonValue value = object.value(key);
        // A null counts as missing here, while number() and array() refuse it. "Required" asks
        // only for the member to be there: an empty text passes, and a caller that minds has to
        // check it.
        if (value.isUndefined() || value.isNull()) {
            if (required)
                fail(say(where, u"falta \"%1\"."_s.arg(key)));
            return {};
        }
        if (!value.isString()) {
            fail(say(where, u"\"%1\" deve ser um texto."_s.arg(key)));
            return {};
        }
        return value.toString();
    }

    // Both limits are allowed values: with 1 to 500, both 1 and 500 pass and 0.5 fails. A missing
    // member gives the fallback without a range check; a wrong one gives the fallback too, but
    // with a problem recorded.
    double number(const QJsonObject &object, const QString &key, const QString &where,
                   double fallback, double min, double max)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble() || value.toDouble() < min || value.toDouble() > max) {
            fail(say(where, u"\"%1\" deve ser um número de %2 a %3."_s.arg(key).arg(min).arg(max)));
            return fallback;
        }
        return value.toDouble();
    }

    // "Required" is about the member, not its content: an empty list passes, and the callers that
    // need at least one item test for that themselves.
    QJsonArray array(const QJsonObject &object, const QString &key, const QString &where,
                     bool required)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            if (required)
                fail(say(where, u"falta \"%1\"."_s.arg(key)));
            return {};
        }
        if (!value.isArray()) {
            fail(say(where, u"\"%1\" deve ser uma lista."_s.arg(key)));
            return {};
        }
        return value.toArray();
    }

    // A statement: one text, or a list of lines joined by line breaks (easier to read in JSON).
    QString statement(const QJsonValue &value, const QString &where)
    {
        // A single text is taken as it is, even when empty. The list ["SELECT *", "FROM t"]
        // becomes two lines with one line break between them.
        if (value.isString())
            return value.toString();
        QStringList lines;
        if (value.isArray()) {
            for (const QJsonValue &line : value.toArray()) {
                if (!line.isString()) {
                    // Dropping the lines gathered so far sends a mixed list to the same failure as
                    // an empty one, instead of returning half a statement.
                    lines.clear();
                    break;
                }
                lines.append(line.toString());
            }
        }
        if (lines.isEmpty())
            fail(u"%1 deve ser um texto ou uma lista de linhas de texto."_s.arg(where));
        return lines.join(u'\n');
    }

    // After a failure this returns an empty object, so the caller can go on reading members
    // without a check of its own; the problems that follow are ignored by fail().
    QJsonObject objectAt(const QJsonValue &value, const QString &where)
    {
        if (!value.isObject())
            fail(u"%1 deve ser um objeto."_s.arg(where));
        return value.toObject();
    }

    // The list is optional, and a missing one gives no names. Items that are not usable names are
    // left out of the result and recorded as a problem.
    QStringList names(const QJsonObject &object, const QString &key, const QString &where)
    {
        QStringList out;
        for (const QJsonValue &v : array(object, key, where, false)) {
            if (!v.isString() || v.toString().isEmpty())
                fail(say(where, u"\"%1\" deve ser uma lista de nomes de campo."_s.arg(key)));
            else
                out.append(v.toString());
        }
        return out;
    }
};

// Accepts ASCII letters, digits and underscores, with no digit in front: valor_1 passes, while
// 1valor and ação do not. The expression is static, so it is built once and reused.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return identifier.match(name).hasMatch();
}

ReportPage readPage(Reader &r, const QJsonObject &root)
{
    ReportPage page;
    // Without a "page" member the page keeps the defaults that ReportPage gives itself.
    if (!root.contains(u"page"_s))
        return page;
    const QJsonObject o = r.objectAt(root.value(u"page"_s), u"\"page\""_s);
    const QString size = r.text(o, u"size"_s, u"page"_s, false);
    // The size is compared without regard to case, so "a4" is accepted; the orientation below has
    // to match exactly.
    if (size.isEmpty() || size.compare(u"A4"_s, Qt::CaseInsensitive) == 0)
        page.size = ReportPage::Size::A4;
    else if (size.compare(u"Letter"_s, Qt::CaseInsensitive) == 0)
        page.size = ReportPage::Size::Letter;
    else
        r.fail(u"page: \"size\" deve ser \"A4\" ou \"Letter\", não \"%1\"."_s.arg(size));
    const QString orientation = r.text(o, u"orientation"_s, u"page"_s, false);
    if (orientation == u"landscape"_s)
        page.landscape = true;
    else if (!orientation.isEmpty() && orientation != u"portrait"_s)
        r.fail(u"page: \"orientation\" deve ser \"portrait\" ou \"landscape\", não \"%1\"."_s.arg(
            orientation));
    // Once "margins" is present, a side left out becomes 10, whatever ReportPage starts with.
    // QMarginsF takes its values in the order left, top, right, bottom.
    if (o.contains(u"margins"_s)) {
        const QJsonObject m = r.objectAt(o.value(u"margins"_s), u"page.margins"_s);
        const QString where = u"page.margins"_s;
        page.margins = QMarginsF(r.number(m, u"left"_s, where, 10, 0, 80),
                                 r.number(m, u"top"_s, where, 10, 0, 80),
                                 r.number(m, u"right"_s, where, 10, 0, 80),
                                 r.number(m, u"bottom"_s, where, 10, 0, 80));
    }
    return page;
}

ReportQueryDef readQuery(Reader &r, const QJsonValue &value, int index)
{
    const QString where = u"queries[%1]"_s.arg(index);
    const QJsonObject o = r.objectAt(value, where);
    ReportQueryDef query;
    query.name = r.text(o, u"name"_s, where, false);
    // Charts refer to queries by name, so a query without one gets a name from its place, counted
    // from 1: queries[0] becomes query1.
    if (query.name.isEmpty())
        query.name = u"query%1"_s.arg(index + 1);
    // "sql" is needed even when "sqlByDriver" is given. Its absence is tested here because
    // statement() would report a missing value as one of the wrong type.
    if (!o.contains(u"sql"_s))
        r.fail(u"%1: falta \"sql\"."_s.arg(where));
    else
        query.sql = r.statement(o.value(u"sql"_s), where + u".sql"_s);
    if (o.contains(u"sqlByDriver"_s)) {
        const QJsonObject drivers = r.objectAt(o.value(u"sqlByDriver"_s), where + u".sqlByDriver"_s);
        // The driver names are kept just as the file spells them, and each statement may be a text
        // or a list of lines, as "sql" may.
        for (auto it = drivers.begin(); it != drivers.end(); ++it)
            query.sqlByDriver.insert(
                it.key(), r.statement(it.value(), u"%1.sqlByDriver.%2"_s.arg(where, it.key())));
    }
    const QJsonArray params = r.array(o, u"parameters"_s, where, false);
    for (int i = 0; i < params.size(); ++i) {
        const QString pwhere = u"%1.parameters[%2]"_s.arg(where).arg(i);
        const QJsonObject p = r.objectAt(params.at(i), pwhere);
        ReportParameterDecl decl;
        decl.name = r.text(p, u"name"_s, pwhere, true);
        if (!r.failed() && !isIdentifier(decl.name))
            r.fail(u"%1: \"%2\" não é um nome de parâmetro."_s.arg(pwhere, decl.name));
        const QString type = r.text(p, u"type"_s, pwhere, false);
        if (!type.isEmpty()) {
            decl.dataType = fieldTypeFromName(type);
            // ftUnknown is both a valid answer and the sign of a name not recognised. Only the
            // text "unknown" itself, in any case, may lead to it.
            if (decl.dataType == ftUnknown && type.compare(u"unknown"_s, Qt::CaseInsensitive) != 0)
                r.fail(u"%1: tipo de dado desconhecido \"%2\"."_s.arg(pwhere, type));
        }
        // The value is read according to the data type, so the type has to be settled first. After
        // a failure the type may be wrong, and the value is skipped.
        if (p.contains(u"value"_s) && !r.failed()) {
            const ReportParameterValueResult v =
                readReportParameterValue(p.value(u"value"_s), decl.dataType);
            if (v.ok())
                decl.value = v.value;
            else
                r.fail(u"%1: o \"value\" do parâmetro '%2' deve ser %3."_s.arg(pwhere, decl.name,
                                                                                v.problem));
        }
        query.parameters.append(decl);
    }
    return query;
}

// Format names are matched with their exact case, and an empty text means plain text. The caller
// keeps the original text as well, because the default alignment is worked out from it.
ReportFormat readFormat(Reader &r, const QString &text, const QString &where)
{
    ReportFormat format;
    if (text.isEmpty() || text == u"text"_s) {
        format.kind = ReportFormat::Kind::Text;
    } else if (text == u"integer"_s) {
        format.kind = ReportFormat::Kind::Integer;
    } else if (text == u"code"_s) {
        format.kind = ReportFormat::Kind::Code;
    } else if (text == u"date"_s) {
        format.kind = ReportFormat::Kind::Date;
    } else if (text == u"datetime"_s) {
        format.kind = ReportFormat::Kind::DateTime;
    } else if (text == u"number"_s || text.startsWith(u"number:"_s)) {
        format.kind = ReportFormat::Kind::Number;
        // The prefix "number:" is 7 characters long, so "number:2" leaves "2" to be converted.
        // Both "number" and "number:" stop at this test and keep the default decimals; "number:7"
        // and "number:x" fail below.
        if (text.size() > 7) {
            bool ok = false;
            format.decimals = text.mid(7).toInt(&ok);
            if (!ok || format.decimals < 0 || format.decimals > 6)
                r.fail(u"%1: \"format\" \"%2\": as casas decimais vão de 0 a 6."_s.arg(where, text));
        }
    } else {
        r.fail(u"%1: formato desconhecido \"%2\" (text, integer, number, number:N, code, "
               u"date, datetime)."_s.arg(where, text));
    }
    return format;
}

ReportColumn readColumn(Reader &r, const QJsonValue &value, int index)
{
    const QString where = u"columns[%1]"_s.arg(index);
    const QJsonObject o = r.objectAt(value, where);
    ReportColumn column;
    column.field = r.text(o, u"field"_s, where, true);
    column.caption = r.text(o, u"caption"_s, where, false);
    // Only a missing caption falls back to the field name. One given as an empty text stays empty,
    // which allows a column without a heading.
    if (!o.contains(u"caption"_s))
        column.caption = column.field;
    // The limits 1 and 500 are also those that ReportDesignerDocument::setColumnWidth clamps to;
    // change them together, or the designer could produce widths that are refused here.
    column.width = r.number(o, u"width"_s, where, 30, 1, 500);
    const QString align = r.text(o, u"align"_s, where, false);
    if (align.isEmpty() || align == u"left"_s)
        column.align = ReportAlign::Left;
    else if (align == u"right"_s)
        column.align = ReportAlign::Right;
    else if (align == u"center"_s)
        column.align = ReportAlign::Center;
    else
        r.fail(u"%1: \"align\" deve ser \"left\", \"center\" ou \"right\"."_s.arg(where));
    const QString format = r.text(o, u"format"_s, where, false);
    column.format = readFormat(r, format, where);
    // This replaces the Left set above for an empty alignment and needs the format text, so it
    // comes after both. A number column with an explicit "left" stays on the left.
    if (!o.contains(u"align"_s))
        column.align = defaultReportAlign(format);
    const QString weight = r.text(o, u"fontWeight"_s, where, false);
    if (weight == u"bold"_s)
        column.fontWeight = ReportFontWeight::Bold;
    else if (!weight.isEmpty() && weight != u"normal"_s)
        r.fail(u"%1 (\"%2\"): \"fontWeight\" deve ser \"normal\" ou \"bold\", não \"%3\"."_s.arg(
            where, column.field, weight));
    return column;
}

// Reads the group on its own. Whether its subtotals name real columns is checked afterwards by
// checkSummed, called from parseReportDefinition.
ReportGroup readGroup(Reader &r, const QJsonValue &value, int index)
{
    const QString where = u"groups[%1]"_s.arg(index);
    const QJsonObject o = r.objectAt(value, where);
    ReportGroup group;
    group.field = r.text(o, u"field"_s, where, true);
    group.caption = r.text(o, u"caption"_s, where, false);
    group.header = r.text(o, u"header"_s, where, false);
    group.footer = r.text(o, u"footer"_s, where, false);
    group.subtotals = r.names(o, u"subtotals"_s, where);
    return group;
}

// Totals and subtotals sum columns shown with a number format.
void checkSummed(Reader &r, const ReportDefinition &def, const QStringList &fields,
                 const QString &where)
{
    for (const QString &field : fields) {
        // The columns must already be in the definition; a negative index means that the field is
        // not among them, and the loop moves on rather than use it to read a column.
        const int column = def.columnOf(field);
        if (column < 0) {
            r.fail(u"%1: \"%2\" não é uma das colunas."_s.arg(where, field));
            continue;
        }
        const ReportFormat::Kind kind = def.columns.at(column).format.kind;
        // A column with the format "code" is refused even if its values are made of digits, since
        // its kind is neither Integer nor Number.
        if (kind != ReportFormat::Kind::Integer && kind != ReportFormat::Kind::Number)
            r.fail(u"%1: a coluna \"%2\" não tem formato numérico para ser somada."_s.arg(where,
                                                                                         field));
    }
}

// One member of "charts". Problems name the chart by its place and, once known, its title.
ReportChart readChart(Reader &r, const ReportDefinition &def, const QJsonValue &value, int index)
{
    QString where = u"charts[%1]"_s.arg(index);
    const QJsonObject o = r.objectAt(value, where);
    ReportChart chart;
    chart.title = r.text(o, u"title"_s, where, false).trimmed();
    // From here on the messages read like charts[0] ("Vendas"), so the title has to be read before
    // the other members.
    if (!chart.title.isEmpty())
        where += u" (\"%1\")"_s.arg(chart.title);
    const QString type = r.text(o, u"type"_s, where, true);
    // The index in the list of names is cast straight to the enum, so reportChartTypes() must keep
    // the order of ReportChartType. The aggregates and positions below depend on the same match.
    if (const int kind = reportChartChoiceIndex(reportChartTypes(), type); kind >= 0)
        chart.type = ReportChartType(kind);
    else if (!r.failed())
        r.fail(u"%1: \"type\" deve ser \"bar\", \"horizontalBar\", \"line\" ou \"pie\", não "
               u"\"%2\"."_s.arg(where, type));

    chart.query = r.text(o, u"query"_s, where, false);
    // A chart that names no query reads the first one. The queries therefore have to be in the
    // definition before any chart is read.
    if (chart.query.isEmpty() && !def.queries.isEmpty())
        chart.query = def.queries.first().name;
    else if (!r.failed() && def.queryOf(chart.query) < 0)
        r.fail(u"%1: \"query\" \"%2\" não é uma das consultas."_s.arg(where, chart.query));

    chart.category = r.text(o, u"category"_s, where, true);
    // Only the form of the name is checked, here and for the series fields; nothing compares it
    // with the columns of the report.
    if (!r.failed() && !isIdentifier(chart.category))
        r.fail(u"%1: \"category\" \"%2\" não é um nome de campo."_s.arg(where, chart.category));

    const QJsonArray series = r.array(o, u"series"_s, where, true);
    if (!r.failed() && series.isEmpty())
        r.fail(u"%1: \"series\" precisa de ao menos uma série."_s.arg(where));
    // The loop stops at the first failure, so a chart with a bad series may keep just the ones
    // before it.
    for (int i = 0; i < series.size() && !r.failed(); ++i) {
        const QString swhere = u"%1.series[%2]"_s.arg(where).arg(i);
        const QJsonObject so = r.objectAt(series.at(i), swhere);
        ReportChartSeries s;
        s.field = r.text(so, u"field"_s, swhere, true);
        if (!r.failed() && !isIdentifier(s.field))
            r.fail(u"%1: \"field\" \"%2\" não é um nome de campo."_s.arg(swhere, s.field));
        s.caption = so.contains(u"caption"_s) ? r.text(so, u"caption"_s, swhere, false) : s.field;
        const QString aggregate = r.text(so, u"aggregate"_s, swhere, false);
        // A series without "aggregate" is summed. An unknown name gives a negative index, which is
        // reported below and not cast.
        const int how = aggregate.isEmpty()
                            ? int(ReportChartAggregate::Sum)
                            : reportChartChoiceIndex(reportChartAggregates(), aggregate);
        if (how >= 0)
            s.aggregate = ReportChartAggregate(how);
        else if (!r.failed())
            r.fail(u"%1: \"aggregate\" deve ser \"sum\", \"count\", \"avg\", \"min\" ou \"max\", "
                   u"não \"%2\"."_s.arg(swhere, aggregate));
        chart.series.append(s);
    }
    // The type and all the series must be known by now. ReportDesignerDocument::insertChartSeries
    // keeps to the same rule while editing.
    if (!r.failed() && chart.type == ReportChartType::Pie && chart.series.size() > 1)
        r.fail(u"%1: um gráfico de pizza tem uma série só."_s.arg(where));

    const QString position = r.text(o, u"position"_s, where, false);
    const int at = position.isEmpty() ? int(ReportChart::Position::Summary)
                                      : reportChartChoiceIndex(reportChartPositions(), position);
    // With an unknown position the chart keeps its default one, and the last branch below reports
    // the text that was given.
    if (at >= 0)
        chart.position = ReportChart::Position(at);
    if (chart.position == ReportChart::Position::GroupFooter) {
        chart.group = r.text(o, u"group"_s, where, true);
        bool known = false;
        // Group fields are compared without regard to case, against groups already read. "group"
        // is looked at only for a chart in a group footer; elsewhere it is ignored.
        for (const ReportGroup &g : def.groups)
            known = known || g.field.compare(chart.group, Qt::CaseInsensitive) == 0;
        if (!r.failed() && !known)
            r.fail(u"%1: \"group\" \"%2\" não é um dos grupos."_s.arg(where, chart.group));
        // A group's rows are those of the detail query.
        if (!r.failed() && !def.queries.isEmpty() &&
            def.queryOf(chart.query) != 0)
            r.fail(u"%1: um gráfico no rodapé de grupo lê a primeira consulta, não \"%2\"."_s.arg(
                where, chart.query));
    } else if (at < 0 && !r.failed()) {
        r.fail(u"%1: \"position\" deve ser \"summary\", \"groupFooter\" ou \"page\", não \"%2\"."_s
                   .arg(where, position));
    }
    // The fallbacks for width and height are the values the chart was created with, so its
    // defaults are set in ReportChart alone.
    chart.width = r.number(o, u"width"_s, where, chart.width, 40, 400);
    chart.height = r.number(o, u"height"_s, where, chart.height, 30, 280);
    chart.limit = int(r.number(o, u"limit"_s, where, 0, 0, 1000));
    // The cast above drops the fraction, and comparing shows whether there was one: 2.5 became 2,
    // and 2.5 differs from 2.0, so it is refused. A missing limit is not a number and skips the
    // test.
    if (!r.failed() && o.value(u"limit"_s).isDouble() &&
        o.value(u"limit"_s).toDouble() != double(chart.limit))
        r.fail(u"%1: \"limit\" deve ser um número inteiro."_s.arg(where));
    return chart;
}

// The reason first, as the first words a user reads, then the file it is about.
QString withFile(QString problem, const QString &file)
{
    // The full stop moves behind the file name: Falta "title". becomes Falta "title" (definição de
    // relatório 'a.json').
    while (problem.endsWith(u'.'))
        problem.chop(1);
    return u"%1 (definição de relatório '%2')."_s.arg(problem, file);
}

// What the JSON parser found, in the user's language.
QString jsonProblem(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject: return u"um objeto não foi fechado com '}'"_s;
    case QJsonParseError::MissingNameSeparator: return u"falta ':' depois de um nome"_s;
    case QJsonParseError::UnterminatedArray: return u"uma lista não foi fechada com ']'"_s;
    case QJsonParseError::MissingValueSeparator: return u"falta ',' entre dois valores"_s;
    case QJsonParseError::IllegalValue: return u"valor inválido"_s;
    case QJsonParseError::TerminationByNumber: return u"o arquivo termina no meio de um número"_s;
    case QJsonParseError::IllegalNumber: return u"número inválido"_s;
    case QJsonParseError::IllegalEscapeSequence: return u"sequência de escape inválida"_s;
    case QJsonParseError::IllegalUTF8String: return u"texto que não está em UTF-8"_s;
    case QJsonParseError::UnterminatedString: return u"um texto não foi fechado com '\"'"_s;
    case QJsonParseError::MissingObject: return u"o conteúdo deve ser um objeto JSON"_s;
    case QJsonParseError::DeepNesting: return u"aninhamento profundo demais"_s;
    case QJsonParseError::DocumentTooLarge: return u"arquivo grande demais"_s;
    case QJsonParseError::GarbageAtEnd: return u"há conteúdo depois do fim do objeto"_s;
    // NoError, like any code without a case of its own, ends in the general wording below.
    case QJsonParseError::NoError: break;
    }
    return u"erro de sintaxe"_s;
}

int lineOf(const QByteArray &json, int offset)
{
    return int(json.left(offset).count('\n')) + 1;
}

} // namespace

ReportLoadResult parseReportDefinition(const QByteArray &json, const QString &file)
{
    ReportLoadResult result;
    result.error.file = file;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Text that is not valid JSON ends here with its line number. Problems of content are found
    // further down and carry no line.
    if (parseError.error != QJsonParseError::NoError) {
        result.error.code = ReportError::Code::SyntaxError;
        result.error.line = lineOf(json, parseError.offset);
        result.error.message = withFile(u"JSON inválido na linha %1: %2"_s.arg(result.error.line)
                                            .arg(jsonProblem(parseError.error)),
                                        file);
        return result;
    }
    Reader r{file, {}};
    // For a document that is an array, object() gives an empty object. The reading below then runs
    // over nothing, and this first problem is the one reported.
    if (!doc.isObject())
        r.fail(u"O conteúdo deve ser um objeto JSON."_s);
    const QJsonObject root = doc.object();
    ReportDefinition &def = result.definition;
    def.title = r.text(root, u"title"_s, QString(), true).trimmed();
    if (!r.failed()) {
        // A title of blanks alone counts as present for text(), but it is empty after trimming and
        // is refused here.
        if (const QString problem = reportTitleProblem(def.title); !problem.isEmpty())
            r.fail(problem);
    }
    if (root.contains(u"description"_s))
        def.description = r.statement(root.value(u"description"_s), u"\"description\""_s);
    // A fraction is dropped, so 2.7 is read as 2. The upper limit of 1e9 keeps the value within an
    // int.
    def.version = int(r.number(root, u"version"_s, QString(), 0, 0, 1e9));
    def.page = readPage(r, root);
    const QJsonArray queries = r.array(root, u"queries"_s, QString(), true);
    if (!r.failed() && queries.isEmpty())
        r.fail(u"\"queries\" precisa de ao menos uma consulta."_s);
    // This loop and those for columns and groups go on after a failure, as their readers cope with
    // empty objects; the loop over the charts stops.
    for (int i = 0; i < queries.size(); ++i)
        def.queries.append(readQuery(r, queries.at(i), i));
    const QJsonArray columns = r.array(root, u"columns"_s, QString(), true);
    if (!r.failed() && columns.isEmpty())
        r.fail(u"\"columns\" precisa de ao menos uma coluna."_s);
    for (int i = 0; i < columns.size(); ++i)
        def.columns.append(readColumn(r, columns.at(i), i));
    const QJsonArray groups = r.array(root, u"groups"_s, QString(), false);
    for (int i = 0; i < groups.size(); ++i) {
        def.groups.append(readGroup(r, groups.at(i), i));
        // Checked as soon as the group is read, against the columns gathered above; reading the
        // groups before the columns would make every subtotal unknown.
        checkSummed(r, def, def.groups.last().subtotals, u"groups[%1].subtotals"_s.arg(i));
    }
    def.totals = r.names(root, u"totals"_s, QString());
    checkSummed(r, def, def.totals, u"totals"_s);
    const QJsonArray charts = r.array(root, u"charts"_s, QString(), false);
    // Charts come last because they look up both queries and groups in the definition.
    for (int i = 0; i < charts.size() && !r.failed(); ++i)
        def.charts.append(readChart(r, def, charts.at(i), i));

    // The code stays None unless something failed, and that is what ok() tests.
    if (r.failed()) {
        result.error.code = ReportError::Code::InvalidDefinition;
        result.error.message = withFile(r.problem, file);
    }
    return result;
}

ReportLoadResult loadReportDefinition(const QString &file)
{
    ReportLoadResult result;
    result.error.file = file;
    QFile in(file);
    // Asked separately so that a missing file gets its own code. A path that exists but cannot be
    // opened as a file, such as a directory, is reported as unreadable instead.
    if (!QFileInfo::exists(file)) {
        result.error.code = ReportError::Code::FileNotFound;
        result.error.message = u"Não existe a definição de relatório '%1'."_s.arg(file);
        return result;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        result.error.code = ReportError::Code::FileUnreadable;
        result.error.message = u"Não foi possível ler a definição de relatório '%1': %2."_s.arg(
            file, in.errorString());
        return result;
    }
    return parseReportDefinition(in.readAll(), file);
}

QString reportTitleProblem(const QString &title)
{
    if (title.trimmed().isEmpty())
        return u"O título não pode ser vazio."_s;
    // The whole title is scanned, untrimmed, so a tab at either end is refused too.
    // parseReportDefinition trims first and therefore accepts such a title.
    for (const QChar c : title) {
        const QChar::Category category = c.category();
        // Line breaks and tabs are control characters, but the Unicode line and paragraph
        // separators have categories of their own and need their own tests.
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return u"O título não pode ter quebra de linha, tabulação nem outro caractere de "
                   u"controle."_s;
    }
    return {};
}

ReportAlign defaultReportAlign(const QString &formatText)
{
    // The test is on the text alone, so "code" goes to the right as well, and so would a name that
    // readFormat refuses.
    return formatText.isEmpty() || formatText == u"text"_s ? ReportAlign::Left : ReportAlign::Right;
}
