/*
 * Works out which catalogue lines the filter shows and which lines a heading covers, reading each
 * line's kind from ItemCatalogue. ShownCatalogueLines walks the lines once, remembering the latest
 * headings so that a matching entry can mark them shown.
 */
#include "catalogue/catalogue_filter.h"

#include "catalogue/item_catalogue.h"
#include "editing/text_search.h"

namespace gw {

namespace {

CatalogueLineKind KindAt(int line) {
    return LineKind(ItemCatalogue::LineAt(static_cast<std::size_t>(line)));
}

int LineCount() { return static_cast<int>(ItemCatalogue::LineCount()); }

}  // namespace

std::vector<bool> ShownCatalogueLines(std::string_view filter) {
    const SearchText text(filter);
    std::vector<bool> shown(ItemCatalogue::LineCount(), text.Empty());
    if (text.Empty()) return shown;
    // -1 means no heading seen yet, so an entry before the first heading shows no heading.
    int section = -1;
    int subsection = -1;
    for (int line = 0; line < LineCount(); ++line) {
        switch (KindAt(line)) {
            case CatalogueLineKind::SectionHeading:
                section = line;
                // A new section drops the old subsection, which would otherwise show for the new
                // section's entries.
                subsection = -1;
                break;
            case CatalogueLineKind::SubsectionHeading: subsection = line; break;
            case CatalogueLineKind::Entry:
                if (!text.FoundIn(ItemCatalogue::LineAt(static_cast<std::size_t>(line)))) break;
                shown[line] = true;
                if (section >= 0) shown[section] = true;
                if (subsection >= 0) shown[subsection] = true;
                break;
        }
    }
    return shown;
}

std::pair<int, int> SectionLines(int heading) {
    const CatalogueLineKind kind = KindAt(heading);
    if (kind == CatalogueLineKind::Entry) return {heading + 1, heading + 1};
    int last = heading + 1;
    // With a section at 0, subsections at 1 and 4, and the next section at 6, SectionLines(1)
    // gives [2, 4) and SectionLines(0) gives [1, 6).
    for (; last < LineCount(); ++last) {
        const CatalogueLineKind next = KindAt(last);
        if (next == CatalogueLineKind::SectionHeading) break;
        if (next == CatalogueLineKind::SubsectionHeading &&
            kind == CatalogueLineKind::SubsectionHeading)
            break;
    }
    return {heading + 1, last};
}

}  // namespace gw
