/*
 * Declares WidgetPorts, one object that stands for all five port interfaces of the editing rules.
 * It holds references to the window, the tree model and the dialogs without owning them, so all
 * three must outlive it.
 */
#pragma once

#include <string>
#include <string_view>

#include "editing/ports.h"

class QWidget;

namespace gw {

class TMainForm;
class ConfigTreeModel;
class Dialogs;

// The editing rules' ports, implemented on the window's real controls.
class WidgetPorts : public ItemPanel,
                    public TreeSelection,
                    public MessageLog,
                    public DeleteConfirmation,
                    public PreviewLines {
public:
    // Only stores the three references; nothing is read from the window until a port method is
    // called.
    WidgetPorts(TMainForm& window, ConfigTreeModel& model, Dialogs& dialogs)
        : window_(window), model_(model), dialogs_(dialogs) {}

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

    // MessageLog
    void AppendLine(std::string_view line) override;

    // DeleteConfirmation
    bool ConfirmDelete() override;

    // PreviewLines
    bool ReplaceLine(std::size_t i, std::string_view text) override;

private:
    // Maps a PanelControl to its widget for the enable, state and colour methods.
    QWidget* Widget(PanelControl control) const;

    TMainForm& window_;
    ConfigTreeModel& model_;
    Dialogs& dialogs_;
};

}  // namespace gw
