#include "PesquisaListaKeys.h"

#include "PesquisaLista.h"
#include "PickerDialog.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// The dialog's lookups answer through the event loop; each answer wakes it.
void waitUntilIdle(const PickerDialog &dialog)
{
    while (dialog.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

PesquisaListaKeys::PesquisaListaKeys(QStringList keys) : keys_(std::move(keys))
{
    SetPesquisaListaChooser([this](PickerDialog &dialog) { return choose(dialog); });
}

PesquisaListaKeys::~PesquisaListaKeys()
{
    SetPesquisaListaChooser({});
}

bool PesquisaListaKeys::choose(PickerDialog &dialog)
{
    ++answered_;
    // The check of the incoming selection runs first; its answer must not come after the marks.
    waitUntilIdle(dialog);
    dialog.clearMarks();
    dialog.markCodes(keys_);
    waitUntilIdle(dialog);
    notFound_ = dialog.notFoundCodes();
    failure_ = dialog.failure();
    if (!notFound_.isEmpty() || !failure_.isEmpty()) {
        dialog.reject();
        return false;
    }
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
}
