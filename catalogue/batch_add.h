#pragma once

#include <functional>
#include <string>

namespace gw {

class ItemEditor;
class ItemPanel;

// The catalogue's check list as batch add uses it: the lines in display order and their ticks.
class CatalogueList {
public:
    virtual ~CatalogueList() = default;
    virtual int LineCount() const = 0;
    virtual std::string LineText(int i) const = 0;
    virtual bool IsTicked(int i) const = 0;
    virtual void SetTicked(int i, bool ticked) = 0;
};

// Turns every ticked catalogue line into a new item entry by filling the item panel from the
// line's catalogue row, as a user would, and running the add command once per line; then
// unticks every line. Does nothing at all while AddButton is disabled. showTreePage brings the
// tree page to the front before the first entry is added. Returns how many lines were ticked
// and how many of them became new entries (the others stood in the tree already).
struct BatchAddCount {
    int ticked = 0;
    int added = 0;
};
BatchAddCount BatchAdd(ItemEditor& editor, ItemPanel& panel, CatalogueList& list,
                       const std::function<void()>& showTreePage);

}  // namespace gw
