#include "ui/window/widget_ports.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "catalogue/item_catalogue.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/preview/preview_area.h"
#include "ui/text/field_text.h"
#include "ui/text/gbk_codec.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/dialogs.h"

namespace gw {

QWidget* WidgetPorts::Widget(PanelControl control) const {
    switch (control) {
        case PanelControl::GroupNameEdit: return c_.GroupNameEdit;
        case PanelControl::AddGroupButton: return c_.AddGroupButton;
        case PanelControl::SubGroupButton: return c_.SubGroupButton;
        case PanelControl::ChangeGroupButton: return c_.ChangeGroupButton;
        case PanelControl::ItemNameEdit: return c_.ItemNameEdit;
        case PanelControl::AddButton: return c_.AddButton;
        case PanelControl::ModifyButton: return c_.ModifyButton;
        case PanelControl::DeleteButton: return c_.DeleteButton;
        case PanelControl::CheckListBox1: return c_.CheckListBox1;
        case PanelControl::CodeEdit: return c_.CodeEdit;
        case PanelControl::DesMemo: return c_.DesMemo;
        case PanelControl::LevelName: return c_.LevelName;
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
        colour = c_.OutputTree->palette().color(QPalette::Base);
    } else {
        colour = c_.OutputMemo->palette().color(QPalette::Base);
    }
    QWidget* widget = Widget(field);
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
        palette.setColor(group, QPalette::Button, colour);  // a drop-down draws its face with it
    }
    widget->setPalette(palette);
}

std::string WidgetPorts::Text(PanelControl field) const {
    switch (field) {
        case PanelControl::GroupNameEdit: return EncodeGbk(c_.GroupNameEdit->text());
        case PanelControl::ItemNameEdit: return EncodeGbk(c_.ItemNameEdit->text());
        case PanelControl::CodeEdit: return EncodeGbk(c_.CodeEdit->text());
        case PanelControl::DesMemo: return FromMultiLineText(c_.DesMemo->toPlainText());
        case PanelControl::LevelName: return EncodeGbk(c_.LevelName->currentText());
        default: return {};
    }
}

void WidgetPorts::SetText(PanelControl field, std::string_view text) {
    switch (field) {
        case PanelControl::ItemNameEdit: c_.ItemNameEdit->setText(DecodeGbk(text)); break;
        case PanelControl::CodeEdit: c_.CodeEdit->setText(DecodeGbk(text)); break;
        case PanelControl::DesMemo: c_.DesMemo->setPlainText(ToMultiLineText(text)); break;
        default: break;
    }
}

int WidgetPorts::LevelIndex() const { return c_.LevelName->currentIndex(); }

void WidgetPorts::SetLevelIndex(int index) { c_.LevelName->setCurrentIndex(index); }

bool WidgetPorts::IsTicked(int box) const { return c_.CheckListBox1->IsTicked(box); }

void WidgetPorts::SetTicked(int box, bool ticked) { c_.CheckListBox1->SetTicked(box, ticked); }

Node* WidgetPorts::SelectedNode() const { return c_.OutputTree->SelectedRowNode(); }

std::vector<Node*> WidgetPorts::SelectedRows() const { return c_.OutputTree->SelectedRowNodes(); }

void WidgetPorts::SelectRows(const std::vector<Node*>& rows, Node* current) {
    c_.OutputTree->SelectRows(rows, current);
}

void WidgetPorts::AppendLine(std::string_view line) {
    if (!holding_) return c_.MessageMemo->appendPlainText(DecodeGbk(line));
    if (heldLines_++ > 0) held_ += '\n';
    held_.append(line);
}

void WidgetPorts::HoldLines(std::size_t expectedBytes) {
    holding_ = true;
    held_.reserve(expectedBytes);
}

void WidgetPorts::ReleaseLines() {
    holding_ = false;
    if (heldLines_ == 0) return;
    // Decoded at once: a line break is one byte that no GBK character contains, so the lines
    // decode as they would one by one.
    QString text = DecodeGbk(held_);
    // The area keeps a paragraph (a block of its document) per line it is given, and a block
    // costs it some microseconds to make: a paste of a million entries would take seconds in
    // the message area alone. So the held lines go in as paragraphs of kLinesPerBlock lines,
    // divided by line separators: shown, scrolled, selected and copied as the same lines (only
    // a triple click, which selects a paragraph, takes the lines of its paragraph). Up to a few
    // thousand lines, such as a batch add of the whole catalogue, each line keeps a paragraph
    // of its own, so a triple click takes one line, as it does everywhere else in the area.
    constexpr std::size_t kOwnParagraphsUpTo = 4096;
    constexpr std::size_t kLinesPerBlock = 64;
    const std::size_t count = heldLines_;
    DiscardLines();
    if (count > kOwnParagraphsUpTo) {
        std::size_t line = 0;
        for (QChar& unit : text)
            if (unit == u'\n' && ++line % kLinesPerBlock != 0) unit = QChar::LineSeparator;
    }
    c_.MessageMemo->appendPlainText(text);
}

bool WidgetPorts::ConfirmDelete(std::string_view text, int linesBelow) {
    // The line as the tree shows it, and that 撤销 takes the deletion back.
    const QString question =
        linesBelow > 0 ? QStringLiteral("确定要删除“%1”及其下的 %2 行吗？（可用“撤销”恢复）")
                             .arg(DecodeGbk(text))
                             .arg(linesBelow)
                       : QStringLiteral("确定要删除这一行吗？（可用“撤销”恢复）");
    return dialogs_.ConfirmDelete(&window_, question);
}

bool WidgetPorts::ConfirmDeleteRows(int rows, int linesBelow) {
    return dialogs_.ConfirmDeleteRows(&window_, rows, linesBelow);
}

int ItemsBoxList::LineCount() const { return box_.LineCount(); }

std::string ItemsBoxList::LineText(int i) const {
    return std::string(ItemCatalogue::LineAt(static_cast<std::size_t>(i)));
}

bool ItemsBoxList::IsTicked(int i) const { return box_.IsTicked(i); }

void ItemsBoxList::SetTicked(int i, bool ticked) { box_.SetTicked(i, ticked); }

}  // namespace gw
