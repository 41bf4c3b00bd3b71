#pragma once

#include <QPlainTextEdit>

class QAction;

namespace gw {

// The description field DesMemo. A byte of the description that is no GBK character (0xFF,
// which every colour code of the catalogue's descriptions starts with, a lone lead byte)
// shows as the small box with its two hex digits that the tree and the preview show
// (escape_glyphs.h); its context menu offers "插入颜色码 (FF)" to type that byte.
class DescriptionField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DescriptionField(QWidget* parent = nullptr);

    // Inserts the byte 0xFF at the cursor, as the context menu's entry does.
    void InsertColourCode();
    // The context menu as it opens, the field's own entries and the colour code; the caller
    // owns it.
    QMenu* CreateContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace gw
