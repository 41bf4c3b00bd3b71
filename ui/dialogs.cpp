/*
 * Runs the editor's file choosers and message boxes as modal Qt widgets, each returning the user's
 * choice as a path or an answer. Both file choosers share one setup that offers the INI filter
 * first and an all-files filter beside it. Every message box is switched to plain text before it
 * is shown.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>

namespace gw {

namespace {

// Returns an empty string when the dialog is cancelled or no file is selected, and the first
// selected file otherwise.
QString RunFileDialog(QWidget* parent, const QString& startPath, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);  // the chosen file must exist
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Only the editor's own "Confirm" question is ever asked.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The widget-based dialog is what gives findChild a QFileSystemModel to reach below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({kIniFilter, kAllFilesFilter});
    dialog.selectNameFilter(kIniFilter);
    // "*.*" would list only names with a dot; "All files" lists every file.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         if (filter != kAllFilesFilter) return;
                         // If no model is found, the listing keeps the filter's own pattern.
                         if (auto* model = dialog.findChild<QFileSystemModel*>())
                             model->setNameFilters({});
                     });
    // Preselecting the path opens the dialog on that file's folder with its name filled in.
    if (!startPath.isEmpty()) dialog.selectFile(startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// Every box shows its text as it stands: a path holding "<b>" is no markup.
void ShowAsPlainText(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

}  // namespace

QString QtDialogs::OpenFileName(QWidget* parent, const QString& startPath) {
    return RunFileDialog(parent, startPath, QFileDialog::AcceptOpen);
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& startPath) {
    return RunFileDialog(parent, startPath, QFileDialog::AcceptSave);
}

bool QtDialogs::ConfirmOverwrite(QWidget* parent, const QString& path) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Overwrite ") + path + QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ShowAsPlainText(box);
    // Enter confirms an overwrite, while both delete boxes default to No, so Enter alone never
    // deletes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::ConfirmDelete(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("警告！"),
                    QStringLiteral("删除操作无法恢复！\n\n确定要删除吗？"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ShowAsPlainText(box);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::ConfirmDeleteRows(QWidget* parent, int rows, int linesBelow) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("警告！"),
                    DeleteRowsQuestion(rows, linesBelow), QMessageBox::Yes | QMessageBox::No,
                    parent);
    ShowAsPlainText(box);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Example: rows 3 and linesBelow 12 ask about deleting 3 selected items and the 12 lines under
// them.
QString DeleteRowsQuestion(int rows, int linesBelow) {
    return QStringLiteral("确定要删除选中的 %1 项及其下的 %2 行吗？（可用“撤销”恢复）")
        .arg(rows)
        .arg(linesBelow);
}

void QtDialogs::ShowError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, parent);
    ShowAsPlainText(box);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

Dialogs::SaveAnswer QtDialogs::AskSaveChanges(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, kApplicationTitle,
                    QStringLiteral("当前配置已修改，是否保存？"), QMessageBox::NoButton, parent);
    ShowAsPlainText(box);
    QPushButton* save = box.addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("不保存(&N)"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape presses 取消.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveAnswer::Save;
    if (box.clickedButton() == discard) return SaveAnswer::Discard;
    // Any outcome other than save or discard, including 取消, answers Cancel.
    return SaveAnswer::Cancel;
}

}  // namespace gw
