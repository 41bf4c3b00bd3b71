#include "document/tree_journal.h"

#include <iterator>

namespace gw {

namespace {

// The flags of node, and of its whole subtree when asked, in pre-order.
std::vector<std::pair<Node*, bool>> FlagsOf(const ConfigTree& tree, Node* node, bool subtree) {
    if (!subtree) return {{node, node->Expanded()}};
    std::vector<std::pair<Node*, bool>> flags;
    tree.ForEachInPreorder(node, [&flags](Node* n) { flags.emplace_back(n, n->Expanded()); });
    return flags;
}

}  // namespace

TreeChange::Record& TreeJournal::Add(Kind kind, Node* node) {
    openInsert_ = nullptr;
    TreeChange::Record& record = change_.records_.emplace_back();
    record.kind = kind;
    record.node = node;
    return record;
}

void TreeChange::Append(TreeChange&& later) {
    const auto texts = static_cast<std::uint32_t>(texts_.size());
    const auto flags = static_cast<std::uint32_t>(flags_.size());
    const auto runs = static_cast<std::uint32_t>(runs_.size());
    for (Record& record : later.records_) {
        if (record.kind == Kind::Text) record.detail += texts;
        if (record.kind == Kind::Expansion) record.detail += flags;
        if (record.kind == Kind::InsertRun) record.detail += runs;
    }
    records_.insert(records_.end(), std::make_move_iterator(later.records_.begin()),
                    std::make_move_iterator(later.records_.end()));
    texts_.insert(texts_.end(), std::make_move_iterator(later.texts_.begin()),
                  std::make_move_iterator(later.texts_.end()));
    flags_.insert(flags_.end(), std::make_move_iterator(later.flags_.begin()),
                  std::make_move_iterator(later.flags_.end()));
    runs_.insert(runs_.end(), std::make_move_iterator(later.runs_.begin()),
                 std::make_move_iterator(later.runs_.end()));
    later.records_.clear();
    later.texts_.clear();
    later.flags_.clear();
    later.runs_.clear();
}

void TreeChange::Undo(ConfigTree& tree) {
    const ConfigTree::Changes changes(tree);
    for (auto record = records_.rbegin(); record != records_.rend(); ++record) {
        switch (record->kind) {
            case Kind::Insert: record->held = tree.TakeNode(record->node); break;
            case Kind::InsertRun: {
                // Undone in order, the tree stands as right after the run: its nodes are the
                // children at its rows. Taken from the last, as each was put in behind the one
                // before.
                Run& run = runs_[record->detail];
                run.held.resize(static_cast<std::size_t>(run.count));
                for (int i = run.count; i-- > 0;)
                    run.held[static_cast<std::size_t>(i)] =
                        tree.TakeNode(tree.ChildAt(record->parent, record->row + i));
                break;
            }
            case Kind::Remove:
                tree.InsertNode(record->parent, record->row, std::move(record->held));
                break;
            case Kind::Move:
                tree.InsertNode(record->parent, record->row, tree.TakeNode(record->node));
                break;
            case Kind::Text: tree.SetNodeText(record->node, texts_[record->detail].oldText); break;
            case Kind::Expansion:
                tree.RestoreExpanded(record->node, flags_[record->detail].before);
                break;
        }
    }
}

void TreeChange::Redo(ConfigTree& tree) {
    const ConfigTree::Changes changes(tree);
    for (Record& record : records_) {
        switch (record.kind) {
            case Kind::Insert:
                tree.InsertNode(record.parent, record.row, std::move(record.held));
                break;
            case Kind::InsertRun: {
                Run& run = runs_[record.detail];
                for (int i = 0; i < run.count; ++i)
                    tree.InsertNode(record.parent, record.row + i,
                                    std::move(run.held[static_cast<std::size_t>(i)]));
                run.held.clear();  // its memory kept for the next undo
                break;
            }
            case Kind::Remove: record.held = tree.TakeNode(record.node); break;
            case Kind::Move:
                tree.InsertNode(record.newParent, record.newRow, tree.TakeNode(record.node));
                break;
            case Kind::Text: tree.SetNodeText(record.node, texts_[record.detail].newText); break;
            case Kind::Expansion:
                tree.RestoreExpanded(record.node, flags_[record.detail].after);
                break;
        }
    }
}

std::size_t TreeChange::HeldNodes() const {
    std::size_t held = 0;
    for (const Record& record : records_)
        if (record.held) held += static_cast<std::size_t>(record.held->SubtreeSize());
    for (const Run& run : runs_)
        for (const HeldNode& node : run.held)
            if (node) held += static_cast<std::size_t>(node->SubtreeSize());
    return held;
}

TreeJournal::TreeJournal(ConfigTree& tree) : tree_(tree) { tree_.AddObserver(this); }

TreeJournal::~TreeJournal() {
    if (recording_) tree_.SetRemovedNodeKeeper(nullptr);
    tree_.RemoveObserver(this);
}

void TreeJournal::Begin() {
    change_ = TreeChange();
    recording_ = true;
    openInsert_ = nullptr;
    tree_.SetRemovedNodeKeeper(this);
}

TreeChange TreeJournal::End() {
    recording_ = false;
    tree_.SetRemovedNodeKeeper(nullptr);
    openInsert_ = nullptr;
    // The flags after the command, of the same nodes whose flags it was about to change.
    for (TreeChange::Flags& flags : change_.flags_) {
        flags.after.reserve(flags.before.size());
        for (const auto& [node, expanded] : flags.before)
            flags.after.emplace_back(node, node->Expanded());
    }
    return std::move(change_);
}

void TreeJournal::AfterInsert(Node* node) {
    if (!recording_) return;
    // A node put in below the node of the last insert, with nothing else changed since, needs
    // no record: undoing that insert takes the subtree out whole, as it then stands, and redoing
    // it puts it back so. A paste of a million entries thus makes a record per entry instead
    // of one per line.
    if (openInsert_) {
        for (const Node* up = tree_.NodeParent(node); up; up = tree_.NodeParent(up))
            if (up == openInsert_) return;
    }
    Node* parent = tree_.NodeParent(node);
    const int row = tree_.SiblingIndex(node);
    // Right behind the node of the last insert, as its next sibling, with nothing else changed
    // since: the two (and any more that follow so) are one run, a record for all of them.
    if (openInsert_ && tree_.NodeParent(openInsert_) == parent &&
        tree_.SiblingIndex(openInsert_) + 1 == row) {
        TreeChange::Record& last = change_.records_.back();
        if (last.kind == Kind::Insert) {
            last.kind = Kind::InsertRun;
            last.node = nullptr;
            last.detail = static_cast<std::uint32_t>(change_.runs_.size());
            change_.runs_.push_back({1, {}});
        }
        ++change_.runs_[last.detail].count;
        openInsert_ = node;
        return;
    }
    TreeChange::Record& record = Add(Kind::Insert, node);
    record.parent = parent;
    record.row = row;
    openInsert_ = node;
}

void TreeJournal::Keep(Node* parent, int row, HeldNode node) {
    Node* raw = node.get();
    TreeChange::Record& record = Add(Kind::Remove, raw);
    record.parent = parent;
    record.row = row;
    record.held = std::move(node);
}

void TreeJournal::BeforeMove(Node* node, Node*) {
    moveFrom_ = tree_.NodeParent(node);
    moveRow_ = tree_.SiblingIndex(node);
}

void TreeJournal::AfterMove(Node* node) {
    if (!recording_) return;
    TreeChange::Record& record = Add(Kind::Move, node);
    record.parent = moveFrom_;
    record.row = moveRow_;
    record.newParent = tree_.NodeParent(node);
    record.newRow = tree_.SiblingIndex(node);
}

void TreeJournal::BeforeTextChange(Node* node) {
    if (recording_) oldText_ = node->Text();
}

void TreeJournal::TextChanged(Node* node) {
    if (!recording_) return;
    Add(Kind::Text, node).detail = static_cast<std::uint32_t>(change_.texts_.size());
    change_.texts_.push_back({std::move(oldText_), std::string(node->Text())});
}

void TreeJournal::BeforeExpansionChange(Node* node, bool wholeSubtree) {
    if (!recording_) return;
    Add(Kind::Expansion, node).detail = static_cast<std::uint32_t>(change_.flags_.size());
    change_.flags_.push_back({FlagsOf(tree_, node, wholeSubtree), {}});
}

}  // namespace gw
