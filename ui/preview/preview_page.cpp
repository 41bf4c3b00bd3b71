#include "ui/preview/preview_page.h"

#include "document/config_document.h"
#include "document/config_text.h"
#include "ui/preview/preview_area.h"
#include "ui/text/gbk_codec.h"

namespace gw {

PreviewPage::PreviewPage(PreviewArea& area, ConfigDocument& document)
    : area_(area), document_(document) {}

std::string PreviewPage::Bytes() const { return area_.Text(); }

const PreviewText& PreviewPage::Content() const { return area_.Content(); }

SharedText PreviewPage::SaveBytes() const {
    if (flattened_ && !area_.Changed() && version_ == document_.Version()) return shown_;
    return SharedText(area_.Text());
}

bool PreviewPage::Changed() const { return area_.Changed(); }

void PreviewPage::ShowStartText() {
    area_.SetText(EncodeGbk(u"预览结果"));
    version_.reset();
    flattened_ = false;
    shown_ = SharedText();
}

void PreviewPage::ShowText(SharedText text) {
    area_.SetText(std::move(text));
    version_ = document_.Version();
    flattened_ = false;
    shown_ = SharedText();
}

void PreviewPage::ShowText(SharedText text, DisplayLineMarks lines) {
    area_.SetText(std::move(text), std::move(lines));
    version_ = document_.Version();
    flattened_ = false;
    shown_ = SharedText();
}

void PreviewPage::ShowDocument() {
    // The document flattened as it stands is shown already, nothing typed: the text and its
    // line marks are kept (Save shows the preview first, and costs the writing alone then).
    if (flattened_ && !area_.Changed() && version_ == document_.Version()) return;
    DisplayLineMarks lines;
    shown_ = SharedText(document_.Flatten(lines));
    area_.SetText(shown_, std::move(lines));
    version_ = document_.Version();
    flattened_ = true;
}

void PreviewPage::Refresh() {
    if (area_.Changed() || version_ == document_.Version()) return;
    DisplayLineMarks lines;
    shown_ = SharedText(document_.Flatten(lines));
    if (shown_.View() != area_.Text()) area_.SetText(shown_, std::move(lines));
    version_ = document_.Version();
    flattened_ = true;
}

void PreviewPage::ApplyEdits(const TreePlace& place) {
    if (!area_.Changed()) return;
    // Read exactly as Open reads a file's text; the page keeps it as the text it shows.
    const SharedText text(NormaliseLineBreaks(area_.Text()));
    area_.SetText(text);  // the same bytes as the tree's, not a copy
    document_.ApplyText(text, place);
    version_ = document_.Version();  // the text it was read from, as after Open
    flattened_ = false;
    shown_ = SharedText();
}

}  // namespace gw
