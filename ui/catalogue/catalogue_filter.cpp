/*
 * Hides catalogue list rows as the field's text changes, and offers helpers that tick, untick,
 * count and toggle rows of a CheckListBox. The filter encodes its text to GBK and asks
 * ShownCatalogueLines for one flag per line, and each row's hidden state follows its flag.
 * Filtering never touches ticks. The tick helpers act only on rows that are enabled and not
 * hidden, so hidden rows keep their ticks, and TickCountText counts those separately.
 */
#include "ui/catalogue/catalogue_filter.h"

#include <QKeyEvent>

#include "catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/text/gbk_codec.h"

namespace gw {

CatalogueFilter::CatalogueFilter(CheckListBox& list, QWidget* parent)
    : QLineEdit(parent), list_(list) {
    setPlaceholderText(QStringLiteral("筛选…"));
    setClearButtonEnabled(true);
    // Typing, the clear button and the Escape clear all emit textChanged, so Apply runs after each
    // of them.
    connect(this, &QLineEdit::textChanged, this, &CatalogueFilter::Apply);
}

void CatalogueFilter::Apply() {
    const std::vector<bool> shown = ShownCatalogueLines(EncodeGbk(text()));
    // The loop stops at the shorter of the list and the flags, so rows past the flags keep their
    // state. A row is changed only when its hidden state differs from its flag: a hidden row whose
    // flag is true gets shown.
    for (int line = 0; line < list_.LineCount() && line < static_cast<int>(shown.size()); ++line)
        if (list_.isRowHidden(line) == shown[line]) list_.setRowHidden(line, !shown[line]);
}

void CatalogueFilter::keyPressEvent(QKeyEvent* event) {
    // Escape on an empty field is not consumed and goes on to QLineEdit's own handling.
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TickShownLines(CheckListBox& list, bool ticked) {
    for (int line = 0; line < list.LineCount(); ++line)
        if (list.IsEntryEnabled(line) && !list.isRowHidden(line)) list.SetTicked(line, ticked);
    list.viewport()->update();
}

void UntickAllLines(CheckListBox& list) {
    for (int line = 0; line < list.LineCount(); ++line)
        if (list.IsTicked(line)) list.SetTicked(line, false);
    list.viewport()->update();
}

QString TickCountText(const CheckListBox& list) {
    int ticked = 0;
    int hidden = 0;
    for (int line = 0; line < list.LineCount(); ++line) {
        if (!list.IsTicked(line)) continue;
        ++ticked;
        if (list.isRowHidden(line)) ++hidden;
    }
    if (ticked == 0) return {};
    QString text = QStringLiteral("已选 %1 项").arg(ticked);
    if (hidden > 0) text += QStringLiteral("（其中 %1 项未显示）").arg(hidden);
    return text;
}

void ToggleSection(CheckListBox& list, int heading) {
    const auto [first, last] = SectionLines(heading);
    const auto shownEntry = [&list](int line) {
        return list.IsEntryEnabled(line) && !list.isRowHidden(line);
    };
    bool allTicked = true;
    // Only shown, enabled entries decide. With three shown and two of them ticked, allTicked is
    // false and all three get ticked; activating the heading again unticks them.
    for (int line = first; line < last; ++line)
        if (shownEntry(line) && !list.IsTicked(line)) allTicked = false;
    for (int line = first; line < last; ++line)
        if (shownEntry(line)) list.SetTicked(line, !allTicked);
    list.viewport()->update();
}

}  // namespace gw
