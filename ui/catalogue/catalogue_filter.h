#pragma once

#include <QLineEdit>

namespace gw {

class CheckListBox;

// The filter field above the catalogue list: what is typed shows only the catalogue lines that
// hold it (matched as find matches) with the headings of their sections; Escape clears it.
// Ticks stay on hidden lines.
class CatalogueFilter : public QLineEdit {
    Q_OBJECT
public:
    CatalogueFilter(CheckListBox& list, QWidget* parent = nullptr);

    // Shows the lines the field's text leaves in the list.
    void Apply();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CheckListBox& list_;
};

// Ticks (or unticks) every entry of the list that is shown; headings and hidden lines keep
// their ticks.
void TickShownLines(CheckListBox& list, bool ticked);
// Unticks every line, shown or hidden: what batch add takes is then only what is ticked
// afterwards, in sight.
void UntickAllLines(CheckListBox& list);
// "已选 N 项", N the ticked lines, and "（其中 M 项未显示）" behind it while M of them are
// hidden by the filter; empty while none is ticked.
QString TickCountText(const CheckListBox& list);

// A heading activated (double-click, Space): every entry of its section that is shown gets
// ticked, or unticked when all of them were ticked already.
void ToggleSection(CheckListBox& list, int heading);

}  // namespace gw
