// The report designer opened from the screen's report-edit button: the band view driven with the
// mouse and the keyboard, undo and redo, the statement checked on a read-only connection with the
// driver's error at its line, "Testar" through the preview with the parameter event (and refused
// by the screen's checks as "Visualizar" is), saving with the previous version kept, "Salvar
// como", delete and close asking first, and a new definition.
#include "support/ReportRuns.h"
#include "support/ReportScreenFixture.h"

#include <reportui/ReportBandView.h>
#include <components/ElidedLabel.h>
#include <reportui/ReportDesignerWindow.h>
#include <reportui/ReportPreviewWindow.h>
#include <reports/ReportDesignerDocument.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/TSpeedButton.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBlock>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as an empty array, just like an empty one, so the tests use
// QFile::exists where existence is the point.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture shared by the tests below. The designer is driven directly, while its questions are
// answered from replies and texts and logged in asked. A test fills a queue before the action that
// asks, and clears asked before it counts questions.
class ReportDesignerTest : public ReportScreenFixture
{
protected:
    // Presses report edit on the chosen report and returns the designer it opened.
    ReportDesignerWindow *openDesigner(const QString &title)
    {
        choose(title);
        QTest::mouseClick(screen->sbtReportEdit, Qt::LeftButton);
        // The designer is found as a child of the screen. Null means none was opened, so callers
        // assert on the result before using it.
        auto *designer = screen->findChild<ReportDesignerWindow *>();
        if (designer) {
            designer->prompts = answers();
            // Mouse and key events need a window already on screen. A failure here is recorded,
            // but the designer is still returned.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(designer));
        }
        return designer;
    }

    // Answers the designer's questions from the queues below, recording each question.
    UserPrompts answers()
    {
        UserPrompts prompts;
        // Replies are used up in order. With the queue empty the answer is Cancel, so an unplanned
        // question neither discards nor deletes anything.
        prompts.ask = [this](const QString &text, QMessageBox::StandardButtons) {
            asked.append(text);
            return replies.isEmpty() ? QMessageBox::Cancel : replies.takeFirst();
        };
        // The log entry joins caption and prompt, as in "Título do relatório / Informe o título do
        // relatório:". An empty queue gives no value, which stands for a dismissed question; the
        // suggested text is ignored.
        prompts.askText = [this](const QString &caption, const QString &prompt, const QString &) {
            asked.append(caption + u" / "_s + prompt);
            return texts.isEmpty() ? std::optional<QString>() : std::optional(texts.takeFirst());
        };
        return prompts;
    }

    // Builds a new store over the fixture's report folder on each call and returns the first file
    // with that title, or an empty string when none matches.
    QString fileOf(const QString &title) const
    {
        for (const StoredReport &stored : ReportStore(reports.path(), u"Omv072"_s).list()) {
            if (stored.title == title)
                return stored.file;
        }
        return {};
    }

    QStringList asked;
    QList<QMessageBox::StandardButton> replies;
    QStringList texts;
};

// The stop halfway gives the view a move with the button held before the final position, as a real
// drag would. Points are in the view's own coordinates.
void drag(QWidget *view, QPoint from, QPoint to)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// Reduces the document to its field names in column order, so that a move, a removal or an undo
// can be checked with one list comparison.
QStringList fieldsOf(const ReportDesignerDocument &document)
{
    QStringList fields;
    for (int i = 0; i < document.columnCount(); ++i)
        fields.append(document.column(i)[u"field"_s].toString());
    return fields;
}

} // namespace

// The edits build on one another: move, resize, keyboard move, removal and caption all stay on the
// undo stack until the Ctrl+Z loop unwinds them together. A step added before that loop must be
// undoable too.
TEST_F(ReportDesignerTest, ColumnsMoveAndResizeWithTheMouseAndEveryEditUndoes)
{
    QElapsedTimer clock;
    clock.start();
    ReportDesignerWindow *designer = openDesigner(u"Pedidos por cliente (analítico)"_s);
    ASSERT_NE(designer, nullptr) << recorder.lastText().toStdString();
    std::printf("[figure] designer open on the largest demo definition: %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    ReportDesignerDocument &document = designer->document();
    ReportBandView *view = designer->bandView();
    const QStringList original = fieldsOf(document);
    // The drag below aims at the third column, so a definition with fewer columns would make the
    // test meaningless.
    ASSERT_GE(original.size(), 3);

    // The first column dropped past the centre of the third.
    drag(view, designer->bandView()->columnRect(0).center(),
         QPoint(view->columnRect(2).center().x() + 5, view->columnRect(0).center().y()));
    // With columns A, B, C the drop 5 pixels beyond the centre of C gives B, C, A: the dragged
    // column ends at index 2, and the selection follows it there.
    QStringList moved = original;
    moved.move(0, 2);
    EXPECT_EQ(fieldsOf(document), moved);
    EXPECT_EQ(view->selectedColumn(), 2);

    // The right edge of the second column dragged 30 pixels: 10 mm wider, one step.
    const double width = document.column(1)[u"width"_s].toDouble();
    // The rectangle is read after the move, because the columns have changed places.
    // QRect::right() is the last pixel inside, so the drag starts at right + 1 and ends at right +
    // 31, which is 30 pixels.
    const QRect second = view->columnRect(1);
    const int steps = document.undoStack()->count();
    drag(view, QPoint(second.right() + 1, second.center().y()),
         QPoint(second.right() + 31, second.center().y()));
    EXPECT_NEAR(document.column(1)[u"width"_s].toDouble(), width + 10, 0.2);
    // The drag sends two mouse moves and a release, yet must add a single undo command.
    EXPECT_EQ(document.undoStack()->count(), steps + 1);

    // Keyboard: choose the first column, move it right, remove it.
    QTest::keyClick(view, Qt::Key_Home); // not a band-view key: nothing happens
    view->selectColumn(0);
    QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
    // The selection travels with the column, so the Delete that follows removes the column just
    // moved and not its neighbour.
    EXPECT_EQ(view->selectedColumn(), 1);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(document.columnCount(), original.size() - 1);

    // The caption typed in the property editor.
    view->selectColumn(0);
    QLineEdit *caption = designer->captionEdit();
    caption->setFocus();
    caption->selectAll();
    QTest::keyClicks(caption, u"Codigo"_s);
    // Return commits the typed caption to the document; the asterisk in the window title then
    // marks unsaved changes.
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(document.column(0)[u"caption"_s].toString(), u"Codigo"_s);
    EXPECT_TRUE(designer->windowTitle().contains(u'*'));

    // Ctrl+Z back to the file as it was, Ctrl+Y forward again.
    const QJsonObject edited = document.json();
    // Takes the focus away from the caption editor, since a QLineEdit has its own undo on Ctrl+Z.
    view->setFocus();
    while (document.undoStack()->canUndo())
        QTest::keyClick(designer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fieldsOf(document), original);
    // Undoing back to the start must also clear the modified state, not merely restore the column
    // order.
    EXPECT_FALSE(document.isModified());
    while (document.undoStack()->canRedo())
        QTest::keyClick(designer, Qt::Key_Y, Qt::ControlModifier);
    // Comparing the whole JSON also covers the width and the caption, which the list of fields
    // would miss.
    EXPECT_EQ(document.json(), edited);

    designer->grab().save(out.filePath(u"designer.png"_s));
    if (qEnvironmentVariableIsSet("OMV_SCREENSHOT_DIR"))
        designer->grab().save(qEnvironmentVariable("OMV_SCREENSHOT_DIR") + u"/designer.png"_s);

    // Closing the screen closes the designer first: Cancel keeps both open.
    replies = {QMessageBox::Cancel};
    // FormClose takes the action by reference; caNone afterwards means that the screen stays open.
    TCloseAction action = caNone;
    screen->FormClose(screen, action);
    EXPECT_EQ(action, caNone);
    EXPECT_TRUE(designer->isVisible());
    // Drops the question raised by closing the screen, so the count of one below belongs to the
    // designer's own close.
    asked.clear();

    // Closing with changes asks; Cancel keeps the window, Discard closes without writing.
    const QByteArray before = readAll(document.fileName());
    // QPointer turns null when the window is destroyed, which tells a deleted designer from a
    // hidden one.
    QPointer<ReportDesignerWindow> alive(designer);
    replies = {QMessageBox::Cancel};
    designer->close();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(designer->isVisible());
    replies = {QMessageBox::Discard};
    designer->close();
    // Deferred deletion normally waits for the event loop, so it is forced here. The document
    // reference dies with the designer, which is why the file is then looked up by title.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(readAll(fileOf(u"Pedidos por cliente (analítico)"_s)), before);
}

TEST_F(ReportDesignerTest, StatementErrorShowsAtItsLineAndSaveLeavesTheFile)
{
    ReportDesignerWindow *designer = openDesigner(u"Resumo por vendedor"_s);
    ASSERT_NE(designer, nullptr);
    const QString file = designer->document().fileName();
    const QByteArray before = readAll(file);

    QPlainTextEdit *sql = designer->sqlEditor();
    sql->setFocus();
    // With everything selected, the first typed character replaces the stored statement.
    sql->selectAll();
    QTest::keyClicks(sql, u"SELECT V.CDVENDEDOR, V.NMFANVEN, 1 AS QTPEDIDOS"_s);
    QTest::keyClick(sql, Qt::Key_Return);
    // FORM in place of FROM is deliberate: it puts the syntax error on the second line, where the
    // message and the cursor are expected.
    QTest::keyClicks(sql, u"  FORM VENDEDOR V"_s);
    QTest::keyClick(sql, Qt::Key_Return);
    QTest::keyClicks(sql, u" WHERE V.CDVENDEDOR <> :P_CDFILIAL AND :P_NOVO = 1"_s);

    // Saving checks the statement first, so the refused save must leave the file untouched and
    // create no previous version.
    QTest::keyClick(designer, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(designer->statusLabel()->text().contains(u"linha 2"_s))
        << designer->statusLabel()->text().toStdString();
    // Block numbers count from zero, so "linha 2" is block 1.
    EXPECT_EQ(sql->textCursor().blockNumber(), 1) << "the cursor goes to the line of the error";
    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(QFile::exists(ReportDesignerDocument::previousVersionOf(file)));

    // The parameters of the statement, with the types declared before.
    QTableWidget *params = designer->parameterTable();
    // Rows follow the statement: P_CDFILIAL keeps its declared type, while P_NOVO, new in this
    // text, has an empty type value.
    ASSERT_EQ(params->rowCount(), 2);
    EXPECT_EQ(params->item(0, 0)->text(), u"P_CDFILIAL"_s);
    EXPECT_EQ(static_cast<QComboBox *>(params->cellWidget(0, 1))->currentText(), u"string"_s);
    EXPECT_EQ(params->item(1, 0)->text(), u"P_NOVO"_s);
    EXPECT_EQ(static_cast<QComboBox *>(params->cellWidget(1, 1))->currentData().toString(), QString());

    // Corrected, the statement prepares, and the save keeps the previous file beside it.
    QTextCursor line(sql->document()->findBlockByNumber(1));
    // Selecting the line makes insertText replace it and leaves the first and third lines as
    // typed.
    line.select(QTextCursor::LineUnderCursor);
    line.insertText(u"  FROM VENDEDOR V"_s);
    EXPECT_TRUE(designer->checkStatements().ok()) << designer->statusLabel()->text().toStdString();
    ASSERT_TRUE(designer->save()) << designer->statusLabel()->text().toStdString();
    EXPECT_EQ(readAll(ReportDesignerDocument::previousVersionOf(file)), before);
    // Loads the definition again from disk, so the checks concern what was written and not the
    // document in memory.
    const ReportLoadResult saved = loadReportDefinition(file);
    ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
    EXPECT_TRUE(saved.definition.queries[0].sql.contains(u"FROM VENDEDOR V"_s));
    ASSERT_EQ(saved.definition.queries[0].parameters.size(), 2);
    EXPECT_EQ(saved.definition.queries[0].parameters[1].name, u"P_NOVO"_s);
}

TEST_F(ReportDesignerTest, TestarRunsTheEditedDefinitionWithTheScreensFilters)
{
    ReportDesignerWindow *designer = openDesigner(u"Resumo por vendedor"_s);
    ASSERT_NE(designer, nullptr);
    int raised = 0;
    // The screen's handler is copied before being replaced. The wrapper counts the call and passes
    // it on, so the parameters still get their values from the filters.
    auto binding = screen->rpddPadrao->BeforeGetQueryParams;
    screen->rpddPadrao->BeforeGetQueryParams = [&](TObject *sender, TParams &params, bool &flag) {
        ++raised;
        binding(sender, params, flag);
    };
    // This edit stays unsaved, so the modified state checked at the end shows that the test run
    // did not write it.
    designer->document().setColumnProperty(0, u"caption"_s, u"Vend. testado"_s);

    designer->findChild<QAction *>(u"actTestar"_s)->trigger();
    EXPECT_EQ(raised, 1);
    auto *preview = screen->findChild<ReportPreviewWindow *>();
    ASSERT_NE(preview, nullptr) << recorder.lastText().toStdString();
    // The report is not finished when the trigger returns, so the test waits up to 20 seconds
    // before reading the result.
    QTRY_VERIFY_WITH_TIMEOUT(preview->isFinished(), 20000);
    EXPECT_TRUE(preview->result().ok) << preview->result().error.toStdString();
    EXPECT_GT(preview->result().rows, 0);
    EXPECT_TRUE(designer->document().isModified()) << "testing saves nothing";
    preview->close();
}

// "Testar" asks of the screen's filters what "Visualizar" asks: the same message, and no preview.
struct RefusedFilters
{
    // Also becomes the suffix of the test name, so it must be unique and made of letters and
    // digits.
    const char *name;
    std::function<void(TfrmMovPed &)> spoil;
};

// GoogleTest finds this function by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RefusedFilters &c, std::ostream *os)
{
    *os << c.name;
}

class TestarRefusedTest : public ReportDesignerTest,
                          public ::testing::WithParamInterface<RefusedFilters>
{
};

// "Visualizar" runs first to obtain the reference message, then "Testar" must give the same one.
// Neither hard-codes the wording, so the screen's text can change without touching this test.
TEST_P(TestarRefusedTest, WithTheScreensMessageAndNoPreview)
{
    ReportDesignerWindow *designer = openDesigner(u"Resumo por vendedor"_s);
    ASSERT_NE(designer, nullptr);
    // The filters are spoilt after the designer has opened, so the refusal concerns the run and
    // not the opening.
    GetParam().spoil(*screen);
    int raised = 0;
    auto binding = screen->rpddPadrao->BeforeGetQueryParams;
    screen->rpddPadrao->BeforeGetQueryParams = [&](TObject *sender, TParams &params, bool &flag) {
        ++raised;
        binding(sender, params, flag);
    };

    QTest::mouseClick(screen->sbtPreview, Qt::LeftButton);
    const QString refusal = recorder.lastText();
    ASSERT_FALSE(refusal.isEmpty()) << "Visualizar refuses these filters";
    ASSERT_EQ(screen->findChild<ReportPreviewWindow *>(), nullptr);
    // Without this, the text left by "Visualizar" would satisfy the comparison even if "Testar"
    // said nothing.
    recorder.clear();

    // F5 is sent as a shortcut, which Qt delivers to the active window, and the previous click was
    // on the screen.
    designer->activateWindow();
    QTest::keyClick(designer, Qt::Key_F5); // "Testar"
    EXPECT_EQ(recorder.lastText(), refusal);
    EXPECT_EQ(screen->findChild<ReportPreviewWindow *>(), nullptr);
    EXPECT_EQ(raised, 0) << "the report's parameters were never asked for";

    // Mended on the screen, the same press runs the edited definition.
    screen->edtCdFilial->SetText(u"0001"_s);
    // All the filters are set, whichever one the case spoilt, so the same lines mend the three
    // cases.
    screen->medProdIni->SetText(u"101001"_s);
    screen->medProdFinal->SetText(u"903012"_s);
    screen->depDe->SetText(u"01/01/2022"_s);
    screen->depAte->SetText(u"31/12/2026"_s);
    recorder.clear();
    QTest::keyClick(designer, Qt::Key_F5);
    auto *preview = screen->findChild<ReportPreviewWindow *>();
    ASSERT_NE(preview, nullptr) << recorder.lastText().toStdString();
    EXPECT_EQ(preview->windowTitle(), u"Visualizar - "_s + designer->document().title());
    QTRY_VERIFY_WITH_TIMEOUT(preview->isFinished(), 20000);
    EXPECT_TRUE(preview->result().ok) << preview->result().error.toStdString();
    preview->close();
}

INSTANTIATE_TEST_SUITE_P(
    Filters, TestarRefusedTest,
    ::testing::Values(
        RefusedFilters{"NoProductRange",
                       [](TfrmMovPed &s) {
                           s.medProdIni->SetText(QString());
                           s.medProdFinal->SetText(QString());
                       }},
        RefusedFilters{"OrderDatesReversed",
                       [](TfrmMovPed &s) {
                           // Both dates are valid on their own; only their order, 2026 before
                           // 2022, is refused.
                           s.depDe->SetText(u"31/12/2026"_s);
                           s.depAte->SetText(u"01/01/2022"_s);
                       }},
        RefusedFilters{"NoBranch", [](TfrmMovPed &s) { s.edtCdFilial->SetText(QString()); }}),
    [](const ::testing::TestParamInfo<RefusedFilters> &info) { return std::string(info.param.name); });

TEST_F(ReportDesignerTest, SaveAsDeleteAndANewDefinition)
{
    ReportDesignerWindow *designer = openDesigner(u"Resumo por vendedor"_s);
    ASSERT_NE(designer, nullptr);
    const QString original = designer->document().fileName();
    texts = {u"Resumo por vendedor (cópia)"_s};
    ASSERT_TRUE(designer->saveAs()) << designer->statusLabel()->text().toStdString();
    EXPECT_NE(screen->cbbReportNames->findText(u"Resumo por vendedor (cópia)"_s), -1)
        << "the screen lists the copy";
    EXPECT_TRUE(QFile::exists(original));

    replies = {QMessageBox::No};
    EXPECT_FALSE(designer->removeDefinition());
    EXPECT_TRUE(QFile::exists(designer->document().fileName()));
    // The path is kept before the deletion; after saveAs the document's file is the copy, so the
    // original is not the one deleted.
    const QString copy = designer->document().fileName();
    replies = {QMessageBox::Yes};
    EXPECT_TRUE(designer->removeDefinition());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(screen->cbbReportNames->findText(u"Resumo por vendedor (cópia)"_s), -1);
    // Entry 0 is the title asked by saveAs; entry 1 is the first delete question, the one answered
    // No.
    EXPECT_TRUE(asked.at(1).startsWith(u"Excluir"_s)) << asked.join(u" | "_s).toStdString();
    // Destroys the old designer so that the findChild below can only return the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With no report chosen, report edit asks the title of a new one with the screen's messages.
    screen->cbbReportNames->setCurrentIndex(-1);
    asked.clear();
    // No designer exists yet to carry the prompts, so the screen's own title question is routed to
    // the same queue and log.
    screen->reportActions()->askTitle = [this](const QString &caption, const QString &prompt) {
        return answers().askText(caption, prompt, QString());
    };
    texts = {u"Relação de filiais"_s};
    QTest::mouseClick(screen->sbtReportEdit, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{u"Título do relatório / Informe o título do relatório:"_s});
    auto *created = screen->findChild<ReportDesignerWindow *>();
    ASSERT_NE(created, nullptr) << recorder.lastText().toStdString();
    EXPECT_EQ(created->document().title(), u"Relação de filiais"_s);
    EXPECT_EQ(screen->cbbReportNames->Text(), u"Relação de filiais"_s);
    EXPECT_TRUE(loadReportDefinition(created->document().fileName()).ok());
}

TEST_F(ReportDesignerTest, OutputsCarryTheDefinitionVersionAndTheParameterFingerprint)
{
    // Saves the chosen report in the given format and returns its stamp as version/fingerprint,
    // for example "0/1a2b3c4d". A missing stamp is recorded with ADD_FAILURE and gives an empty
    // string, because ASSERT macros cannot be used in a function that returns a value.
    const auto stampOf = [this](const QString &name, ReportFileFormat format) {
        const QString file = out.filePath(name);
        screen->reportActions()->setSaveTarget(file, format);
        QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
        EXPECT_TRUE(screen->reportActions()->lastResult().ok) << recorder.lastText().toStdString();
        bool ok = false;
        // The PDF goes through pdftotext, where "-" sends the text to standard output; the other
        // format is read directly as UTF-8.
        const QString text = format == ReportFileFormat::Pdf
                                 ? reporttest::runReader(u"pdftotext"_s, {file, u"-"_s}, &ok)
                                 : QString::fromUtf8(readAll(file));
        // The spaces are matched with \s+ so that a line break in the extracted PDF text does not
        // hide the stamp.
        static const QRegularExpression stamp(u"Definição\\s+versão\\s+(\\d+)\\s+·\\s+parâmetros\\s+([0-9a-f]{8})"_s);
        const auto m = stamp.match(text);
        if (!m.hasMatch())
            ADD_FAILURE() << name.toStdString() << ": " << text.left(600).toStdString();
        return m.hasMatch() ? m.captured(1) + u'/' + m.captured(2) : QString();
    };
    choose(u"Resumo por vendedor"_s);
    const QString first = stampOf(u"a.html"_s, ReportFileFormat::Html);
    ASSERT_TRUE(first.startsWith(u"0/"_s)) << first.toStdString();
    EXPECT_EQ(stampOf(u"b.pdf"_s, ReportFileFormat::Pdf), first)
        << "the same values give the same fingerprint, in every format that shows the filters";
    // Ending one day earlier must change the fingerprint while the version stays 0.
    screen->depAte->SetText(u"30/12/2026"_s);
    const QString other = stampOf(u"c.html"_s, ReportFileFormat::Html);
    EXPECT_TRUE(other.startsWith(u"0/"_s));
    EXPECT_NE(other, first);

    // Saved by the designer, the definition's next outputs name its new version.
    ReportDesignerWindow *designer = openDesigner(u"Resumo por vendedor"_s);
    ASSERT_NE(designer, nullptr);
    designer->document().setColumnProperty(1, u"caption"_s, u"Vendedor (nome)"_s);
    ASSERT_TRUE(designer->save()) << designer->statusLabel()->text().toStdString();
    choose(u"Resumo por vendedor"_s);
    // The section after the slash is the fingerprint, so "0/1a2b3c4d" leads to "1/1a2b3c4d": the
    // save raises the version, and the unchanged filters keep the fingerprint despite the new
    // caption.
    EXPECT_EQ(stampOf(u"d.html"_s, ReportFileFormat::Html),
              u"1/"_s + other.section(u'/', 1));
}
