#include "document/config_document.h"

#include <algorithm>
#include <utility>

#include "document/config_text.h"
#include "document/default_document.h"
#include "document/editor_error.h"
#include "document/save_text_file.h"

namespace gw {

ConfigDocument::ConfigDocument() {
    tree_.AddObserver(&versions_);
    AppendDefaultDocument(tree_);
}

ConfigDocument::~ConfigDocument() { tree_.RemoveObserver(&versions_); }

void ConfigDocument::PutBannerFirst(std::string_view banner) {
    banner_ = std::string(banner);
    tree_.PrependChild(nullptr, banner_);
}

SharedText ConfigDocument::Open(const std::string& path, DisplayLineMarks* lines) {
    SharedText text = LoadTextFile(path);
    ReadIntoTree(text, nullptr, lines);
    filePath_ = path;
    stamp_ = StampOf(path, text);
    reported_ = {};
    ClearHistory();
    return text;
}

SharedText ConfigDocument::Reload(const std::string& path, const TreePlace& before,
                                  DisplayLineMarks* lines) {
    SharedText text = LoadTextFile(path);
    Step step;
    step.before = before;
    step.other.emplace();
    ReadIntoTree(text, &*step.other, lines);
    filePath_ = path;
    stamp_ = StampOf(path, text);
    reported_ = {};
    // Pushed by hand: the document is clean at the new step before the view hears of it, so
    // that nothing sees it modified in between.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index_), steps_.end());
    steps_.push_back(std::move(step));
    clean_ = ++index_;
    Bound();
    Changed();
    return text;
}

void ConfigDocument::New(const std::string& path) {
    view_->BeforeReplace();
    tree_.ClearTree();
    AppendDefaultDocument(tree_);
    tree_.PrependChild(nullptr, banner_);
    view_->AfterReplace(false);
    filePath_ = path;
    stamp_ = {};  // no file read yet: saving asks nothing
    reported_ = {};
    ClearHistory();
}

void ConfigDocument::Save(const std::string& path, std::string text) {
    Save(path, SharedText(std::move(text)));
}

void ConfigDocument::Save(const std::string& path, SharedText text) {
    SaveTextFile(path, text.View());
    filePath_ = path;
    // The stamp keeps the text written and hashes it only when a check needs the hash (the
    // file found changed in identity, size or time, or a recovery copy written), as after
    // Open: Save costs the writing alone.
    stamp_ = StampOf(path, std::move(text));
    reported_ = {};
    clean_ = index_;
    Changed();
}

DiskState ConfigDocument::CheckFile() { return CompareWithDisk(filePath_, stamp_); }

bool ConfigDocument::TakeUnreportedChange() {
    if (CheckFile() != DiskState::Changed) return false;
    const FileStamp now = StampOf(filePath_, std::string_view());
    if (reported_.known && now.SameFileState(reported_)) return false;
    reported_ = now;
    return true;
}

RecoveryCopy ConfigDocument::MakeRecoveryCopy(std::string text, std::string time) const {
    return RecoveryCopy{filePath_, std::move(time), stamp_, std::move(text)};
}

void ConfigDocument::Restore(const RecoveryCopy& copy) {
    ReadIntoTree(SharedText(copy.text), nullptr);
    filePath_ = copy.path;
    stamp_ = copy.stamp;
    reported_ = {};
    steps_.clear();
    index_ = 0;
    clean_.reset();  // not what any file holds
    Changed();
}

std::string ConfigDocument::Flatten() const { return PreviewTextOf(tree_); }

std::string ConfigDocument::Flatten(DisplayLineMarks& lines) const {
    return PreviewTextOf(tree_, lines);
}

void ConfigDocument::ReadIntoTree(const SharedText& text, DetachedRoots* old,
                                  DisplayLineMarks* lines) {
    view_->BeforeReplace();
    if (old)
        tree_.SwapRoots(*old);
    else
        tree_.ClearTree();
    ParseConfigText(text, tree_, banner_, lines);
    view_->AfterReplace(false);
}

void ConfigDocument::ApplyText(const SharedText& text, const TreePlace& before) {
    Step step;
    step.before = before;
    step.other.emplace();
    ReadIntoTree(text, &*step.other);
    Push(std::move(step));
    Bound();
}

void ConfigDocument::BeginStep(const TreePlace& before) {
    if (depth_++ > 0) return;  // part of the step already running
    stepBefore_ = before;
    stepLine_.reset();
    joinMark_.reset();
    cancelStep_ = false;
    journal_.Begin();
}

void ConfigDocument::RecordPreviewLine(PreviewLineChange line) { stepLine_ = std::move(line); }

void ConfigDocument::EndStep(const TreePlace& after) {
    if (--depth_ > 0) return;
    // Also after a failure: what the command changed so far can be taken back.
    TreeChange change = journal_.End();
    if (cancelStep_) {
        cancelStep_ = false;
        stepLine_.reset();
        joinMark_.reset();
        change.Undo(tree_);
        return;
    }
    if (change.Empty() && !stepLine_) return;
    if (JoinsLastStep()) {
        Step& last = steps_.back();
        last.change.Append(std::move(change));
        last.after = after;
        joinMark_.reset();
        Changed();
        return;
    }
    Step step;
    step.change = std::move(change);
    step.before = stepBefore_;
    step.after = after;
    step.line = std::move(stepLine_);
    stepLine_.reset();
    Push(std::move(step));
}

bool ConfigDocument::JoinsLastStep() const {
    if (!joinMark_ || *joinMark_ != mark_ || stepLine_) return false;
    // Saving and undoing move the mark on; the last step must also be the one done last.
    if (index_ == 0 || index_ != steps_.size()) return false;
    const Step& last = steps_.back();
    return !last.other && !last.line;
}

void ConfigDocument::Push(Step step) {
    // What was undone can no longer be redone; a saved state among it is gone.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index_), steps_.end());
    if (clean_ && *clean_ > index_) clean_.reset();
    steps_.push_back(std::move(step));
    ++index_;
    Changed();
}

void ConfigDocument::Undo() {
    if (CanUndo()) Replay(steps_[--index_], true);
}

void ConfigDocument::Redo() {
    if (CanRedo()) Replay(steps_[index_++], false);
}

void ConfigDocument::Replay(Step& step, bool undo) {
    if (step.other) {
        // Applied text: the two documents change places.
        view_->BeforeReplace();
        tree_.SwapRoots(*step.other);
        view_->AfterReplace(true);
    } else {
        if (undo)
            step.change.Undo(tree_);
        else
            step.change.Redo(tree_);
        if (step.line)
            view_->RestorePreviewLine(step.line->line, undo ? step.line->before : step.line->after);
    }
    view_->RestorePlace(undo ? step.before : step.after);
    Changed();
}

void ConfigDocument::ClearHistory() {
    steps_.clear();
    index_ = 0;
    clean_ = 0;
    Changed();
}

std::size_t ConfigDocument::HeldDocumentNodes() const {
    std::size_t held = 0;
    for (const Step& step : steps_)
        if (step.other) held += static_cast<std::size_t>(step.other->NodeCount());
    return held;
}

void ConfigDocument::Bound() {
    // A small document may keep a few more; a large one at most kDocumentsKept copies.
    const std::size_t document =
        std::max<std::size_t>(static_cast<std::size_t>(tree_.NodeCount()), 4096);
    while (HeldDocumentNodes() > kDocumentsKept * document) {
        // The oldest done step that holds a document goes, with every step before it; steps
        // still to be redone are kept.
        const auto oldest = std::find_if(steps_.begin(), steps_.begin() + index_,
                                         [](const Step& step) { return step.other.has_value(); });
        if (oldest == steps_.begin() + index_) return;
        const auto dropped = static_cast<std::size_t>(oldest - steps_.begin()) + 1;
        steps_.erase(steps_.begin(), oldest + 1);
        index_ -= dropped;
        if (clean_ && *clean_ >= dropped)
            *clean_ -= dropped;
        else
            clean_.reset();  // the saved state is gone from the history
        Changed();
    }
}

}  // namespace gw
