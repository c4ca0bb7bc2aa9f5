/*
 * Drives an open report screen for the batch mode through focus changes, key events and clicks, so
 * the screen's own handlers run as they do for a user. Each step notes how many messages the
 * screen has shown, acts, lets pending events run and compares the count: a new message means the
 * step did not go through. The result carries an exit code and a text; the text is empty when the
 * screen has already printed its message, so it is not said twice. BatchRun::run calls the steps
 * in order and stops at the first that fails.
 */
#include "BatchScreenSteps.h"

#include "BatchRun.h"

#include <pickers/PesquisaListaKeys.h>
#include <pickers/TBtnPesquisa.h>
#include <reportbase/SavedOptions.h>
#include <reportbase/TfrmDadosBkgRel.h>
#include <vcl/TComboBox.h>
#include <vcl/TGroupBox.h>
#include <vcl/TSpeedButton.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Types text into the focused control as the keyboard would.
void type(QWidget *target, const QString &text)
{
    // The key code is 0 and the character travels as the event's text, which is what a line edit
    // inserts. sendEvent delivers at once, so handlers for one character finish before the next is
    // sent.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

QString quotedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(u"\"%1\""_s.arg(item));
    return quoted.isEmpty() ? u"nenhum"_s : quoted.join(u", "_s);
}

// Why a user could not press the button, and what would let them.
QString disabledReason(const QAbstractButton &button)
{
    // The group is looked at first: a disabled group disables everything in it, so choosing a
    // radio button inside would not help.
    const auto *group = qobject_cast<const QGroupBox *>(button.parentWidget());
    if (group && !group->isEnabled())
        return u"o grupo \"%1\" está desabilitado na tela"_s.arg(group->title().remove(u'&'));
    QStringList radios;
    // Suggests the unchecked radio buttons of the same group, since the checked one has left the
    // button disabled. With rbtA checked and rbtB not, the hint is "--set rbtB=true".
    if (group) {
        for (const QRadioButton *radio : group->findChildren<QRadioButton *>()) {
            if (!radio->isChecked())
                radios.append(u"--set %1=true"_s.arg(radio->objectName()));
        }
    }
    return radios.isEmpty() ? u"o botão está desabilitado na tela"_s
                            : u"o botão está desabilitado na tela; habilite-o antes com %1"_s.arg(
                                  radios.join(u" ou "_s));
}

} // namespace

namespace BatchScreenSteps {

// The file is read here before the screen is touched, to tell a damaged file (Failed) from a name
// that is not in it (BadCommandLine, with the names that are).
BatchStep restoreOptions(TfrmDadosBkgRel &screen, const QString &name, const ShownMessages &shown)
{
    const QString path = screen.OptionsFile();
    const SavedOptionsContent content = SavedOptionsFile(path).read();
    if (!content.ok())
        return {BatchRun::Failed, content.error};
    if (!content.find(name)) {
        QStringList names;
        for (const OptionSet &set : content.sets)
            names.append(set.name);
        return {BatchRun::BadCommandLine,
                u"--options: não há conjunto de opções \"%1\" em '%2'. Há: %3."_s.arg(
                    name, path, quotedList(names))};
    }
    const qsizetype before = shown.size();
    // The load button, as a user presses it: the base restores, the screen's override reads its
    // own lines. Only the dialog that asks for the set is skipped.
    screen.SetOptionSetToLoad(name);
    screen.sbtLoadOpc->click();
    QApplication::processEvents();
    // Any message counts, whatever its kind. The exit code is Failed, not Refused as in
    // setControl.
    if (shown.size() > before)
        return {BatchRun::Failed, {}}; // the screen said what went wrong (a date it refused, say)
    return {};
}

// A name that matches no widget gives a null control, which fails both casts and reaches the last
// branch, where the message tells it from a control of another type.
BatchStep setControl(TfrmDadosBkgRel &screen, const QString &name, const QString &value,
                     const ShownMessages &shown)
{
    QWidget *control = screen.findChild<QWidget *>(name);
    const qsizetype before = shown.size();
    if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        // Only the exact text "true" is taken; a radio button is turned off by choosing another.
        if (value != u"true"_s)
            return {BatchRun::BadCommandLine,
                    u"--set %1: um botão de opção só aceita =true."_s.arg(name)};
        radio->setFocus();
        radio->setChecked(true);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        // A disabled widget ignores key events, so the typed text would be lost without a word.
        if (!edit->isEnabled())
            return {BatchRun::BadCommandLine,
                    u"--set %1: o campo está desabilitado na tela."_s.arg(name)};
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        // The Delete key lets the field's key handler see the old text go; clear() then removes
        // whatever is left, so typing starts from an empty field.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(edit, &del);
        edit->clear();
        type(edit, value);
        // Leaving the field runs its exit handler.
        screen.cbbReportNames->setFocus();
        QApplication::processEvents();
    } else {
        return {BatchRun::BadCommandLine,
                control ? u"--set %1: o controle não é um botão de opção nem um campo de texto."_s
                              .arg(name)
                        : u"--set %1: não há controle com esse nome na tela."_s.arg(name)};
    }
    // Reached by both kinds of control, so a message from a radio button's handler is a refusal
    // too.
    if (shown.size() > before)
        return {BatchRun::Refused, {}}; // its handler refused the value
    return {};
}

BatchStep pick(TfrmDadosBkgRel &screen, const BatchPick &pick, const ShownMessages &shown)
{
    const QString &name = pick.button;
    // Looking only inside grbDadosRel keeps --pick from pressing the screen's buttons outside that
    // group.
    auto *button = screen.grbDadosRel->findChild<QAbstractButton *>(name);
    // Radio buttons are abstract buttons as well, and belong to --set.
    if (!button || qobject_cast<QRadioButton *>(button))
        return {BatchRun::BadCommandLine,
                u"--pick %1: não há botão de pesquisa de lista com esse nome na tela."_s.arg(name)};
    if (qobject_cast<TBtnPesquisa *>(button))
        return {BatchRun::BadCommandLine,
                u"--pick %1: o botão pesquisa um só código, não uma lista; informe o código "
                u"com --set no campo dele."_s.arg(name)};
    // click() does nothing on a disabled button; without this check the run would end with the
    // vaguer message that no list opened.
    if (!button->isEnabled())
        return {BatchRun::BadCommandLine,
                u"--pick %1: %2."_s.arg(name, disabledReason(*button))};

    const qsizetype before = shown.size();
    // Must exist before the click and outlive it: the picker is answered during the click, and the
    // outcome is read from this object afterwards.
    const PesquisaListaKeys chooser(pick.keys);
    // The button's own click: the screen's handler (a server fetch first, for some) and its
    // picker, which marks the keys instead of a user.
    button->click();
    QApplication::processEvents();
    // No picker was answered. Errors are tested first because they raise the message count too,
    // and would otherwise be reported as keys not found.
    if (chooser.answered() == 0) {
        if (shown.errorsSince(before))
            return {BatchRun::Failed, {}}; // the handler failed and said why
        if (shown.size() > before) // the list had no row: none of the keys is there
            return {BatchRun::BadCommandLine,
                    u"--pick %1: chaves não encontradas (%2): %3."_s.arg(
                        name, QString::number(pick.keys.size()), pick.keys.join(u", "_s))};
        return {BatchRun::Failed,
                u"--pick %1: o botão não abriu uma lista de seleção."_s.arg(name)};
    }
    if (!chooser.failure().isEmpty())
        return {BatchRun::Failed, u"--pick %1: %2"_s.arg(name, chooser.failure())};
    // Here a list did open, so only the missing keys are named: of 10, 20 and 99 with 99 absent,
    // the message ends "(1): 99".
    if (!chooser.notFound().isEmpty())
        return {BatchRun::BadCommandLine,
                u"--pick %1: chaves não encontradas (%2): %3."_s.arg(
                    name, QString::number(chooser.notFound().size()),
                    chooser.notFound().join(u", "_s))};
    // A message shown although every key was found still fails the step, so no report runs on a
    // doubtful selection.
    if (shown.size() > before)
        return {BatchRun::Failed, {}};
    return {};
}

} // namespace BatchScreenSteps
