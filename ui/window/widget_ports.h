#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "catalogue/batch_add.h"
#include "editing/ports.h"
#include "editing/row_commands.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace gw {

class CheckListBox;
class Dialogs;
class OutputTreeView;
class PreviewArea;

// The editing rules' ports, implemented on the window's real controls.
class WidgetPorts : public ItemPanel,
                    public TreeSelection,
                    public RowSelection,
                    public MessageLog,
                    public DeleteConfirmation,
                    public RowsDeleteConfirmation {
public:
    // The window's controls that the ports work on, under their names in the window: the item
    // panel, the message area, the tree and the preview.
    struct Controls {
        QLineEdit* GroupNameEdit;
        QPushButton* AddGroupButton;
        QPushButton* SubGroupButton;
        QPushButton* ChangeGroupButton;
        QLineEdit* ItemNameEdit;
        QPushButton* AddButton;
        QPushButton* ModifyButton;
        QPushButton* DeleteButton;
        CheckListBox* CheckListBox1;
        QLineEdit* CodeEdit;
        QPlainTextEdit* DesMemo;
        QComboBox* LevelName;
        QPlainTextEdit* MessageMemo;
        OutputTreeView* OutputTree;
        PreviewArea* OutputMemo;
    };
    // window: the main window, whose colour disabled fields take and over which boxes show.
    WidgetPorts(QWidget& window, const Controls& controls, Dialogs& dialogs)
        : window_(window), c_(controls), dialogs_(dialogs) {}

    // ItemPanel
    void SetEnabled(PanelControl control, bool enabled) override;
    bool IsEnabled(PanelControl control) const override;
    void SetFieldColour(PanelControl field, bool enabledColour) override;
    std::string Text(PanelControl field) const override;
    void SetText(PanelControl field, std::string_view text) override;
    int LevelIndex() const override;
    void SetLevelIndex(int index) override;
    bool IsTicked(int box) const override;
    void SetTicked(int box, bool ticked) override;

    // TreeSelection
    Node* SelectedNode() const override;

    // RowSelection
    std::vector<Node*> SelectedRows() const override;
    void SelectRows(const std::vector<Node*>& rows, Node* current) override;

    // MessageLog
    void AppendLine(std::string_view line) override;
    // While held, lines are gathered and go into the message area at once on release, as one
    // edit: a paste of many entries writes a line for each, and the area lays itself out once
    // instead of once per line. expectedBytes: about how many bytes the lines will take, room
    // made for at once (memory asked for and not written costs nothing), so that a million
    // lines are not copied over and over as the room doubles.
    void HoldLines(std::size_t expectedBytes = 0);
    void ReleaseLines();
    // Forgets the lines gathered so far (of a command that was taken back).
    void DiscardLines() {
        held_.clear();
        heldLines_ = 0;
    }

    // DeleteConfirmation
    bool ConfirmDelete(std::string_view text, int linesBelow) override;
    // RowsDeleteConfirmation
    bool ConfirmDeleteRows(int rows, int linesBelow) override;

private:
    QWidget* Widget(PanelControl control) const;

    QWidget& window_;
    const Controls c_;
    Dialogs& dialogs_;
    bool holding_ = false;
    std::string held_;  // the held lines as given, each behind a line break but the first
    std::size_t heldLines_ = 0;
};

// The lines of ItemsBox as batch add sees them.
class ItemsBoxList : public CatalogueList {
public:
    explicit ItemsBoxList(CheckListBox& box) : box_(box) {}
    int LineCount() const override;
    std::string LineText(int i) const override;
    bool IsTicked(int i) const override;
    void SetTicked(int i, bool ticked) override;

private:
    CheckListBox& box_;
};

}  // namespace gw
