// The default options set comes back when the screen opens, through the screen's own load (its
// client list too), and the main window's status bar names it; the host's unattended batch mode
// applies none of its own.
#include "support/ScreenFixture.h"

#include <components/TButtonFlat.h>
#include <components/TDateEditPlus.h>
#include <reportbase/SavedOptions.h>
#include <vcl/TRadioButton.h>

#include <QDir>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

// The options file is written in configureEnvironment, before the screen opens, because the screen
// reads the default set while opening. The tests then only look at the result, and a derived class
// repeats the same setup in unattended mode.
class DefaultOptionsAtOpen : public ScreenFixture
{
protected:
    void configureEnvironment(Environment &) override
    {
        SavedOptionsContent content;
        content.put({u"Mensal"_s,
                     {u"ctl:rbtTCliente=0"_s, u"ctl:rbtLCliente=1"_s, u"ctl:depDe=2024-01-01"_s,
                      u"stCliente=,000004,"_s}});
        // A second set with another date shows that the default is picked by its name: restoring
        // this one would put 05/05/2023 in the field.
        content.put({u"Outro"_s, {u"ctl:depDe=2023-05-05"_s}});
        content.defaultSet = u"Mensal"_s;
        path = SavedOptionsFile::defaultPath(u"OMV07230"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_EQ(SavedOptionsFile(path).write(content), QString());
        Application()->SetUnattended(unattended());
    }
    void TearDown() override
    {
        // The screen is closed before the file goes. The unattended flag belongs to the
        // application, so it is reset to keep later tests in the normal mode.
        ScreenFixture::TearDown();
        Application()->SetUnattended(false);
        QFile::remove(path);
    }
    virtual bool unattended() const { return false; }

    QString path;
};

TEST_F(DefaultOptionsAtOpen, TheDefaultSetIsRestoredAndNamedInTheStatusBar)
{
    EXPECT_TRUE(screen->rbtLCliente->Checked());
    // The set stores the date in ISO form, and the load shows it as day/month/year.
    EXPECT_EQ(screen->depDe->Text().toStdString(), "01/01/2024");
    EXPECT_EQ(Cli_omv07230::stCliente.toStdString(), ",000004,");
    EXPECT_TRUE(screen->sbtCliente->isEnabled()) << "the load's own handler ran";
    EXPECT_EQ(main->statusBar()->currentMessage().toStdString(),
              "Opções \"Mensal\" aplicadas (conjunto padrão).");
    EXPECT_EQ(screen->StatusText(), main->statusBar()->currentMessage());
}

class DefaultOptionsUnattended : public DefaultOptionsAtOpen
{
    bool unattended() const override { return true; }
};

TEST_F(DefaultOptionsUnattended, TheBatchModeAppliesOnlyWhatItIsTold)
{
    // The file and its default set exist here too, so the untouched "all clients" choice shows
    // that the mode skipped them.
    EXPECT_TRUE(screen->rbtTCliente->Checked());
    EXPECT_TRUE(Cli_omv07230::stCliente.isEmpty());
    EXPECT_TRUE(screen->StatusText().isEmpty());
}

} // namespace
