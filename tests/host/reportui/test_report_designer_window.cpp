// The designer window's column editor driven as a user drives it: the "Negrito" box is one undo
// step, the band view draws the column in bold, and a definition gains no member it was not
// given; a format set back to text leaves the column without one; columns line up as the engine
// prints them; captions are drawn whole where they fit and keep their start where they do not.
// Tab walks the panels in the order they stand; the group panel, the column's format and totals,
// and the query editor's parameter types and query choice, each edit one undoable step.
#include "support/TempFiles.h"

#include <components/ElidedLabel.h>
#include <reportui/ReportBandView.h>
#include <reportui/ReportDesignerWindow.h>
#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// No font weight anywhere, as most definitions are written.
const QByteArray definition = R"({
  "title": "Pedidos",
  "queries": [{"sql": "SELECT CDFILIAL, NRPEDIDO, DTPEDIDO FROM PEDIDO"}],
  "columns": [
    {"field": "CDFILIAL", "caption": "Filial", "width": 20},
    {"field": "NRPEDIDO", "caption": "Pedido", "width": 25, "format": "integer"},
    {"field": "DTPEDIDO", "caption": "Data", "width": 25, "format": "date"}
  ]
})";

class DesignerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(store.directory());
        const QString file = files.write(u"Omv072/pedidos.json"_s, definition);
        QString error;
        ASSERT_TRUE(window->open(file, &error)) << error.toStdString();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        original = window->document().json();
    }

    // What the band view draws of a column in a band (the caption's row, the detail row).
    QImage drawn(int column, const QString &band) const
    {
        ReportBandView *view = window->bandView();
        const QRect cell = view->columnRect(column);
        const QRect row = view->bandRect(int(view->bandCaptions().indexOf(band)));
        return view->grab(QRect(cell.left(), row.top(), cell.width(), row.height())).toImage();
    }
    // Where the ink of a drawn cell lies across it: 0 at its left edge, 1 at its right.
    static double inkCentre(const QImage &image)
    {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 3; x < image.width() - 3; ++x) { // inside the cell's frame
                if (qGray(image.pixel(x, y)) < 128) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count ? sum / count / image.width() : -1;
    }
    bool columnsHaveWeight() const
    {
        for (const QJsonValue &column : window->document().json()[u"columns"_s].toArray()) {
            if (column.toObject().contains(u"fontWeight"_s))
                return true;
        }
        return false;
    }

    TempFiles files;
    ReportStore store{files.dir.path(), u"Omv072"_s};
    std::unique_ptr<ReportDesignerWindow> window =
        std::make_unique<ReportDesignerWindow>(store, std::nullopt);
    QJsonObject original;
};

} // namespace

TEST_F(DesignerWindow, NegritoIsOneStepThatUndoesAndTheBandViewDrawsItBold)
{
    auto *bold = window->findChild<QCheckBox *>(u"chkNegrito"_s);
    ASSERT_NE(bold, nullptr);
    QUndoStack *stack = window->document().undoStack();
    // Choosing every column shows its properties and writes nothing.
    for (int c = 2; c >= 1; --c)
        window->bandView()->selectColumn(c);
    EXPECT_EQ(window->document().json(), original);
    EXPECT_FALSE(bold->isChecked());
    const QImage caption = drawn(1, u"Cabeçalho das colunas"_s);
    const QImage sample = drawn(1, u"Detalhe"_s);
    const QImage neighbour = drawn(2, u"Detalhe"_s);

    QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(8, bold->height() / 2)); // its box
    EXPECT_EQ(window->document().column(1)[u"fontWeight"_s].toString(), u"bold"_s);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_TRUE(window->document().definition().definition.columns[1].bold());
    EXPECT_NE(drawn(1, u"Cabeçalho das colunas"_s), caption) << "the caption drawn bold";
    EXPECT_NE(drawn(1, u"Detalhe"_s), sample) << "the sample drawn bold";
    EXPECT_EQ(drawn(2, u"Detalhe"_s), neighbour) << "the other columns as they were";

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->document().json(), original);
    EXPECT_FALSE(bold->isChecked());
    EXPECT_EQ(drawn(1, u"Detalhe"_s), sample);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->document().column(1)[u"fontWeight"_s].toString(), u"bold"_s);
    EXPECT_TRUE(bold->isChecked());

    // From the keyboard: Space clears it again, and normal, the default, is no member at all.
    bold->setFocus();
    QTest::keyClick(bold, Qt::Key_Space);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(window->document().json(), original);

    // Another column's box shows that column's weight.
    window->bandView()->selectColumn(0);
    EXPECT_FALSE(bold->isChecked());
    EXPECT_FALSE(columnsHaveWeight());
}

TEST_F(DesignerWindow, FormatSetBackToTextLeavesTheColumnWithoutOne)
{
    window->bandView()->selectColumn(1);
    auto *format = window->findChild<QComboBox *>(u"cbbFormato"_s);
    ASSERT_NE(format, nullptr);
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Home); // "Texto", the first
    EXPECT_EQ(format->currentData().toString(), u"text"_s);
    EXPECT_FALSE(window->document().column(1).contains(u"format"_s))
        << "not a null member: " << window->document().toJson().toStdString();
    window->document().undoStack()->undo();
    EXPECT_EQ(window->document().json(), original);
}

TEST_F(DesignerWindow, ColumnsLineUpAsTheEnginePrintsThem)
{
    window->bandView()->selectColumn(0);
    for (const int c : {1, 2}) // room beside the sample text, so that its side shows
        window->document().setColumnProperty(c, u"width"_s, 80);
    // No "align": numbers and dates on the right, as the engine prints them.
    EXPECT_GT(inkCentre(drawn(1, u"Detalhe"_s)), 0.5);
    EXPECT_GT(inkCentre(drawn(2, u"Detalhe"_s)), 0.5);
    window->document().setColumnProperty(2, u"align"_s, u"left"_s);
    EXPECT_LT(inkCentre(drawn(2, u"Detalhe"_s)), 0.5) << "an explicit alignment wins";
    EXPECT_EQ(window->document().definition().definition.columns[1].align, ReportAlign::Right);
}

TEST_F(DesignerWindow, WarnsWhileASummedColumnIsTooNarrowForItsTotals)
{
    QLabel *warning = window->totalsWarningLabel();
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisibleTo(window.get())) << "nothing summed";
    // A summed column is measured against a total of 12 digits in its format, which takes
    // 22.6 mm for a whole number.
    window->document().setTotals({u"NRPEDIDO"_s});
    window->document().setColumnWidth(1, 25);
    const QImage fits = drawn(1, u"Sumário"_s);
    const struct
    {
        double width;
        const char16_t *says; // nullptr: no warning
    } widths[] = {
        {25, nullptr},
        {15, u"sairão em letra menor"},
        {8, u"sairão como \"###\""},
        {60, nullptr},
    };
    for (const auto &w : widths) {
        window->document().setColumnWidth(1, w.width);
        EXPECT_EQ(warning->isVisibleTo(window.get()), w.says != nullptr) << w.width;
        if (w.says) {
            EXPECT_TRUE(warning->text().contains(u"\"Pedido\""_s)) << warning->text().toStdString();
            EXPECT_TRUE(warning->text().contains(u"999.999.999.999"_s));
            EXPECT_TRUE(warning->text().contains(QString::fromUtf16(w.says)))
                << warning->text().toStdString();
        }
        // The band view marks the column's total while it does not fit.
        EXPECT_EQ(drawn(1, u"Sumário"_s).pixel(6, 8) != fits.pixel(6, 8), w.says != nullptr)
            << w.width;
    }
    // A subtotal counts as well; the decimals of the format widen the total.
    window->document().setTotals({});
    window->document().setColumnProperty(1, u"format"_s, u"number:2"_s);
    window->document().setColumnWidth(1, 25);
    EXPECT_FALSE(warning->isVisibleTo(window.get()));
    window->document().insertGroup(
        0, QJsonObject{{u"field"_s, u"CDFILIAL"_s}, {u"header"_s, u"Filial {CDFILIAL}"_s},
                       {u"subtotals"_s, QJsonArray{u"NRPEDIDO"_s}}});
    EXPECT_TRUE(warning->isVisibleTo(window.get()));
    EXPECT_TRUE(warning->text().contains(u"999.999.999.999,99"_s)) << warning->text().toStdString();
    window->document().undoStack()->undo();
    EXPECT_FALSE(warning->isVisibleTo(window.get()));
}

namespace {

// Where the ink of an image lies across it: the first and the last column with a dark pixel.
std::pair<int, int> inkSpan(const QImage &image, int from, int to)
{
    int first = -1, last = -1;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The ink width of text drawn alone in font: what a cell shows when nothing of it is cut.
int inkWidthAlone(const QString &text, const QFont &font)
{
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 20, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, 20, text);
    painter.end();
    const auto [first, last] = inkSpan(image, 0, image.width());
    return last - first + 1;
}

struct CaptionCase
{
    const char *name;
    QByteArray column; // the second column of the definition
    QString caption;
};

void PrintTo(const CaptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class BandViewCaptions : public DesignerWindow, public ::testing::WithParamInterface<CaptionCase>
{
};

} // namespace

// Columns as narrow as the demo's: a right-aligned caption and a short code are drawn whole.
TEST_P(BandViewCaptions, CaptionIsDrawnWhole)
{
    const QJsonObject column = QJsonDocument::fromJson(GetParam().column).object();
    window->document().setColumnProperty(1, u"caption"_s, column[u"caption"_s]);
    window->document().setColumnProperty(1, u"width"_s, column[u"width"_s]);
    window->document().setColumnProperty(1, u"format"_s, column[u"format"_s]);
    const QImage cell = drawn(1, u"Cabeçalho das colunas"_s);
    const auto [first, last] = inkSpan(cell, 2, cell.width() - 2); // inside the cell's frame
    ASSERT_GE(first, 0) << "nothing drawn";
    // Antialiased edges may differ by a pixel with where the text starts.
    EXPECT_NEAR(last - first + 1,
                inkWidthAlone(GetParam().caption, window->bandView()->cellFont(false)), 1)
        << "ink from " << first << " to " << last << " in a cell " << cell.width() << " wide";
}

INSTANTIATE_TEST_SUITE_P(
    DemoWidths, BandViewCaptions,
    ::testing::Values(
        CaptionCase{"QuantidadeRightAligned",
                    R"({"caption": "Quantidade", "width": 24, "format": "number:3"})",
                    u"Quantidade"_s},
        CaptionCase{"ItemCode", R"({"caption": "Item", "width": 10, "format": "code"})",
                    u"Item"_s},
        CaptionCase{"ValorUnitario", R"({"caption": "Valor unitário", "width": 26, "format": "number:2"})",
                    u"Valor unitário"_s}),
    [](const ::testing::TestParamInfo<CaptionCase> &info) { return std::string(info.param.name); });

TEST_F(DesignerWindow, CaptionTooLongForItsColumnKeepsItsStart)
{
    const QString caption = u"Quantidade entregue ao cliente"_s;
    window->document().setColumnProperty(1, u"caption"_s, caption);
    window->document().setColumnProperty(1, u"width"_s, 20);
    const QImage cell = drawn(1, u"Cabeçalho das colunas"_s);
    // What the cell must show: the start of the caption ending in "…", right-aligned as the
    // column's format says, inside the cell's padding (3 px) and its band's margins (3 px).
    const QFont font = window->bandView()->cellFont(false);
    const QRect inside(3, 3, cell.width() - 6, cell.height() - 6);
    const QString shown = QFontMetrics(font).elidedText(caption, Qt::ElideRight, inside.width());
    ASSERT_TRUE(shown.startsWith(u"Quant"_s) && shown.endsWith(QChar(0x2026))) << shown.toStdString();
    QImage expected(cell.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignVCenter | Qt::AlignRight, shown);
    painter.end();
    // Ink where the expected text has ink, and none elsewhere (the cell's frame aside).
    int ink = 0, differing = 0;
    for (int y = 2; y < cell.height() - 4; ++y) {
        for (int x = 2; x < cell.width() - 2; ++x) {
            const bool want = qGray(expected.pixel(x, y)) < 128;
            ink += want;
            differing += want != (qGray(cell.pixel(x, y)) < 128);
        }
    }
    ASSERT_GT(ink, 20);
    EXPECT_LE(differing, ink / 10) << differing << " of " << ink << " pixels differ";
}

TEST_F(DesignerWindow, ChartsAreBandsWhereTheyStandAndFollowTheirEdits)
{
    ReportDesignerDocument &document = window->document();
    document.insertGroup(0, QJsonObject{{u"field"_s, u"CDFILIAL"_s}});
    document.insertChart(0, QJsonObject{{u"type"_s, u"bar"_s}, {u"title"_s, u"Por filial"_s},
                                        {u"category"_s, u"CDFILIAL"_s},
                                        {u"series"_s, QJsonArray{QJsonObject{{u"field"_s, u"NRPEDIDO"_s},
                                                                             {u"aggregate"_s, u"count"_s}}}}});
    document.insertChart(1, QJsonObject{{u"type"_s, u"pie"_s}, {u"title"_s, u"Na página"_s},
                                        {u"position"_s, u"page"_s}, {u"category"_s, u"CDFILIAL"_s},
                                        {u"series"_s, QJsonArray{QJsonObject{{u"field"_s, u"NRPEDIDO"_s}}}}});
    ReportBandView *view = window->bandView();
    QStringList captions = view->bandCaptions();
    const qsizetype summary = captions.indexOf(u"Sumário"_s);
    ASSERT_GE(summary, 0);
    EXPECT_EQ(captions.mid(summary, 4),
              (QStringList{u"Sumário"_s, u"Gráfico Por filial"_s, u"Página do gráfico Na página"_s,
                           u"Rodapé da página"_s}));

    // Moved to the group's footer: one step, and undone back to the summary.
    const int steps = document.undoStack()->count();
    document.setChartProperty(0, u"position"_s, u"groupFooter"_s);
    document.setChartProperty(0, u"group"_s, u"CDFILIAL"_s);
    captions = view->bandCaptions();
    EXPECT_EQ(captions.at(captions.indexOf(u"Rodapé do grupo CDFILIAL"_s) + 1), u"Gráfico Por filial"_s);
    const ReportLoadResult loaded = document.definition();
    ASSERT_TRUE(loaded.ok()) << loaded.error.message.toStdString();
    EXPECT_EQ(loaded.definition.charts.first().position, ReportChart::Position::GroupFooter);
    EXPECT_EQ(document.undoStack()->count(), steps + 2);
    document.undoStack()->undo();
    document.undoStack()->undo();
    captions = view->bandCaptions();
    EXPECT_EQ(captions.at(captions.indexOf(u"Sumário"_s) + 1), u"Gráfico Por filial"_s);

    // The chart band draws its bars.
    const QRect band = view->bandRect(int(captions.indexOf(u"Gráfico Por filial"_s)));
    const QImage image = view->grab(band).toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += QColor(image.pixel(x, y)) == QColor(0x1f, 0x3d, 0x7a);
    EXPECT_GT(dark, 20);
}

TEST_F(DesignerWindow, ChartEditorAddsAndEditsAChartAsOneStepEach)
{
    auto *add = window->findChild<QPushButton *>(u"btnNovoGrafico"_s);
    auto *type = window->findChild<QComboBox *>(u"cbbGraficoTipo"_s);
    auto *category = window->findChild<QLineEdit *>(u"edtGraficoCategoria"_s);
    auto *aggregate = window->findChild<QComboBox *>(u"cbbGraficoAgregacao"_s);
    ASSERT_TRUE(add && type && category && aggregate);
    QTest::mouseClick(add, Qt::LeftButton);
    ReportDesignerDocument &document = window->document();
    ASSERT_EQ(document.charts().size(), 1);
    // A new chart sums the first numeric column per value of the first one, and loads as it is.
    EXPECT_EQ(document.charts().at(0)[u"category"_s].toString(), u"CDFILIAL"_s);
    EXPECT_EQ(document.charts().at(0)[u"series"_s][0][u"field"_s].toString(), u"NRPEDIDO"_s);
    ASSERT_TRUE(document.definition().ok()) << document.definition().error.message.toStdString();

    const int steps = document.undoStack()->count();
    type->setFocus();
    QTest::keyClick(type, Qt::Key_End); // "Pizza", the last type
    EXPECT_EQ(document.charts().at(0)[u"type"_s].toString(), u"pie"_s);
    category->setFocus();
    category->selectAll();
    QTest::keyClicks(category, u"dtpedido"_s);
    QTest::keyClick(category, Qt::Key_Tab);
    EXPECT_EQ(document.charts().at(0)[u"category"_s].toString(), u"DTPEDIDO"_s);
    aggregate->setFocus();
    QTest::keyClick(aggregate, Qt::Key_Down); // "Contagem"
    EXPECT_EQ(document.charts().at(0)[u"series"_s][0][u"aggregate"_s].toString(), u"count"_s);
    EXPECT_EQ(document.undoStack()->count(), steps + 3);
    EXPECT_EQ(window->bandView()->bandCaptions().filter(u"Gráfico 1"_s).size(), 1);

    document.undoStack()->undo();
    EXPECT_FALSE(document.charts().at(0)[u"series"_s][0].toObject().contains(u"aggregate"_s));
    EXPECT_EQ(aggregate->currentData().toString(), u"sum"_s) << "the editor follows the undo";
}

namespace {

// The named widgets Tab visits, in order, from the title to the statement's parameters.
QStringList tabOrder(QWidget *window)
{
    QStringList names;
    QWidget *w = window->findChild<QWidget *>(u"edtTitulo"_s);
    for (QWidget *start = w; w; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(u"qt_"_s))
            names.append(w->objectName());
        if (w->objectName() == u"grdParametros"_s || w->nextInFocusChain() == start)
            break;
    }
    return names;
}

} // namespace

TEST_F(DesignerWindow, TabWalksTheReportTheColumnTheGroupsTheChartsAndTheQuery)
{
    const QStringList order = tabOrder(window.get());
    const QStringList panels{u"edtTitulo"_s,
                             u"edtCaption"_s,
                             u"edtCampo"_s,
                             u"spnLargura"_s,
                             u"cbbAlinhamento"_s,
                             u"cbbFormato"_s,
                             u"spnDecimais"_s,
                             u"chkNegrito"_s,
                             u"chkTotal"_s,
                             u"lstGrupos"_s,
                             u"btnNovoGrupo"_s,
                             u"btnExcluirGrupo"_s,
                             u"edtGrupoCampo"_s,
                             u"edtGrupoCabecalho"_s,
                             u"edtGrupoRodape"_s,
                             u"edtSubtotais"_s};
    ASSERT_GE(order.size(), panels.size()) << order.join(u' ').toStdString();
    EXPECT_EQ(order.mid(0, panels.size()), panels) << order.join(u' ').toStdString();
    EXPECT_EQ(order.value(panels.size()), u"lstGraficos"_s) << "the charts follow the groups";
    EXPECT_EQ(order.mid(order.size() - 3), (QStringList{u"cbbConsulta"_s, u"memSql"_s,
                                                        u"grdParametros"_s}))
        << order.join(u' ').toStdString();
}

TEST_F(DesignerWindow, GroupPanelAddsEditsAndRemovesAGroupAsOneStepEach)
{
    auto *list = window->findChild<QListWidget *>(u"lstGrupos"_s);
    auto *add = window->findChild<QPushButton *>(u"btnNovoGrupo"_s);
    auto *remove = window->findChild<QPushButton *>(u"btnExcluirGrupo"_s);
    auto *header = window->findChild<QLineEdit *>(u"edtGrupoCabecalho"_s);
    auto *subtotals = window->findChild<QLineEdit *>(u"edtSubtotais"_s);
    ASSERT_TRUE(list && add && remove && header && subtotals);
    ReportDesignerDocument &document = window->document();
    QUndoStack *stack = document.undoStack();

    // A new group is on the chosen column, with the column's value as its header.
    window->bandView()->selectColumn(1);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(document.groups().size(), 1);
    EXPECT_EQ(document.groups().at(0)[u"field"_s].toString(), u"NRPEDIDO"_s);
    EXPECT_EQ(header->text(), u"{NRPEDIDO}"_s);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->item(0)->text(), u"NRPEDIDO"_s);

    const int steps = stack->count();
    header->setFocus();
    header->selectAll();
    QTest::keyClicks(header, u"Pedido {NRPEDIDO}"_s);
    QTest::keyClick(header, Qt::Key_Tab);
    subtotals->setFocus();
    QTest::keyClicks(subtotals, u" cdfilial, , nrpedido "_s);
    QTest::keyClick(subtotals, Qt::Key_Return);
    EXPECT_EQ(stack->count(), steps + 2);
    const QJsonObject group = document.groups().at(0).toObject();
    EXPECT_FALSE(group.contains(u"footer"_s)) << "Tab passed through the empty footer";
    EXPECT_EQ(group[u"header"_s].toString(), u"Pedido {NRPEDIDO}"_s);
    EXPECT_EQ(group[u"subtotals"_s].toArray(), (QJsonArray{u"CDFILIAL"_s, u"NRPEDIDO"_s}));
    EXPECT_EQ(subtotals->text(), u"CDFILIAL, NRPEDIDO"_s) << "the panel shows what was written";

    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(document.groups().isEmpty());
    EXPECT_EQ(list->count(), 0);
    stack->undo();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(header->text(), u"Pedido {NRPEDIDO}"_s) << "the panel follows the undo";
}

TEST_F(DesignerWindow, ColumnPanelSumsOnlyNumbersAndAFormatThatIsNoNumberDropsTheTotal)
{
    auto *format = window->findChild<QComboBox *>(u"cbbFormato"_s);
    auto *decimals = window->findChild<QSpinBox *>(u"spnDecimais"_s);
    auto *summed = window->findChild<QCheckBox *>(u"chkTotal"_s);
    ASSERT_TRUE(format && decimals && summed);
    ReportDesignerDocument &document = window->document();

    window->bandView()->selectColumn(0); // text
    EXPECT_FALSE(summed->isEnabled());
    EXPECT_FALSE(decimals->isEnabled());
    window->bandView()->selectColumn(1); // integer
    ASSERT_TRUE(summed->isEnabled());
    QTest::mouseClick(summed, Qt::LeftButton);
    EXPECT_EQ(document.totals(), QStringList{u"NRPEDIDO"_s});

    format->setFocus();
    QTest::keyClick(format, Qt::Key_Down); // "Número"
    EXPECT_EQ(document.column(1)[u"format"_s].toString(), u"number"_s);
    ASSERT_TRUE(decimals->isEnabled());
    decimals->setFocus();
    QTest::keyClick(decimals, Qt::Key_Up);
    EXPECT_EQ(document.column(1)[u"format"_s].toString(), u"number:3"_s);
    EXPECT_EQ(document.totals(), QStringList{u"NRPEDIDO"_s}) << "still a number";

    QTest::keyClick(format, Qt::Key_End); // "Data e hora"
    EXPECT_EQ(document.column(1)[u"format"_s].toString(), u"datetime"_s);
    EXPECT_TRUE(document.totals().isEmpty());
    EXPECT_FALSE(summed->isChecked());
    EXPECT_FALSE(summed->isEnabled());
}

// A column summed in the totals and in a group's subtotals, given a format that is no number
// (chosen in the list the format box opens): it leaves both, the definition still loads (and so
// can be saved and run), and one undo brings the sums back with the format.
TEST_F(DesignerWindow, AFormatThatIsNoNumberTakesTheColumnOutOfTotalsAndSubtotals)
{
    auto *format = window->findChild<QComboBox *>(u"cbbFormato"_s);
    ASSERT_NE(format, nullptr);
    ReportDesignerDocument &document = window->document();
    document.setTotals({u"NRPEDIDO"_s});
    document.insertGroup(
        0, QJsonObject{{u"field"_s, u"CDFILIAL"_s}, {u"subtotals"_s, QJsonArray{u"NRPEDIDO"_s}}});
    ASSERT_TRUE(document.definition().ok()) << document.definition().error.message.toStdString();
    window->bandView()->selectColumn(1);
    const QJsonObject summed = document.json();

    for (const QString &kind : {u"code"_s, u"text"_s, u"date"_s}) {
        format->setFocus();
        format->showPopup();
        QAbstractItemView *list = format->view();
        list->setCurrentIndex(list->model()->index(format->findData(kind), 0));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(format->currentData().toString(), kind);
        const ReportLoadResult loaded = document.definition();
        ASSERT_TRUE(loaded.ok()) << kind.toStdString() << ": "
                                 << loaded.error.message.toStdString();
        EXPECT_TRUE(loaded.definition.totals.isEmpty()) << kind.toStdString();
        EXPECT_TRUE(loaded.definition.groups.first().subtotals.isEmpty()) << kind.toStdString();
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(document.json(), summed) << kind.toStdString() << ": one step";
    }
}

TEST_F(DesignerWindow, QueryEditorTypesAParameterAndShowsTheChosenQuery)
{
    ReportDesignerDocument &document = window->document();
    window->sqlEditor()->setPlainText(u"SELECT CDFILIAL, NRPEDIDO, DTPEDIDO FROM PEDIDO\n"
                                      u" WHERE CDFILIAL = :P_CDFILIAL"_s);
    QTest::keyClick(window.get(), Qt::Key_F9); // commits the statement, as any action does
    EXPECT_EQ(document.querySql(0).count(u":P_CDFILIAL"_s), 1);
    QTableWidget *params = window->parameterTable();
    ASSERT_EQ(params->rowCount(), 1);
    EXPECT_EQ(params->item(0, 0)->text(), u"P_CDFILIAL"_s);
    auto *type = qobject_cast<QComboBox *>(params->cellWidget(0, 1));
    ASSERT_NE(type, nullptr);
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down); // "string"
    ASSERT_EQ(document.queryParameters(0).size(), 1);
    EXPECT_EQ(document.queryParameters(0).at(0)[u"type"_s].toString(), u"string"_s);
    // Saved, the engine reads the statement and its parameter's type as they were edited.
    ASSERT_TRUE(window->save()) << window->statusLabel()->text().toStdString();
    const ReportLoadResult saved =
        loadReportDefinition(files.dir.filePath(u"Omv072/pedidos.json"_s));
    ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
    const ReportQueryDef &query = saved.definition.queries.first();
    EXPECT_TRUE(query.sql.endsWith(u"WHERE CDFILIAL = :P_CDFILIAL"_s)) << query.sql.toStdString();
    ASSERT_EQ(query.parameters.size(), 1);
    EXPECT_EQ(query.parameters.first().name, u"P_CDFILIAL"_s);
    EXPECT_EQ(query.parameters.first().dataType, ftString);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(document.queryParameters(0).at(0).toObject().contains(u"type"_s));

    // A second query: the editor shows the statement of the one chosen.
    const QString two = files.write(u"Omv072/duas.json"_s, R"({
  "title": "Duas consultas",
  "queries": [{"sql": "SELECT CDFILIAL FROM PEDIDO WHERE CDFILIAL = :P_CDFILIAL"},
              {"name": "itens", "sql": "SELECT 1 AS N"}],
  "columns": [{"field": "CDFILIAL", "caption": "Filial", "width": 20}]
})");
    QString error;
    ASSERT_TRUE(window->open(two, &error)) << error.toStdString();
    auto *chosen = window->findChild<QComboBox *>(u"cbbConsulta"_s);
    ASSERT_EQ(chosen->count(), 2);
    EXPECT_EQ(chosen->itemText(1), u"itens"_s);
    EXPECT_EQ(params->rowCount(), 1);
    chosen->setCurrentIndex(1);
    EXPECT_EQ(window->sqlEditor()->toPlainText(), u"SELECT 1 AS N"_s);
    EXPECT_EQ(params->rowCount(), 0);
    chosen->setCurrentIndex(0);
    EXPECT_TRUE(window->sqlEditor()->toPlainText().endsWith(u":P_CDFILIAL"_s));
}

TEST_F(DesignerWindow, AStatementTypedBeforeChoosingAnotherQueryStaysWithItsOwnQuery)
{
    const QString two = files.write(u"Omv072/duas.json"_s, R"({
  "title": "Duas consultas",
  "queries": [{"sql": "SELECT CDFILIAL FROM PEDIDO"},
              {"name": "itens", "sql": "SELECT 1 AS N"}],
  "columns": [{"field": "CDFILIAL", "caption": "Filial", "width": 20}]
})");
    QString error;
    ASSERT_TRUE(window->open(two, &error)) << error.toStdString();
    ReportDesignerDocument &document = window->document();
    QPlainTextEdit *sql = window->sqlEditor();
    sql->setFocus();
    sql->moveCursor(QTextCursor::End);
    QTest::keyClicks(sql, u" WHERE 1 = 1"_s);

    // Chosen at once, before typing pauses long enough to commit the statement.
    auto *chosen = window->findChild<QComboBox *>(u"cbbConsulta"_s);
    chosen->setFocus();
    QTest::keyClick(chosen, Qt::Key_Down);
    ASSERT_EQ(chosen->currentIndex(), 1);
    EXPECT_EQ(sql->toPlainText(), u"SELECT 1 AS N"_s);
    EXPECT_EQ(document.querySql(0), u"SELECT CDFILIAL FROM PEDIDO WHERE 1 = 1"_s);
    QTest::keyClick(window.get(), Qt::Key_F9); // commits what the editor holds, as any action
    EXPECT_EQ(document.querySql(1), u"SELECT 1 AS N"_s);
    EXPECT_EQ(document.querySql(0), u"SELECT CDFILIAL FROM PEDIDO WHERE 1 = 1"_s);

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document.querySql(0), u"SELECT CDFILIAL FROM PEDIDO"_s) << "one step";
    EXPECT_FALSE(document.isModified());
}
