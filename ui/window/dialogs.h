#pragma once

#include <QString>

class QWidget;

namespace gw {

// Every modal dialog and box of the window goes through this interface: the program uses the
// Qt dialogs, tests answer from queues so that no test ever blocks.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen path, or an empty text when the user cancelled. startPath is the path the
    // dialog returned last time (empty the first time).
    virtual QString OpenFileName(QWidget* parent, const QString& startPath) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& startPath) = 0;
    // "Confirm": true only for Yes.
    virtual bool ConfirmOverwrite(QWidget* parent, const QString& path) = 0;
    // "警告！" with the question naming what goes: true only for Yes.
    virtual bool ConfirmDelete(QWidget* parent, const QString& question) = 0;
    // "警告！" before several rows are deleted at once, naming how many go and how many lines
    // go with them: true only for Yes.
    virtual bool ConfirmDeleteRows(QWidget* parent, int rows, int linesBelow) = 0;
    // The application's error box; message already carries its closing period.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    // "当前配置已修改，是否保存？" before unsaved work would be dropped.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer AskSaveChanges(QWidget* parent) = 0;
    // "文件“PATH”已被其他程序修改。" before the document's file, changed by another program,
    // would be written over or when such a change is noticed.
    enum class OutsideChangeAnswer { Overwrite, Reload, Cancel };
    virtual OutsideChangeAnswer AskOutsideChange(QWidget* parent, const QString& path) = 0;
    // "上次未保存的修改可以恢复：PATH（TIME）" at start-up, for the copy a crashed window left.
    enum class RecoveryAnswer { Restore, Discard, Later };
    virtual RecoveryAnswer AskRecover(QWidget* parent, const QString& path,
                                      const QString& time) = 0;
    // "上次保存“PATH”时程序中断，文件可能不完整。" when a Save that wrote the file in place was
    // stopped halfway and its new bytes were kept: true for 完成保存 (they are written), false
    // for 保留现状.
    virtual bool AskFinishSave(QWidget* parent, const QString& path) = 0;
    // "文件不存在" for a recent file that is gone: true when it is to leave the list.
    virtual bool ConfirmForgetRecentFile(QWidget* parent, const QString& path) = 0;
};

// The file filter of both file dialogs; the first choice is selected before each use.
inline const QString kIniFilter = QStringLiteral("Ini files (*.ini)");
inline const QString kAllFilesFilter = QStringLiteral("All files (*.*)");

class QtDialogs : public Dialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& startPath) override;
    QString SaveFileName(QWidget* parent, const QString& startPath) override;
    bool ConfirmOverwrite(QWidget* parent, const QString& path) override;
    bool ConfirmDelete(QWidget* parent, const QString& question) override;
    bool ConfirmDeleteRows(QWidget* parent, int rows, int linesBelow) override;
    void ShowError(QWidget* parent, const QString& message) override;
    SaveAnswer AskSaveChanges(QWidget* parent) override;
    OutsideChangeAnswer AskOutsideChange(QWidget* parent, const QString& path) override;
    RecoveryAnswer AskRecover(QWidget* parent, const QString& path, const QString& time) override;
    bool AskFinishSave(QWidget* parent, const QString& path) override;
    bool ConfirmForgetRecentFile(QWidget* parent, const QString& path) override;
};

// The question of ConfirmDeleteRows.
QString DeleteRowsQuestion(int rows, int linesBelow);

// The width a box needs so that a title bar can show caption whole beside its buttons.
int CaptionWidth(const QString& caption);

// The application title: the caption of the error box, distinct from the window caption.
inline const QString kApplicationTitle = QStringLiteral("Grabwell.ini 编辑器");

}  // namespace gw
