/*
 * Implements the dialog interface with Qt's own boxes and file dialogs. Both file dialogs go
 * through RunFileDialog, which differs only in accept mode. Every message box shows its text as
 * plain text, and the boxes captioned with the application title also get a spacer row so the
 * caption fits. Each question with the program's own button words goes through AskWithButtons,
 * which returns the chosen button's index; the calling method maps that index to its answer. No
 * state is shared between calls, and each method returns only after its modal box closes.
 */
#include "ui/window/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <initializer_list>
#include <utility>

namespace gw {

namespace {

QString RunFileDialog(QWidget* parent, const QString& startPath, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        // Save allows any name, and Qt's own overwrite prompt is switched off so that
        // ConfirmOverwrite alone asks.
        dialog.setFileMode(QFileDialog::ExistingFile);  // the chosen file must exist
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Only the editor's own "Confirm" question is ever asked.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The lambda below looks up the dialog's file-system model as a child, which only the Qt-drawn
    // dialog holds.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({kIniFilter, kAllFilesFilter});
    dialog.selectNameFilter(kIniFilter);
    // "*.*" would list only names with a dot; "All files" lists every file.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         if (filter != kAllFilesFilter) return;
                         // The model is looked up on each selection; when none is found, the
                         // filter is left as it is.
                         if (auto* model = dialog.findChild<QFileSystemModel*>())
                             model->setNameFilters({});
                     });
    // A path returned earlier also opens its folder; an empty start leaves the dialog at its
    // default folder.
    if (!startPath.isEmpty()) dialog.selectFile(startPath);
    // Cancel, or an accept with no file, gives an empty text, which callers read as "cancelled".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// Every box shows its text as it stands: a path holding "<b>" is no markup.
void ShowAsPlainText(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

// A box as narrow as its text would have its caption cut short by the title bar ("Grab…
// 编辑器"): a spacer below its contents keeps it wide enough.
void KeepCaptionWhole(QMessageBox& box) {
    // The spacer goes in a new row below the box's contents, spanning every column with zero
    // height, so it adds width but no height.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A box with the application's title and buttons of the program's own words; returns the index
// of the button chosen. Enter chooses the default one, Escape (and closing the box) the last.
int AskWithButtons(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                   std::initializer_list<std::pair<QString, QMessageBox::ButtonRole>> buttons,
                   int defaultButton = 0) {
    // NoButton leaves only the buttons passed in, so the indices returned match their order in
    // buttons.
    QMessageBox box(icon, kApplicationTitle, text, QMessageBox::NoButton, parent);
    ShowAsPlainText(box);
    KeepCaptionWhole(box);
    QList<QPushButton*> added;
    for (const auto& [caption, role] : buttons) added.append(box.addButton(caption, role));
    // defaultButton counts from zero in the order given.
    box.setDefaultButton(added.at(defaultButton));
    box.setEscapeButton(added.constLast());
    box.exec();
    const qsizetype chosen = added.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    // A box closed some other way than by one of the added buttons counts as the last one: with
    // three buttons, that gives 2, which callers map to Cancel or Later.
    return chosen < 0 ? static_cast<int>(added.size() - 1) : static_cast<int>(chosen);
}

}  // namespace

// Example: a 12 px application font becomes 14 px bold (12 * 6 / 5 in integers), and a 9 pt font
// becomes 10.8 pt. The caption's advance in that font, plus 200, is the width returned.
int CaptionWidth(const QString& caption) {
    // Title bars draw their caption in a font of their own, mostly bold and a little larger
    // than the program's; beside it stand the window's icon and its three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 6 / 5);
    else
        font.setPointSizeF(font.pointSizeF() * 1.2);
    constexpr int kButtonsAndIcon = 200;
    return QFontMetrics(font).horizontalAdvance(caption) + kButtonsAndIcon;
}

QString QtDialogs::OpenFileName(QWidget* parent, const QString& startPath) {
    return RunFileDialog(parent, startPath, QFileDialog::AcceptOpen);
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& startPath) {
    return RunFileDialog(parent, startPath, QFileDialog::AcceptSave);
}

// This box takes the caption "Confirm", not the application title, and the path is shown with
// native separators, for example C:\cfg\a.ini on Windows.
bool QtDialogs::ConfirmOverwrite(QWidget* parent, const QString& path) {
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Confirm"),
        QStringLiteral("Overwrite ") + QDir::toNativeSeparators(path) + QStringLiteral("?"),
        QMessageBox::Yes | QMessageBox::No, parent);
    ShowAsPlainText(box);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::ConfirmDelete(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("警告！"), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    ShowAsPlainText(box);
    // No is the default, so Enter alone never deletes.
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

QString DeleteRowsQuestion(int rows, int linesBelow) {
    // Example: rows 3 and linesBelow 12 give "确定要删除选中的 3 项及其下的 12 行吗？（可用“撤销”恢复）".
    return QStringLiteral("确定要删除选中的 %1 项及其下的 %2 行吗？（可用“撤销”恢复）")
        .arg(rows)
        .arg(linesBelow);
}

void QtDialogs::ShowError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, parent);
    ShowAsPlainText(box);
    KeepCaptionWhole(box);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

Dialogs::SaveAnswer QtDialogs::AskSaveChanges(QWidget* parent) {
    const int chosen =
        AskWithButtons(parent, QMessageBox::Question, QStringLiteral("当前配置已修改，是否保存？"),
                       {{QStringLiteral("保存(&S)"), QMessageBox::AcceptRole},
                        {QStringLiteral("不保存(&N)"), QMessageBox::DestructiveRole},
                        {QStringLiteral("取消"), QMessageBox::RejectRole}});
    // Index 0 means Save and 1 means Discard; 2, Escape or closing the box means Cancel.
    return chosen == 0 ? SaveAnswer::Save : chosen == 1 ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

Dialogs::OutsideChangeAnswer QtDialogs::AskOutsideChange(QWidget* parent, const QString& path) {
    const int chosen = AskWithButtons(parent, QMessageBox::Warning,
                                      QStringLiteral("文件“%1”已被其他程序修改。").arg(path),
                                      {{QStringLiteral("覆盖(&O)"), QMessageBox::DestructiveRole},
                                       {QStringLiteral("重新载入(&R)"), QMessageBox::AcceptRole},
                                       {QStringLiteral("取消"), QMessageBox::RejectRole}},
                                      2);
    return chosen == 0   ? OutsideChangeAnswer::Overwrite
           : chosen == 1 ? OutsideChangeAnswer::Reload
                         : OutsideChangeAnswer::Cancel;
}

Dialogs::RecoveryAnswer QtDialogs::AskRecover(QWidget* parent, const QString& path,
                                              const QString& time) {
    const int chosen =
        AskWithButtons(parent, QMessageBox::Question,
                       QStringLiteral("上次未保存的修改可以恢复：%1（%2）").arg(path, time),
                       {{QStringLiteral("恢复(&R)"), QMessageBox::AcceptRole},
                        {QStringLiteral("丢弃(&D)"), QMessageBox::DestructiveRole},
                        {QStringLiteral("稍后"), QMessageBox::RejectRole}});
    return chosen == 0   ? RecoveryAnswer::Restore
           : chosen == 1 ? RecoveryAnswer::Discard
                         : RecoveryAnswer::Later;
}

bool QtDialogs::AskFinishSave(QWidget* parent, const QString& path) {
    return AskWithButtons(parent, QMessageBox::Warning,
                          QStringLiteral("上次保存“%1”时程序中断，文件可能不完整。").arg(path),
                          {{QStringLiteral("完成保存(&F)"), QMessageBox::AcceptRole},
                           {QStringLiteral("保留现状(&K)"), QMessageBox::RejectRole}}) == 0;
}

bool QtDialogs::ConfirmForgetRecentFile(QWidget* parent, const QString& path) {
    return AskWithButtons(
               parent, QMessageBox::Question,
               QStringLiteral("文件不存在：\n%1\n\n要从最近打开的文件列表中删除它吗？").arg(path),
               {{QStringLiteral("删除(&D)"), QMessageBox::DestructiveRole},
                {QStringLiteral("保留(&K)"), QMessageBox::RejectRole}}) == 0;
}

}  // namespace gw
