/*
 * Runs a modal save dialog from stored settings and writes the choice back. Execute turns the
 * filter into Qt's form, hands over index, extension and name, and stores the new name and filter
 * index after acceptance. A cancelled dialog returns false and leaves both as they were.
 */
#include "TSaveDialog.h"

#include "TApplication.h"
#include "TMainForm.h" // TApplication.h needs it complete

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TSaveDialog::TSaveDialog(QObject *parent) : QObject(parent) {}

TSaveDialog::~TSaveDialog() = default;

void TSaveDialog::SetDefaultExt(const QString &ext)
{
    // The VCL accepts ".pdf" too; store it bare.
    defaultExt_ = ext.startsWith(u'.') ? ext.mid(1) : ext;
}

QStringList TSaveDialog::qtNameFilters(const QString &vclFilter)
{
    QStringList filters;
    const QStringList parts = vclFilter.split(u'|');
    // Parts come in pairs of description and patterns; a last description without patterns is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // Qt reads the patterns from the last parentheses: a description that shows its own
        // "(*.pdf)" would otherwise appear twice.
        if (description.endsWith(u')')) {
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = pattern.trimmed();
        // For "PDF (*.pdf)|*.pdf;*.PDF" the description is cut to "PDF" and the entry becomes "PDF
        // (*.pdf *.PDF)".
        filters.append(description % u" ("_s % patterns.join(u' ') % u')');
    }
    return filters;
}

QString TSaveDialog::withDefaultExt(const QString &name, const QString &ext)
{
    // Any suffix counts as an extension: with "pdf", "report" becomes "report.pdf", but "v1.2"
    // stays as it is because its suffix is "2".
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name % u'.' % ext;
}

bool TSaveDialog::Execute()
{
    if (!TApplication::hasDisplay())
        return false;
    QFileDialog dialog(QApplication::activeWindow(), title_, initialDir_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = qtNameFilters(filter_);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and the list from 0; an index out of range leaves the dialog's
        // own selection.
        if (filterIndex_ >= 1 && filterIndex_ <= filters.size())
            dialog.selectNameFilter(filters.at(filterIndex_ - 1));
    }
    if (!defaultExt_.isEmpty())
        dialog.setDefaultSuffix(defaultExt_);
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName_ = withDefaultExt(dialog.selectedFiles().constFirst(), defaultExt_);
    // Without a match, as when no filters were set, the old index stays.
    if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0)
        filterIndex_ = int(index) + 1;
    return true;
}
