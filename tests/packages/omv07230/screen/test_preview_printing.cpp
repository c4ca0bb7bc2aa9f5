// Printing from the preview of a long report: the pages are printed on a worker while the window
// keeps answering, the status shows how far it is, "Cancelar" (or closing the window) stops it
// and leaves no file, and a file that was there before is kept when the print is cancelled; the
// screen's own print behind a progress dialog that cancels.
#include "support/ReportRuns.h"
#include "support/ReportScreenFixture.h"

#include <reportui/PagePrintJob.h>
#include <reports/ReportFileFormat.h>
#include <reportui/ReportPreviewWindow.h>
#include <vcl/TSpeedButton.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// n generated rows, no table needed: about fifty to a page.
QByteArray generatedRows(int rows)
{
    // The recursive query counts from 1 up to the number put in place of %1, so the definition
    // needs no data of its own. With 7 rows the last one is 7, 'linha 7', 10.5. The total over
    // VALOR has the report read the complete set of rows.
    return u"{\"title\": \"Longo\", \"queries\": [{\"name\": \"linhas\", \"sql\": \"WITH RECURSIVE "
           u"N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) SELECT I, 'linha ' || I "
           u"AS TEXTO, I * 1.5 AS VALOR FROM N\"}], \"columns\": [{\"field\": \"I\", \"format\": "
           u"\"integer\"}, {\"field\": \"TEXTO\", \"width\": 60}, {\"field\": \"VALOR\", "
           u"\"format\": \"number:2\"}], \"totals\": [\"VALOR\"]}"_s.arg(rows)
        .toUtf8();
}

// Opens the preview of a very long report and waits until it is laid out in full, so that the
// tests below deal with printing and saving alone and know the final number of pages.
class PreviewPrintingTest : public ReportScreenFixture
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the lines below rely on its screen and folders.
        ReportScreenFixture::SetUp();
        QFile file(reports.filePath(u"Omv072/longo.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // At about fifty rows to a page this gives around 2000 pages. The print must last long
        // enough to be watched and cancelled midway, and the tests check for more than 1000 pages.
        file.write(generatedRows(100000));
        file.close();
        // The definition has just been written, so the list is read again before the report is
        // chosen by its title.
        screen->reportActions()->listReports();
        choose(u"Longo"_s);
        QTest::mouseClick(screen->sbtPreview, Qt::LeftButton);
        preview = screen->findChild<ReportPreviewWindow *>();
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, which
        // is one reason why it checks preview for null.
        ASSERT_NE(preview, nullptr) << recorder.lastText().toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(preview->isFinished(), 120000);
        ASSERT_TRUE(preview->result().ok) << preview->result().error.toStdString();
        target = out.filePath(u"impresso.pdf"_s);
        // Takes the place of asking the user where to print. It reads target at the moment of the
        // click, and returning a filled optional means that the print goes ahead.
        preview->choosePrintDestination = [this] {
            PrintDestination destination;
            destination.pdfFile = target;
            destination.title = u"Longo"_s;
            return std::optional(destination);
        };
    }
    void TearDown() override
    {
        // The preview is null here when a test has already closed it. Otherwise it is closed and
        // the event loop runs until the window is really deleted, so that it does not outlive the
        // screen and folders the base takes down.
        if (preview) {
            preview->close();
            QTRY_VERIFY_WITH_TIMEOUT(preview.isNull(), 60000);
        }
        ReportScreenFixture::TearDown();
    }

    QPushButton *button(const QString &name) const { return preview->findChild<QPushButton *>(name); }
    QString status() const { return preview->findChild<QLabel *>(u"lblSituacao"_s)->text(); }
    // Returns once the status shows a page being printed. Cancelling before that could hit a print
    // that had not begun, and the test would prove nothing about stopping one midway.
    void waitForProgress()
    {
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(u"Imprimindo: página "_s), 30000);
    }

    // Turns null by itself when the window is deleted, and that is how the tests see that closing
    // has finished.
    QPointer<ReportPreviewWindow> preview;
    QString target;
};

} // namespace

TEST_F(PreviewPrintingTest, PrintsEveryPageWhileTheWindowAnswersAndShowsHowFarItIs)
{
    const int pages = preview->pagesLaidOut();
    ASSERT_GT(pages, 1000);

    // The longest gap between ticks of a 10 ms timer is the longest the window was unanswered.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int ticksWhilePrinting = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // A tick can arrive only when the event loop gets its turn. If the main thread were held for
    // 300 ms, the next tick would find a gap of about 300 instead of 10.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ticksWhilePrinting += preview->isPrinting() ? 1 : 0;
    });
    // The clock starts before the ticker, so the first gap is measured from zero.
    clock.start();
    ticker.start();
    QTest::mouseClick(button(u"btnImprimir"_s), Qt::LeftButton);
    // Checked right after the click and without running the event loop, so a print done inside the
    // click itself would fail here.
    ASSERT_TRUE(preview->isPrinting()) << "the click returns while the pages print";
    EXPECT_FALSE(button(u"btnImprimir"_s)->isEnabled());
    EXPECT_TRUE(button(u"btnCancelar"_s)->isEnabled());
    waitForProgress();
    // Keys are answered meanwhile.
    QTest::keyClick(preview, Qt::Key_End);
    // Read straight after the key press, with no waiting: the page has to change while the worker
    // is still busy.
    EXPECT_EQ(preview->currentPage(), pages);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isPrinting(), 120000);
    ticker.stop();
    EXPECT_GT(ticksWhilePrinting, 0);

    // The status writes the count in the Brazilian manner, with a point between thousands: 2000
    // pages read as 2.000.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(status(), u"Impresso em '%1': %2 páginas."_s.arg(target, brazil.toString(pages)));
    EXPECT_TRUE(button(u"btnImprimir"_s)->isEnabled());
    EXPECT_FALSE(button(u"btnCancelar"_s)->isEnabled());
    bool ok = false;
    // The count comes from a separate PDF reader, not from the program's own report of what it
    // wrote.
    EXPECT_EQ(reporttest::runReader(u"qpdf"_s, {u"--show-npages"_s, target}, &ok).trimmed(),
              QString::number(pages));
    // The same page number is given as first and last, so just the final page is extracted. Its
    // footer must name itself and the total, as in 'Página 2000 de 2000'.
    const QString lastPage = reporttest::runReader(
        u"pdftotext"_s, {u"-f"_s, QString::number(pages), u"-l"_s, QString::number(pages), target, u"-"_s}, &ok);
    EXPECT_TRUE(lastPage.contains(u"Página %1 de %1"_s.arg(pages))) << lastPage.left(400).toStdString();
    std::printf("[figure] preview print of %d pages to PDF: %lld ms; window's longest stall %lld ms\n",
                pages, static_cast<long long>(clock.elapsed()), static_cast<long long>(longest));
}

TEST_F(PreviewPrintingTest, CancelLeavesNoFileAndKeepsOneThatWasThere)
{
    QTest::mouseClick(button(u"btnImprimir"_s), Qt::LeftButton);
    waitForProgress();
    QTest::mouseClick(button(u"btnCancelar"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isPrinting(), 30000);
    EXPECT_EQ(status(), u"Impressão cancelada."_s);
    // Hidden files are listed too, so a temporary file whose name starts with a dot would be
    // noticed.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "neither the file nor a partial one beside it";
    EXPECT_TRUE(preview->isFinished()) << "the preview itself is untouched";
    EXPECT_GT(preview->pagesLaidOut(), 1000);

    // A file of that name from before is left as it was.
    {
        // The inner block closes the file, and so writes its content to disk, before the print
        // starts on the same name.
        QFile before(target);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("anterior");
    }
    QTest::mouseClick(button(u"btnImprimir"_s), Qt::LeftButton);
    waitForProgress();
    QTest::mouseClick(button(u"btnCancelar"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isPrinting(), 30000);
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The old bytes must be intact, so a print cannot empty or replace the destination before it
    // has succeeded.
    EXPECT_EQ(after.readAll(), "anterior");
}

// Escape arrives while the worker is printing. The window must outlast the worker, so the test
// waits for its deletion rather than for the key to be handled, and then looks for leftovers.
TEST_F(PreviewPrintingTest, ClosingTheWindowWhilePrintingStopsThePrintFirst)
{
    QTest::mouseClick(button(u"btnImprimir"_s), Qt::LeftButton);
    waitForProgress();
    QTest::keyClick(preview, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(preview.isNull(), 30000);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PreviewPrintingTest, SavingFromThePreviewRunsOnAWorkerWithProgressAndCancel)
{
    // What the window shows is saved, even after its definition file changed.
    {
        // The definition on disk now yields 7 rows, while the window still shows 100000. A save
        // that read the file again would give 8 lines in the CSV instead of 100001.
        QFile file(reports.filePath(u"Omv072/longo.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generatedRows(7));
    }
    const QString saved = out.filePath(u"salvo.csv"_s);
    screen->reportActions()->setSaveTarget(saved, ReportFileFormat::Csv);
    QTest::mouseClick(button(u"btnSalvarComo"_s), Qt::LeftButton);
    ASSERT_TRUE(preview->isSaving()) << "the click returns while the report is saved";
    EXPECT_FALSE(button(u"btnSalvarComo"_s)->isEnabled());
    EXPECT_FALSE(button(u"btnImprimir"_s)->isEnabled());
    QTest::keyClick(preview, Qt::Key_End); // keys are answered meanwhile
    EXPECT_EQ(preview->currentPage(), preview->pagesLaidOut());
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isSaving(), 60000);
    ASSERT_TRUE(preview->saveResult().ok) << preview->saveResult().error.toStdString();
    EXPECT_EQ(reporttest::readCsv(saved).size(), 100001) << "the captions and the rows previewed";
    EXPECT_EQ(status(), u"Relatório gravado em '%1': 100.000 linhas."_s.arg(saved));

    // Cancelled once it shows progress: no file, and one that was there is kept.
    const QString pdf = out.filePath(u"salvo.pdf"_s);
    {
        QFile before(pdf);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("anterior");
    }
    screen->reportActions()->setSaveTarget(pdf, ReportFileFormat::Pdf);
    QTest::mouseClick(button(u"btnSalvarComo"_s), Qt::LeftButton);
    // Waits for visible progress before cancelling, so that the save is stopped midway and not
    // before it has begun.
    QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(u"Salvando: "_s), 30000);
    QTest::mouseClick(button(u"btnCancelar"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isSaving(), 30000);
    EXPECT_TRUE(preview->saveResult().cancelled);
    EXPECT_EQ(status(), u"Gravação cancelada."_s);
    QFile after(pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), "anterior");
    // The CSV of the first half is still there, and the PDF is the old one. A partial file left by
    // the cancelled save would be a third entry.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"salvo.csv"_s, u"salvo.pdf"_s}))
        << "no partial file beside it";
    EXPECT_TRUE(preview->isFinished()) << "the preview keeps its pages";
}

namespace {

// The screen's own "Imprimir": the report runs, then its pages print behind a progress dialog.
class ScreenPrintingTest : public ReportScreenFixture
{
protected:
    // Same long report as for the preview, but the test stops at choosing it: here the click on
    // the screen's own button has to run the report as well as print it.
    void SetUp() override
    {
        ReportScreenFixture::SetUp();
        QFile file(reports.filePath(u"Omv072/longo.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generatedRows(100000));
        file.close();
        screen->reportActions()->listReports();
        choose(u"Longo"_s);
        target = out.filePath(u"impresso.pdf"_s);
    }

    // Answers the file dialog with the target; once the print's progress shows, cancels it when
    // asked to. Runs while the screen's print is blocked in its dialogs.
    void print(bool cancel)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        // The click below does not return until the dialogs are done, so nothing after it could
        // answer them. The timer keeps firing in the event loops of those dialogs and does the
        // answering from there.
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
            // Null when no modal window is open, and the cast then gives null too.
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                files->selectFile(target);
                QMetaObject::invokeMethod(files, "accept"); // a slot, protected in QFileDialog
                // Measuring starts again once the file is accepted, so that time spent on the file
                // dialog does not count as a stall.
                clock.restart();
                last = 0;
                longest = 0;
            }
            // Other progress dialogs may belong to the screen, such as one for running the report.
            // The visible state and the start of the label single out the one that prints pages.
            for (auto *progress : screen->findChildren<QProgressDialog *>()) {
                if (!progress->isVisible() || !progress->labelText().startsWith(u"Imprimindo a página "_s))
                    continue;
                // Keeps the last label seen, which afterwards proves that the dialog did appear.
                progressLabel = progress->labelText();
                if (cancel)
                    QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton); // "Cancelar"
            }
        });
        watcher.start();
        QTest::mouseClick(screen->sbtPrint, Qt::LeftButton);
        watcher.stop();
    }

    QString target;
    QString progressLabel;
    qint64 longest = 0;
};

} // namespace

TEST_F(ScreenPrintingTest, PrintsBehindAProgressDialogThatCancels)
{
    print(false);
    // The label must give the total as well as the page, in the form 'página 5 de 2000'.
    EXPECT_TRUE(progressLabel.contains(u" de "_s)) << progressLabel.toStdString();
    bool ok = false;
    const int pages = reporttest::runReader(u"qpdf"_s, {u"--show-npages"_s, target}, &ok).trimmed().toInt();
    EXPECT_GT(pages, 1000);
    std::printf("[figure] screen print of %d pages to PDF: longest stall of the window %lld ms\n", pages,
                static_cast<long long>(longest));

    // The file and label of the first run are removed. Otherwise the label would already be filled
    // for the second run, and the folder would not be empty however well the cancel worked.
    QFile::remove(target);
    progressLabel.clear();
    print(true);
    EXPECT_FALSE(progressLabel.isEmpty());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "a cancelled print leaves no file";
}
