#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/preview_text.h"
#include "document/shared_text.h"

namespace gw {

class ConfigDocument;
class PreviewArea;
struct TreePlace;

// Keeps the preview page (结果预览) in step with the document: it shows the document as Preview
// makes it whenever it is shown and the document changed since its text was made, never over
// what the user typed there; what was typed is read into the document as Open reads a file.
class PreviewPage {
public:
    PreviewPage(PreviewArea& area, ConfigDocument& document);

    // The bytes of the page, as the user may have changed them.
    std::string Bytes() const;
    // The text itself, for taking it to be joined later or elsewhere (PreviewTextSnapshot).
    const PreviewText& Content() const;
    // The same for Save to write: when the page shows the document flattened, untouched, the
    // very text it shows (shared, not copied), else a copy of the page's bytes.
    SharedText SaveBytes() const;
    // The page holds typing of the user's that the document does not have yet.
    bool Changed() const;

    // The start text "预览结果", which is no document: the page shows the document the first
    // time it is shown.
    void ShowStartText();
    // text is the document as it stands now (a file just read, a restored copy), in its own
    // lines.
    void ShowText(SharedText text);
    // The same with the marks of its display lines, as reading the text noted them.
    void ShowText(SharedText text, DisplayLineMarks lines);
    // The document flattened, as Preview and Save make it; nothing when the page shows just
    // that already.
    void ShowDocument();
    // Before the page is shown: the document, when it changed since the page's text was made
    // and nothing typed there is pending.
    void Refresh();
    // Reads what the user typed into the document as one step of its history (place: where the
    // tree stands, for undo); nothing when the page holds the text it was given.
    void ApplyEdits(const TreePlace& place);

private:
    PreviewArea& area_;
    ConfigDocument& document_;
    // The document's version that the page's text shows; none: the start text.
    std::optional<std::uint64_t> version_;
    // The page's text is the document flattened (Preview's text), not a text as read or typed.
    bool flattened_ = false;
    // While flattened_: the text made (the page's own, unless it held the same bytes already).
    SharedText shown_;
};

}  // namespace gw
