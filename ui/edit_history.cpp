#include "ui/edit_history.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gw {

// A step's state lives apart from the QUndoCommand, so that bounding the history can drop old
// commands and push the kept ones again without running them.
class EditHistory::Step : public QUndoCommand {
public:
    Step(EditHistory& history, const QString& text) : QUndoCommand(text), history_(history) {}
    // A new command over the same state, already done.
    virtual Step* Rewrap() const = 0;
    virtual std::size_t HeldDocumentNodes() const { return 0; }

    void undo() override {
        if (!history_.replaying_) Undo();
    }
    void redo() override {
        // Pushed after its command ran, or pushed again when bounding: nothing to do yet.
        if (skipRedo_ || history_.replaying_) {
            skipRedo_ = false;
            return;
        }
        Redo();
    }

protected:
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    EditHistory& history_;

private:
    bool skipRedo_ = true;
};

class EditHistory::TreeStep final : public Step {
public:
    struct State {
        TreeChange change;
        TreePlace before, after;
        std::optional<PreviewLineChange> line;
    };
    TreeStep(EditHistory& history, const QString& text, std::shared_ptr<State> state)
        : Step(history, text), state_(std::move(state)) {}
    Step* Rewrap() const override { return new TreeStep(history_, text(), state_); }

protected:
    void Undo() override {
        HistoryHost& host = history_.host_;
        state_->change.Undo(host.HistoryTree());
        if (state_->line) host.ReplacePreviewLine(state_->line->line, state_->line->before);
        host.RestorePlace(state_->before);
    }
    void Redo() override {
        HistoryHost& host = history_.host_;
        state_->change.Redo(host.HistoryTree());
        if (state_->line) host.ReplacePreviewLine(state_->line->line, state_->line->after);
        host.RestorePlace(state_->after);
    }

private:
    std::shared_ptr<State> state_;
};

class EditHistory::Replacement final : public Step {
public:
    struct State {
        DetachedRoots other;  // the document not in the tree: the old one while done
        TreePlace before;
    };
    Replacement(EditHistory& history, const QString& text, std::shared_ptr<State> state)
        : Step(history, text), state_(std::move(state)) {}
    Step* Rewrap() const override { return new Replacement(history_, text(), state_); }
    std::size_t HeldDocumentNodes() const override {
        return static_cast<std::size_t>(state_->other.NodeCount());
    }

protected:
    void Undo() override {
        history_.host_.SwapDocument(state_->other);
        history_.host_.RestorePlace(state_->before);
    }
    void Redo() override {
        history_.host_.SwapDocument(state_->other);
        history_.host_.RestorePlace({});
    }

private:
    std::shared_ptr<State> state_;
};

EditHistory::EditHistory(HistoryHost& host, QObject* parent) : QObject(parent), host_(host) {}

EditHistory::~EditHistory() {
    replaying_ = true;  // going away: nothing to undo
    stack_.clear();
}

void EditHistory::PushTreeStep(const QString& text, TreeChange change, const TreePlace& before,
                               const TreePlace& after, std::optional<PreviewLineChange> line) {
    auto state = std::make_shared<TreeStep::State>(
        TreeStep::State{std::move(change), before, after, std::move(line)});
    stack_.push(new TreeStep(*this, text, std::move(state)));
}

void EditHistory::PushReplacement(const QString& text, DetachedRoots roots,
                                  const TreePlace& before) {
    auto state = std::make_shared<Replacement::State>(Replacement::State{std::move(roots), before});
    stack_.push(new Replacement(*this, text, std::move(state)));
    Bound();
}

std::size_t EditHistory::HeldDocumentNodes() const {
    std::size_t held = 0;
    for (int i = 0; i < stack_.count(); ++i)
        held += static_cast<const Step*>(stack_.command(i))->HeldDocumentNodes();
    return held;
}

void EditHistory::Bound() {
    // A small document may keep a few more; a large one at most kDocumentsKept copies.
    const std::size_t document =
        std::max<std::size_t>(static_cast<std::size_t>(host_.HistoryTree().NodeCount()), 4096);
    while (HeldDocumentNodes() > kDocumentsKept * document) {
        int oldest = -1;
        for (int i = 0; i < stack_.index() && oldest < 0; ++i)
            if (static_cast<const Step*>(stack_.command(i))->HeldDocumentNodes() > 0) oldest = i;
        if (oldest < 0) return;  // only steps still to redo hold documents
        DropOldest(oldest + 1);
    }
}

void EditHistory::DropOldest(int keepFrom) {
    const int index = stack_.index();
    const int clean = stack_.cleanIndex();
    std::vector<Step*> kept;
    for (int i = keepFrom; i < stack_.count(); ++i)
        kept.push_back(static_cast<const Step*>(stack_.command(i))->Rewrap());
    replaying_ = true;
    stack_.clear();
    for (Step* step : kept) stack_.push(step);
    if (clean >= keepFrom) {
        stack_.setIndex(clean - keepFrom);
        stack_.setClean();
    }
    stack_.setIndex(index - keepFrom);
    if (clean < keepFrom) stack_.resetClean();  // the saved state is gone from the history
    replaying_ = false;
}

}  // namespace gw
