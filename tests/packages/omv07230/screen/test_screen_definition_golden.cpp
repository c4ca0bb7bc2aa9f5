// The screen's definition in one golden file (golden/omv07230-definition.txt): every named
// control with its class, place, size, caption and weight; every query with its statement line
// by line (blanks kept, each line quoted), its parameters and its fields in order with their
// sizes, labels, visibility and origins. Dumped from the real screen, offscreen; a difference
// fails naming the lines that changed. OMV_UPDATE_GOLDEN=1 rewrites the file on purpose.
#include "support/GoldenFile.h"
#include "support/ScreenFixture.h"

#include <components/TADOIBQuery.h>
#include <vcl/FieldTypeName.h>
#include <vcl/TField.h>
#include <vcl/TParams.h>

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s);
    return u'"' + out + u'"';
}

QString geometryText(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The caption a control shows as part of its definition (not what the user typed).
QString captionOf(const QWidget *w)
{
    if (const auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    return {};
}

// The named controls under parent, in creation order, indented by how deep they sit. Qt's own
// inner parts ("qt_...") and unnamed helpers are not the screen's.
void dumpControls(const QWidget *parent, int depth, QStringList &out)
{
    for (const QObject *child : parent->children()) {
        const auto *w = qobject_cast<const QWidget *>(child);
        if (!w)
            continue;
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_"_s)) {
            dumpControls(w, depth, out);
            continue;
        }
        QString line = QString(2 * depth, u' ') + name + u' ' +
                       QString::fromLatin1(w->metaObject()->className());
        if (!w->isWindow()) // a popup's place and size are set when it opens
            line += u' ' + geometryText(w->geometry());
        const QString caption = captionOf(w);
        if (!caption.isEmpty())
            line += u' ' + quoted(caption);
        if (w->font().bold())
            line += u" bold"_s;
        out.append(line);
        dumpControls(w, depth + 1, out);
    }
}

QString paramTypeName(TParamType type)
{
    switch (type) {
    case ptUnknown:
        return u"ptUnknown"_s;
    case ptInput:
        return u"ptInput"_s;
    case ptOutput:
        return u"ptOutput"_s;
    case ptInputOutput:
        return u"ptInputOutput"_s;
    case ptResult:
        return u"ptResult"_s;
    }
    return u"?"_s;
}

void dumpQuery(const TADOIBQuery *query, QStringList &out)
{
    out.append(u"query "_s + query->objectName());
    const QStringList lines = query->SQL().lines();
    for (const QString &line : lines)
        out.append(u"  sql "_s + quoted(line));
    EXPECT_EQ(query->statement(), lines.join(u'\n'))
        << query->objectName().toStdString() << ": the statement run is the lines declared";
    for (int i = 0; i < query->Params().Count(); ++i) {
        const TParam *param = query->Params().Items(i);
        out.append(u"  param %1 %2 %3"_s.arg(param->Name(), fieldTypeName(param->DataType()),
                                             paramTypeName(param->ParamType())));
    }
    for (int i = 0; i < query->FieldCount(); ++i) {
        const TField *field = query->Fields(i);
        EXPECT_EQ(field->DataSet(), query) << field->objectName().toStdString();
        EXPECT_EQ(query->findChild<TField *>(field->objectName()), field)
            << field->objectName().toStdString() << " is found by its name under its query";
        out.append(u"  field %1 %2 %3 size %4 label %5 %6 origin %7"_s.arg(
            field->objectName(), QString::fromLatin1(field->metaObject()->className()),
            field->FieldName(), QString::number(field->Size()), quoted(field->DisplayLabel()),
            field->Visible() ? u"visible"_s : u"hidden"_s, field->Origin()));
    }
}

QString definitionDump(TfrmMovPed *screen)
{
    QStringList out{
        u"# The screen OMV07230 as it is built: its controls, then its queries."_s,
        u"# Written by test_screen (ScreenDefinitionGolden); OMV_UPDATE_GOLDEN=1 writes it anew."_s,
        u"screen %1 %2 %3x%4"_s.arg(screen->objectName(), quoted(screen->Caption()))
            .arg(screen->width())
            .arg(screen->height())};
    dumpControls(screen, 1, out);
    for (const TADOIBQuery *query : screen->findChildren<TADOIBQuery *>())
        dumpQuery(query, out);
    return out.join(u'\n') + u'\n';
}

QString goldenPath()
{
    return QDir(qEnvironmentVariable("OMV_SOURCE_DIR"))
        .filePath(QStringLiteral(OMV_GOLDEN_DIR) + u"/omv07230-definition.txt"_s);
}

} // namespace

using ScreenDefinitionGolden = ScreenFixture;

TEST_F(ScreenDefinitionGolden, ControlsStatementsAndFieldsAreAsKept)
{
    EXPECT_TRUE(matchesGoldenFile(goldenPath(), definitionDump(screen)));
}

// The failure message names what changed, where, among the lines around it.
TEST(GoldenLineDiff, NamesTheChangedLineWithItsNeighbours)
{
    const QStringList kept{u"a"_s, u"b"_s, u"c 10x20"_s, u"d"_s, u"e"_s, u"f"_s,
                           u"g"_s, u"h"_s, u"i"_s,       u"j"_s, u"k"_s};
    QStringList produced = kept;
    produced[2] = u"c 11x20"_s; // one size
    produced.removeAt(9);       // one line gone
    produced.append(u"l"_s);    // one added at the end
    EXPECT_EQ(goldenLineDiff(kept, produced).toStdString(),
              "@@ -1,5 +1,5 @@\n a\n b\n-c 10x20\n+c 11x20\n d\n e\n"
              "@@ -8,4 +8,4 @@\n h\n i\n-j\n k\n+l\n");
    EXPECT_TRUE(goldenLineDiff(kept, kept).isEmpty());
    // A line that differs only in a trailing blank is a changed line.
    EXPECT_EQ(goldenLineDiff({u"x"_s}, {u"x "_s}, 0).toStdString(), "@@ -1,1 +1,1 @@\n-x\n+x \n");
}
