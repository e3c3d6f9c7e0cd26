/*
 * Runs a non-native QFileDialog modally inside the constructor and stores whether a file was
 * accepted, along with its absolute name. Save mode comes from the settings or from
 * FDS_SAVEAS_DIALOG and accepts names of files that do not exist; open mode needs an existing
 * file.
 */
#include "file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "modality.h"
#include "text_control.h"
#include "window.h"

IFileDialog::IFileDialog(IWindow*, IWindow* owner, const Settings& settings, IStyle style) {
    QFileDialog dialog(owner ? owner->widget() : nullptr, qtText(settings.title()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    setProgramModal(&dialog);
    const bool saveAs = settings.isSaveAsDialog() || (style & FDS_SAVEAS_DIALOG);
    dialog.setAcceptMode(saveAs ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saveAs ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString name = qtText(settings.fileName(), ITextEncoding::fileName);
    // A name containing * or ? becomes the filter; any other non-empty name is preselected.
    if (name.contains('*') || name.contains('?'))
        dialog.setNameFilter(name);
    else if (!name.isEmpty())
        dialog.selectFile(name);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        pressedOK_ = true;
        fileName_ = textOf(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath(), ITextEncoding::fileName);
    }
}
