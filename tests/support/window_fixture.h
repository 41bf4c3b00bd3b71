#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QModelIndex>
#include <QPoint>
#include <QQueue>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <memory>
#include <string>
#include <string_view>

#include "document/config_tree.h"
#include "document/default_document.h"
#include "support/test_form.h"
#include "ui/preview/preview_area.h"
#include "ui/tree/config_tree_model.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/dialogs.h"
#include "ui/window/main_window.h"

namespace gw {
class CheckListBox;
}

namespace gw::test {

// Answers every dialog from a queue and records what was asked, so no test ever blocks. An
// empty queue answers "cancel" / "No".
class QueuedDialogs : public Dialogs {
public:
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<bool> overwriteAnswers;
    QQueue<bool> deleteAnswers;
    QStringList errors;
    QStringList overwriteQuestions;
    QStringList openStartPaths;
    int deleteQuestions = 0;
    QStringList deleteTexts;
    // The questions before several rows were deleted at once, as the box words them; they take
    // their answers from deleteAnswers too.
    QStringList deleteRowsQuestions;
    bool deleteButtonEnabledWhileAsked = true;
    TestForm* window = nullptr;
    // An empty queue answers 不保存, so a test that does not expect the question goes on.
    QQueue<SaveAnswer> saveChangesAnswers;
    int saveChangesQuestions = 0;

    QString OpenFileName(QWidget*, const QString& startPath) override;
    QString SaveFileName(QWidget*, const QString&) override;
    bool ConfirmOverwrite(QWidget*, const QString& path) override;
    bool ConfirmDelete(QWidget*, const QString& question) override;
    bool ConfirmDeleteRows(QWidget*, int rows, int linesBelow) override;
    void ShowError(QWidget*, const QString& message) override;
    SaveAnswer AskSaveChanges(QWidget*) override;
    // An empty queue answers 取消.
    QQueue<OutsideChangeAnswer> outsideChangeAnswers;
    QStringList outsideChangeQuestions;
    OutsideChangeAnswer AskOutsideChange(QWidget*, const QString& path) override;
    // An empty queue answers 稍后.
    QQueue<RecoveryAnswer> recoveryAnswers;
    QStringList recoveryQuestions;
    RecoveryAnswer AskRecover(QWidget*, const QString& path, const QString& time) override;
    // An empty queue answers 保留现状.
    QQueue<bool> finishSaveAnswers;
    QStringList finishSaveQuestions;
    bool AskFinishSave(QWidget*, const QString& path) override;
    // An empty queue answers No.
    QQueue<bool> forgetRecentAnswers;
    QStringList forgetRecentQuestions;
    bool ConfirmForgetRecentFile(QWidget*, const QString& path) override;
};

// The user's folders of a test program: its settings (QSettings' user and system files),
// $XDG_CONFIG_HOME, $XDG_DATA_HOME ("data") and $XDG_DATA_DIRS ("system-data") lie in one
// temporary folder made for the program's run, so that no test reads or writes the user's own
// files. The first window of a test program makes it.
QString TemporaryUserFolder();
// Removes the program's settings file, as on a machine where the editor has never run.
void ForgetSettings();

// A real window on the offscreen platform with queued dialogs.
struct Window {
    // A window starts as on a first run unless it is to find what earlier windows kept.
    enum class Settings { Fresh, Kept };

    QueuedDialogs dialogs;
    std::unique_ptr<TestForm> form;

    explicit Window(Settings settings = Settings::Fresh);

    ConfigTreeModel* Model() const;
    QModelIndex IndexOf(const Node* node) const { return Model()->IndexOf(node); }

    // Clicks a node as the user would: makes it visible, then presses and releases on it.
    void Click(const Node* node);
    void DoubleClick(const Node* node);
    // A point on the node's text, near its start (a long line reaches far past the view).
    QPoint PointOn(const Node* node);
    Node* NodeAt(int i) const { return form->Tree().NodeAt(i); }
    Node* FindNode(std::string_view text) const;
    void Open(const QString& path);
};

// A window with a file of these bytes open: the file is written at path, then opened through
// 文件 › 打开 as the user opens one.
struct WindowWithFile : Window {
    WindowWithFile(const QString& path, const QByteArray& bytes,
                   Settings settings = Settings::Fresh);
    const QString path;
};

// A preview area of its own, at this size, shown and exposed on the screen (QVERIFY exposed);
// a test gives it its text.
struct ShownPreviewArea : PreviewArea {
    explicit ShownPreviewArea(QSize size = QSize(300, 200));
    bool exposed = false;
};

// The entry of 文件 › 最近打开的文件 for path, as the menu shows when it opens; null when none.
QAction* RecentEntry(TestForm& form, const QString& path);

// Ticks a line of a check list with the mouse, on its check square.
void TickByMouse(CheckListBox* box, int row);
// The row of a catalogue line, by its text.
int CatalogueRowOf(std::string_view text);

// The banner line's bytes, as every file the editor writes starts.
inline const QByteArray kBanner(kBannerLine.data(), static_cast<qsizetype>(kBannerLine.size()));
// A file in the layout the editor writes, with GBK text and a 0xFF description: 11 nodes.
inline const QByteArray kLayoutFile = kBanner +
                                      "\r\n[config]\r\nPickupRadius=12\r\n\r\n"
                                      ";=============== Set Items ===============\r\n"
                                      ";--------------- \xB1\xE0\xBC\xAD ---------------\r\n"
                                      "[{Aldur's Deception}]\r\nCode=\"uul\"\r\nDescription=\xFF"
                                      "c2Set Item Dropped!\r\n"
                                      "Pickup=1\r\n\r\n";

// The control that the Tab key leaves for target: the nearest one before it in the keyboard
// order that takes the focus by Tab.
QWidget* TabStopBefore(QWidget* target);

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace gw::test
