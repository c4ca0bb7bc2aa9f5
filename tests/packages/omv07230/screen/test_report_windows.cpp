// The report windows as they open from the real screen (preview, designer, background runs):
// within the screen's available area, keeping their width however long their status grows, the
// preview's format menu under its own button, and the dialog of a new report wide enough for its
// title.
#include "support/ReportScreenFixture.h"

#include <components/ElidedLabel.h>
#include <reportui/BackgroundRunsWindow.h>
#include <reportbase/ReportActions.h>
#include <reportui/ReportDesignerWindow.h>
#include <reportui/ReportPreviewWindow.h>
#include <vcl/TSpeedButton.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A status far longer than any window: a path and a driver's message, as real ones are.
const QString longStatus =
    u"Erro ao gravar '/home/usuario/relatorios/movimentacao/2026/dezembro/"_s + QString(300, u'x') +
    u".pdf': não há espaço no dispositivo."_s;

class ReportWindowsTest : public ReportScreenFixture
{
protected:
    static QRect available(QWidget *window) { return window->screen()->availableGeometry(); }

    // The width once the layout has taken the new status in.
    static int widthAfter(QWidget *window, const std::function<void()> &change)
    {
        change();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return window->width();
    }

    ReportPreviewWindow *openPreview()
    {
        choose(u"Resumo por vendedor"_s);
        QTest::mouseClick(screen->sbtPreview, Qt::LeftButton);
        auto *preview = screen->findChild<ReportPreviewWindow *>();
        if (!preview) {
            ADD_FAILURE() << recorder.lastText().toStdString();
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->isFinished(); }, 20000));
        EXPECT_TRUE(preview->result().ok) << preview->result().error.toStdString();
        return preview;
    }
};

} // namespace

TEST_F(ReportWindowsTest, PreviewOpensWithinTheScreenAndItsStatusElidesInsteadOfWidening)
{
    ReportPreviewWindow *preview = openPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(available(preview).contains(preview->frameGeometry()))
        << "window " << preview->frameGeometry().height() << " px tall on a screen of "
        << available(preview).height();

    std::printf("[figure] preview %dx%d at %d,%d on an available area of %dx%d\n",
                preview->frameGeometry().width(), preview->frameGeometry().height(),
                preview->frameGeometry().x(), preview->frameGeometry().y(),
                available(preview).width(), available(preview).height());
    // "Página inteira" shows the whole page on the screen, not only inside the window.
    preview->findChild<QComboBox *>(u"cbbZoom"_s)->setCurrentText(u"Página inteira"_s);
    const QWidget *page = preview->findChild<QScrollArea *>()->widget();
    EXPECT_TRUE(available(preview).contains(QRect(page->mapToGlobal(QPoint()), page->size())))
        << page->height() << " px of page";

    auto *status = preview->findChild<ElidedLabel *>(u"lblSituacao"_s);
    ASSERT_NE(status, nullptr);
    const int width = preview->width();
    EXPECT_EQ(widthAfter(preview, [&] { status->setText(longStatus); }), width);
    EXPECT_EQ(preview->statusText(), longStatus) << "the whole text is kept";
    EXPECT_EQ(status->text(), longStatus);
    EXPECT_TRUE(status->isElided()) << "shown cut, with the whole text as its tooltip";
    preview->close();
}

TEST_F(ReportWindowsTest, PreviewsFormatMenuOpensUnderItsOwnButton)
{
    ReportPreviewWindow *preview = openPreview();
    ASSERT_NE(preview, nullptr);
    auto *button = preview->findChild<QPushButton *>(u"btnSalvarComo"_s);
    ASSERT_NE(button, nullptr);
    QPoint menuAt(-1, -1);
    QTimer::singleShot(0, [&] {
        // The menu is open now (save-as waits in its exec); where it is, then nothing chosen.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuAt = menu->pos();
            menu->close();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Right under the button, starting along it (the style may indent a menu a little).
    const QRect under(button->mapToGlobal(QPoint(0, button->height())), button->size());
    EXPECT_EQ(menuAt.y(), under.top());
    EXPECT_TRUE(menuAt.x() >= under.left() && menuAt.x() < under.left() + under.width() / 2)
        << menuAt.x() << " for a button at " << under.left() << ".." << under.right();
    EXPECT_FALSE(screen->reportActions()->hasSaveTarget());
    preview->close();
}

TEST_F(ReportWindowsTest, DesignerOpensWithinTheScreenAndKeepsItsWidth)
{
    choose(u"Pedidos por cliente (analítico)"_s);
    QTest::mouseClick(screen->sbtReportEdit, Qt::LeftButton);
    auto *designer = screen->findChild<ReportDesignerWindow *>();
    ASSERT_NE(designer, nullptr) << recorder.lastText().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    EXPECT_TRUE(available(designer).contains(designer->frameGeometry()))
        << designer->frameGeometry().top() << "+" << designer->frameGeometry().height()
        << " on a screen of " << available(designer).height();

    std::printf("[figure] designer %dx%d at %d,%d on an available area of %dx%d\n",
                designer->frameGeometry().width(), designer->frameGeometry().height(),
                designer->frameGeometry().x(), designer->frameGeometry().y(),
                available(designer).width(), available(designer).height());
    const int width = designer->width();
    EXPECT_EQ(widthAfter(designer, [&] { designer->statusLabel()->setText(longStatus); }),
              width);
    EXPECT_EQ(designer->statusLabel()->text(), longStatus);
    designer->close();
}

TEST_F(ReportWindowsTest, BackgroundRunsWindowOpensWithinTheScreen)
{
    QWidget *runs = screen->reportActions()->showBackgroundRuns();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(runs));
    EXPECT_TRUE(available(runs).contains(runs->frameGeometry()))
        << runs->frameGeometry().width() << " px wide on a screen of " << available(runs).width();
    runs->close();
}

TEST_F(ReportWindowsTest, NewReportDialogIsWideEnoughForItsTitle)
{
    QString title;
    int width = 0;
    QFont titleFont;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            width = dialog->width();
            titleFont = dialog->font();
            dialog->reject();
        }
    });
    screen->reportActions()->newDefinition();
    ASSERT_EQ(title, u"Título do relatório"_s);
    // The title in bold, as title bars draw it, beside an icon and three buttons of 24 px.
    titleFont.setBold(true);
    EXPECT_GE(width, QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 24) << width;
}
