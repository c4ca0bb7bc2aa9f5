// The save dialog component's VCL spellings: the filter as Qt name filters, the default extension.
#include <vcl/TSaveDialog.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SaveDialog, VclFilterBecomesQtNameFilters)
{
    EXPECT_EQ(TSaveDialog::qtNameFilters(u"PDF|*.pdf|Planilha|*.xlsx;*.xls"_s),
              (QStringList{u"PDF (*.pdf)"_s, u"Planilha (*.xlsx *.xls)"_s}));
    // A description showing its own patterns is not doubled; the filter's patterns win.
    EXPECT_EQ(TSaveDialog::qtNameFilters(u"Texto (*.txt)|*.txt; *.csv"_s),
              (QStringList{u"Texto (*.txt *.csv)"_s}));
    // A description without its patterns is dropped, as is an empty filter.
    EXPECT_EQ(TSaveDialog::qtNameFilters(u"PDF|*.pdf|Sobra"_s), (QStringList{u"PDF (*.pdf)"_s}));
    EXPECT_TRUE(TSaveDialog::qtNameFilters(QString()).isEmpty());
}

TEST(SaveDialog, DefaultExtensionOnlyForNamesWithoutOne)
{
    EXPECT_EQ(TSaveDialog::withDefaultExt(u"/tmp/mov"_s, u"pdf"_s), u"/tmp/mov.pdf"_s);
    EXPECT_EQ(TSaveDialog::withDefaultExt(u"/tmp/mov.txt"_s, u"pdf"_s), u"/tmp/mov.txt"_s);
    EXPECT_EQ(TSaveDialog::withDefaultExt(u"/tmp/v1.2/mov"_s, u"pdf"_s), u"/tmp/v1.2/mov.pdf"_s);
    EXPECT_EQ(TSaveDialog::withDefaultExt(u"/tmp/mov"_s, QString()), u"/tmp/mov"_s);
    EXPECT_EQ(TSaveDialog::withDefaultExt(QString(), u"pdf"_s), QString());

    TSaveDialog dialog;
    dialog.SetDefaultExt(u".xlsx"_s);
    EXPECT_EQ(dialog.DefaultExt(), u"xlsx"_s);
    // Without a display nothing is asked and nothing changes.
    dialog.SetFileName(u"/tmp/mov.xlsx"_s);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), u"/tmp/mov.xlsx"_s);
}
