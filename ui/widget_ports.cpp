/*
 * Implements the editing rules' ports on the main window's controls. Widget maps each PanelControl
 * to its widget, and texts cross between the widgets' QString and the ports' byte strings through
 * EncodeGbk and DecodeGbk; the description memo uses FromMultiLineText and ToMultiLineText
 * instead. The selection, message log, delete question and preview lines are passed on to the tree
 * view, MessageMemo, Dialogs and OutputMemo.
 */
#include "ui/widget_ports.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/check_list_box.h"
#include "ui/config_tree_model.h"
#include "ui/dialogs.h"
#include "ui/field_text.h"
#include "ui/gbk_codec.h"
#include "ui/main_window.h"
#include "ui/output_tree_view.h"
#include "ui/preview_area.h"

namespace gw {

// Returns null only for a value outside the enum, and SetEnabled, IsEnabled and SetFieldColour
// dereference the result directly, so every control passed to them must be one of those listed
// here.
QWidget* WidgetPorts::Widget(PanelControl control) const {
    switch (control) {
        case PanelControl::GroupNameEdit: return window_.GroupNameEdit;
        case PanelControl::AddGroupButton: return window_.AddGroupButton;
        case PanelControl::SubGroupButton: return window_.SubGroupButton;
        case PanelControl::ChangeGroupButton: return window_.ChangeGroupButton;
        case PanelControl::ItemNameEdit: return window_.ItemNameEdit;
        case PanelControl::AddButton: return window_.AddButton;
        case PanelControl::ModifyButton: return window_.ModifyButton;
        case PanelControl::DeleteButton: return window_.DeleteButton;
        case PanelControl::CheckListBox1: return window_.CheckListBox1;
        case PanelControl::CodeEdit: return window_.CodeEdit;
        case PanelControl::DesMemo: return window_.DesMemo;
        case PanelControl::LevelName: return window_.LevelName;
    }
    return nullptr;
}

void WidgetPorts::SetEnabled(PanelControl control, bool enabled) {
    Widget(control)->setEnabled(enabled);
}

bool WidgetPorts::IsEnabled(PanelControl control) const { return Widget(control)->isEnabled(); }

void WidgetPorts::SetFieldColour(PanelControl field, bool enabledColour) {
    // The enabled colours are read from the tree view and the preview each time, the disabled
    // one from the window, so the fields follow whatever the system's colours are.
    QColor colour;
    if (!enabledColour) {
        colour = window_.palette().color(QPalette::Window);
    } else if (field == PanelControl::ItemNameEdit) {
        colour = window_.OutputTree->palette().color(QPalette::Base);
    } else {
        colour = window_.OutputMemo->palette().color(QPalette::Base);
    }
    QWidget* widget = Widget(field);
    QPalette palette = widget->palette();
    // All three colour groups are set, so the field keeps the chosen colour whether the window is
    // active or inactive and whether the widget is enabled or disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
        palette.setColor(group, QPalette::Button, colour);  // a drop-down draws its face with it
    }
    widget->setPalette(palette);
}

// Only these five fields give text, and LevelName gives its current entry's text. Buttons, the
// check list and any other control give an empty string.
std::string WidgetPorts::Text(PanelControl field) const {
    switch (field) {
        case PanelControl::GroupNameEdit: return EncodeGbk(window_.GroupNameEdit->text());
        case PanelControl::ItemNameEdit: return EncodeGbk(window_.ItemNameEdit->text());
        case PanelControl::CodeEdit: return EncodeGbk(window_.CodeEdit->text());
        case PanelControl::DesMemo: return FromMultiLineText(window_.DesMemo->toPlainText());
        case PanelControl::LevelName: return EncodeGbk(window_.LevelName->currentText());
        default: return {};
    }
}

// Only the item name, the code and the description can be written; every other control,
// GroupNameEdit and LevelName included, is ignored.
void WidgetPorts::SetText(PanelControl field, std::string_view text) {
    switch (field) {
        case PanelControl::ItemNameEdit: window_.ItemNameEdit->setText(DecodeGbk(text)); break;
        case PanelControl::CodeEdit: window_.CodeEdit->setText(DecodeGbk(text)); break;
        case PanelControl::DesMemo: window_.DesMemo->setPlainText(ToMultiLineText(text)); break;
        default: break;
    }
}

int WidgetPorts::LevelIndex() const { return window_.LevelName->currentIndex(); }

void WidgetPorts::SetLevelIndex(int index) { window_.LevelName->setCurrentIndex(index); }

bool WidgetPorts::IsTicked(int box) const { return window_.CheckListBox1->IsTicked(box); }

void WidgetPorts::SetTicked(int box, bool ticked) { window_.CheckListBox1->SetTicked(box, ticked); }

// With several rows selected, whichever index the selection model lists first is used, not
// necessarily the current row; with nothing selected the result is null.
Node* WidgetPorts::SelectedNode() const {
    const QModelIndexList selected = window_.OutputTree->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : model_.NodeOf(selected.constFirst());
}

// Each line is decoded by DecodeGbk and appended as a paragraph of its own at the end of
// MessageMemo.
void WidgetPorts::AppendLine(std::string_view line) {
    window_.MessageMemo->appendPlainText(DecodeGbk(line));
}

bool WidgetPorts::ConfirmDelete() { return dialogs_.ConfirmDelete(&window_); }

bool WidgetPorts::ReplaceLine(std::size_t i, std::string_view text) {
    return window_.OutputMemo->ReplaceLine(i, text);
}

}  // namespace gw
