#pragma once

class QWidget;

namespace gw {

// A single-line or plain text field that still holds the text it started with ("分类名称",
// "不重复的物品名称", "abc", "编辑物品描述") selects it all whenever it gets the focus, by mouse
// or by keyboard, so that typing replaces it rather than adding to it ("分类名称我的收藏").
// Once the text is another, the field behaves as any other.
void SelectStartTextOnFocus(QWidget* field);

}  // namespace gw
