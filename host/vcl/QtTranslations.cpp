/*
 * Loads Qt's qtbase_pt_BR catalogue from the folder Qt reports and hands it to the application,
 * whose child translator of that name marks the work as done.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

QString QtTranslations::installPortuguese()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator *>(u"qtbase_pt_BR"_s))
        return {};
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(app);
    // The check at the top looks for this name. A failed load deletes the translator, so a later
    // call tries again.
    translator->setObjectName(u"qtbase_pt_BR"_s);
    if (!translator->load(u"qtbase_pt_BR"_s, folder)) {
        delete translator;
        return u"As traduções do Qt não estão em %1 (pacote qt6-translations-l10n): os diálogos "
               u"padrão aparecem em inglês."_s.arg(QDir::toNativeSeparators(folder));
    }
    QCoreApplication::installTranslator(translator);
    return {};
}
