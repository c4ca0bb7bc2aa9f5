// The base screen's saved options: the save and load buttons, and the work behind them.
#include "TfrmDadosBkgRel.h"

#include "FilterControlsState.h"
#include "OptionSetsDialog.h"
#include "SavedOptions.h"
#include "TfrmDadosBkgRel_p.h"

#include <vcl/EventBinding.h>
#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete for MainForm()
#include <vcl/TSpeedButton.h>
#include <vcl/TStringList.h>

#include <QStatusBar>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

void tell(TMsgKind kind, const QString &text)
{
    Application()->ShowMessage(kind, text);
}

QStringList setNames(const SavedOptionsContent &content)
{
    QStringList names;
    for (const OptionSet &set : content.sets)
        names.append(set.name);
    return names;
}

} // namespace

// The path is worked out at each call: while none is set, a changed lblCodTela caption leads to
// another file.
QString TfrmDadosBkgRel::OptionsFile() const
{
    return optionsFile_.isEmpty() ? SavedOptionsFile::defaultPath(lblCodTela->Caption())
                                  : optionsFile_;
}

void TfrmDadosBkgRel::SetOptionsFile(const QString &path)
{
    optionsFile_ = path;
}

// Reads the whole file, puts this one set into its content and writes everything back, so the
// other sets survive a save. The screen is only read here.
bool TfrmDadosBkgRel::SaveOptionSet(const QString &name, bool makeDefault, bool relativeDates,
                                    QDate today)
{
    const SavedOptionsFile file(OptionsFile());
    SavedOptionsContent content = file.read();
    if (!content.ok()) {
        // Writing over a damaged file would lose the sets it still holds.
        tell(TMsgKind::Error, content.error);
        return false;
    }
    if (!SavedOptionsFile::isValidSetName(name)) {
        tell(TMsgKind::Warning, u"Informe um nome para o conjunto de opções (sem ']')."_s);
        return false;
    }
    OptionSet set{name.trimmed(), FilterControlsState::capture(*grbDadosRel, relativeDates, today,
                                                               d->leftOutOfOptions)};
    // The screen's own lines share one list with the control lines. LoadOptionSet tells them apart
    // by FilterControlsState::Prefix alone, so a name in Opcoes() that began with it would not
    // come back.
    set.lines += Opcoes().lines();
    content.put(set);
    // The first set saved becomes the default even when makeDefault is false; once there is a
    // default, only makeDefault moves it.
    if (makeDefault || content.defaultSet.isEmpty())
        content.defaultSet = set.name;
    if (const QString error = file.write(content); !error.isEmpty()) {
        tell(TMsgKind::Error, error);
        return false;
    }
    return true;
}

bool TfrmDadosBkgRel::LoadOptionSet(const QString &name, QDate today)
{
    const SavedOptionsFile file(OptionsFile());
    const SavedOptionsContent content = file.read();
    if (!content.ok()) {
        tell(TMsgKind::Error, content.error);
        return false;
    }
    // The name asked for wins, then the default, then a lone set. With no name and no default, a
    // file holding only "A" loads "A", while one holding "A" and "B" leaves wanted empty and ends
    // in the warning below.
    const QString wanted = !name.isEmpty()                ? name
                           : !content.defaultSet.isEmpty() ? content.defaultSet
                           : content.sets.size() == 1      ? content.sets.first().name
                                                           : QString();
    const OptionSet *set = wanted.isEmpty() ? nullptr : content.find(wanted);
    if (!set) {
        tell(TMsgKind::Warning,
             wanted.isEmpty() ? u"Não há opções salvas para esta tela."_s
                              : u"Não há opções salvas com o nome '%1'."_s.arg(wanted));
        return false;
    }
    // Each return of false lies above this line, which is what keeps the screen unchanged on
    // failure. From here on the load counts as done: refused dates bring a warning, but the result
    // is still true.
    const QStringList refused =
        FilterControlsState::restore(*grbDadosRel, set->lines, today, d->leftOutOfOptions);
    QStringList own;
    for (const QString &line : set->lines) {
        if (!line.startsWith(FilterControlsState::Prefix))
            own.append(line);
    }
    // Replaces the whole list, so a name the screen held before but the set lacks is gone
    // afterwards.
    Opcoes().SetText(own.join(u'\n'));
    if (!refused.isEmpty())
        tell(TMsgKind::Warning, u"Algumas datas salvas não puderam ser restauradas: %1."_s.arg(
                                    refused.join(u", "_s)));
    return true;
}

void TfrmDadosBkgRel::SetOptionSetToLoad(const QString &name)
{
    d->optionSetToLoad = name;
}

// Calls add up: each appends to the list that both the capture and the restore receive.
void TfrmDadosBkgRel::LeaveOutOfSavedOptions(const QList<QWidget *> &controls)
{
    for (const QWidget *control : controls)
        d->leftOutOfOptions.append(control);
}

// Runs once the create handlers are done: the default set comes back as a press of the load
// button would bring it (through the derived screen's override, so its own lines return too),
// and the main window's status bar says which set was applied. A set that cannot be applied is
// told as a load tells it; the screen opens all the same.
void TfrmDadosBkgRel::applyDefaultOptionSet()
{
    if (Application()->Unattended())
        return;
    const SavedOptionsContent content = SavedOptionsFile(OptionsFile()).read();
    if (!content.ok()) {
        tell(TMsgKind::Error, content.error);
        return;
    }
    // Without this return the empty name would make the press below ask the user, or report that
    // there are no sets, each time the screen opens.
    if (content.defaultSet.isEmpty())
        return;
    SetOptionSetToLoad(content.defaultSet);
    // The handler reports failure by aborting, not by a result, so guardedCall's answer decides
    // whether the status text is shown.
    const bool applied = guardedCall([&] { sbtLoadOpcClick(sbtLoadOpc); });
    // The base handler has normally taken the name already. This covers an override that stopped
    // before reaching it, where the name would otherwise make the user's next press load without
    // asking.
    SetOptionSetToLoad({});
    if (!applied)
        return;
    const QString status = u"Opções \"%1\" aplicadas (conjunto padrão)."_s.arg(content.defaultSet);
    d->status = status;
    if (TMainForm *main = Application()->MainForm())
        main->statusBar()->showMessage(status);
}

QString TfrmDadosBkgRel::StatusText() const
{
    return d->status;
}

void TfrmDadosBkgRel::sbtSaveOpcClick(TObject *)
{
    const SavedOptionsContent content = SavedOptionsFile(OptionsFile()).read();
    if (!content.ok()) {
        tell(TMsgKind::Error, content.error);
        return;
    }
    OptionSetsDialog dialog(OptionSetsDialog::Mode::Save, setNames(content), content.defaultSet,
                            this);
    // The result can be dropped because SaveOptionSet has already told the user of a failure. It
    // also reads the file again, so it does not build on the content read before the dialog.
    if (dialog.exec() == QDialog::Accepted)
        SaveOptionSet(dialog.setName(), dialog.makeDefault(), dialog.relativeDates());
}

void TfrmDadosBkgRel::sbtLoadOpcClick(TObject *)
{
    // Every way out without a restore aborts, so the override reads nothing.
    if (const QString named = std::exchange(d->optionSetToLoad, QString()); !named.isEmpty()) {
        if (!LoadOptionSet(named))
            Abort();
        return;
    }
    const SavedOptionsContent content = SavedOptionsFile(OptionsFile()).read();
    if (!content.ok()) {
        tell(TMsgKind::Error, content.error);
        // Abort() leaves by a silent exception: no return is needed after it, and the code behind
        // an override's base call is skipped too.
        Abort();
    }
    if (content.sets.isEmpty()) {
        tell(TMsgKind::Information, u"Não há opções salvas para esta tela."_s);
        Abort();
    }
    OptionSetsDialog dialog(OptionSetsDialog::Mode::Load, setNames(content), content.defaultSet,
                            this);
    if (dialog.exec() != QDialog::Accepted || !LoadOptionSet(dialog.setName()))
        Abort();
}
