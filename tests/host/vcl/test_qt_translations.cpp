// Qt's standard dialogs speak Portuguese once the host installs Qt's translations: the message
// box's standard buttons (the designer's "save changes?" question), the input dialog and the
// file dialog.
#include <vcl/QtTranslations.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Qt marks a shortcut key with '&' inside a caption, and a translation may mark another letter, so
// captions are compared without it.
QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

TEST(QtTranslations, StandardDialogsSpeakPortuguese)
{
    // An empty string means success. Otherwise the returned text appears in the failure and the
    // test stops, as the checks below depend on the translations.
    ASSERT_EQ(s(QtTranslations::installPortuguese()), "");
    EXPECT_EQ(s(QtTranslations::installPortuguese()), "") << "a second call changes nothing";

    QMessageBox box(QMessageBox::Question, u"Relatório"_s, u"Salvar as alterações?"_s,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(s(withoutMnemonic(box.button(QMessageBox::Save)->text())), "Salvar");
    EXPECT_EQ(s(withoutMnemonic(box.button(QMessageBox::Cancel)->text())), "Cancelar");
    // Only the English caption is ruled out here; the exact Portuguese wording is left open.
    EXPECT_NE(s(withoutMnemonic(box.button(QMessageBox::Discard)->text())), "Discard");

    QInputDialog input;
    input.setOption(QInputDialog::NoButtons, false);
    // The input dialog creates its buttons lazily, when first shown; without this call the search
    // below would find none.
    input.show();
    const QList<QPushButton *> buttons = input.findChildren<QPushButton *>();
    QStringList texts;
    for (const QPushButton *button : buttons)
        texts.append(withoutMnemonic(button->text()));
    EXPECT_TRUE(texts.contains(u"Cancelar"_s)) << s(texts.join(u", "_s));

    QFileDialog files;
    // A native dialog has no Qt labels to look up, so the widget version is needed for the
    // searches by object name.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    // lookInLabel and fileNameLabel are object names internal to Qt's own dialog, hence the null
    // checks before their texts are read.
    const auto *lookIn = files.findChild<QLabel *>(u"lookInLabel"_s);
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(s(withoutMnemonic(lookIn->text())), "Look in:");
    const auto *fileName = files.findChild<QLabel *>(u"fileNameLabel"_s);
    ASSERT_NE(fileName, nullptr);
    EXPECT_NE(s(withoutMnemonic(fileName->text())), "File name:");
    std::cout << "file dialog: " << s(lookIn->text()) << " / " << s(fileName->text()) << '\n';
}

} // namespace
