#include "catalogue/batch_add.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "catalogue/item_catalogue.h"
#include "document/line_forms.h"
#include "editing/item_editor.h"
#include "editing/ports.h"

namespace gw {
namespace {

// The byte 0xFF that begins every batch-added description, and the words that end it.
constexpr std::string_view kDescriptionStart = "\xFF";
constexpr std::string_view kDescriptionEnd = " Dropped!";

int LevelIndexOf(std::string_view level) {
    for (int i = 0; i < static_cast<int>(std::size(kLevelNames)); ++i)
        if (kLevelNames[i] == level) return i;
    return -1;
}

}  // namespace

BatchAddCount BatchAdd(ItemEditor& editor, ItemPanel& panel, CatalogueList& list,
                       const std::function<void()>& showTreePage) {
    BatchAddCount result;
    if (!panel.IsEnabled(PanelControl::AddButton)) return result;
    if (showTreePage) showTreePage();

    const int count = list.LineCount();
    for (int i = 0; i < count; ++i) {
        if (!list.IsTicked(i)) continue;
        // Reset the boxes for every line, so that nothing carries over from the line before.
        editor.ckDisall();
        editor.ckCode();
        editor.ckPickup();
        const std::string text = list.LineText(i);
        panel.SetText(PanelControl::ItemNameEdit, text);

        // Only entries can be ticked and every entry has its row; a line without one gets an
        // empty code and no presets rather than the previous line's code.
        const CatalogueRow* row = ItemCatalogue::FindRow(text);
        if (row && row->identifiedPreset) editor.ckIdentified();
        if (row && row->logPreset) editor.ckLog();
        panel.SetText(PanelControl::CodeEdit, row ? row->code : std::string_view{});
        if (row && row->level) {
            editor.ckLevel();
            panel.SetLevelIndex(LevelIndexOf(*row->level));
        }
        if (const std::optional<std::string> core = row ? row->DescriptionCore() : std::nullopt) {
            editor.ckDescription();
            std::string description(kDescriptionStart);
            description += *core;
            description += kDescriptionEnd;
            panel.SetText(PanelControl::DesMemo, description);
        }
        editor.CheckList();
        ++result.ticked;
        const std::string entryLine = EntryLineText(text);
        const bool stood = editor.EntryStands(entryLine);
        editor.AddItem();
        if (!stood && editor.EntryStands(entryLine)) ++result.added;
    }
    for (int i = 0; i < count; ++i) list.SetTicked(i, false);
    return result;
}

}  // namespace gw
