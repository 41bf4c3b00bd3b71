// The commands of the real window, timed from the command to the first paint of what they
// change, on the offscreen platform.
//
//   window_bench --time FILE [--runs N] [--warmup FILE]
//   window_bench --memory FILE
//
// --time works on a copy of FILE next to it (Save writes to the opened file) and prints one JSON
// object with the times of every run, in milliseconds. Each run:
//   open       Open with the dialog answering the copy's path, until the tree has painted;
//   parse_ref  the same file read into a tree of its own, in this process (LoadTextFile and
//              ParseConfigText, as Open does it; the tree's destruction not counted);
//   preview    Preview, until the preview area has painted;
//   save       Save, until the preview area has painted;
//   write_ref  PreviewTextOf of the window's tree and SaveTextFile of it to another file;
//   batch_add  every catalogue entry ticked and BatchAdd pressed with the middle subgroup of the
//              document clicked, until the tree has painted;
//   undo_batch_add, redo_batch_add
//              Undo (the edit menu's action) of that batch add, then Redo of it, each until the
//              tree has painted; the entries are then taken out again by an untimed Undo;
//   toggle     the double-click command on the "Pickup=1" line of that subgroup's first entry,
//              clicked before, until the tree has painted;
//   remove     Delete, answered Yes, of that subgroup's last entry, clicked before, until the
//              tree has painted;
//   remove_group, undo_remove_group, redo_remove_group
//              Delete, answered Yes, of the group that holds that subgroup (clicked before), then
//              Undo and Redo of it, each until the tree has painted; an untimed Undo puts the
//              group back;
//   decode_ref the file's text turned into the preview's characters (ToMultiLineText);
//   memo_ref   that text given to a bare QPlainTextEdit of its own window, until it has painted:
//              what the preview widget alone costs;
//   find_end   find next (FindNextExecute, as F3 runs it) from the top of the tree for the name
//              of the document's last entry, until the tree has painted: the walk, the
//              ancestors expanded, the row selected and the selection command;
//   find_missing  the same for a text that is nowhere, until the tree has painted;
//   memmem_end_ref, memmem_missing_ref
//              memmem of the same two texts over the file's bytes in memory, in the same round;
//   delete_rows, undo_delete_rows
//              the document's first 1,000 entries (all of them in a smaller file) selected with
//              their subgroups shown, untimed; then DeleteButton clicked, the one question
//              answered Yes, and Undo of it, each until the tree has painted;
//   set_property, undo_set_property
//              the first 10,000 entries (all in a smaller file) selected the same way; then
//              设置属性 "Log=0" and Undo of it, each until the tree has painted;
//   paste, undo_paste
//              the 245 entries of the batch add copied (Ctrl+C's command) before that batch add
//              was undone, untimed; then the middle subgroup clicked, untimed, the paste and
//              Undo of it, each until the tree has painted;
//   apply_preview
//              after Preview (untimed), one character typed at the end of the preview area;
//              then ApplyPreviewEdits, which reads the preview into the tree as one step of the
//              history, until the preview area has painted; the history is then emptied,
//              untimed.
// --warmup runs the same commands once on another (small) file first and keeps no figures.
// --no-bare-memo leaves out decode_ref and memo_ref (a bare QPlainTextEdit given 10^7 lines
// takes over a minute and gigabytes).
//
// --memory opens FILE once in a fresh window and prints the peak resident size
// (getrusage ru_maxrss) before and after Open, after 1,000 flag toggles of one line (the
// double-click command, each a step of the history) and after 20 edits of the preview applied
// (one character typed at the end of the preview, then ApplyPreviewEdits; --applications N
// makes it N), in bytes, with the heap in use (mallinfo2) after each of the last three, and the
// memory no other process shares (Private_Clean + Private_Dirty of /proc/self/smaps_rollup)
// before and after Open. --memory-core does the same as far as
// Open without any window: the file read into a ConfigTree, the text kept as Open keeps it.
//
// --paste FILE opens FILE, then for 10^3, 10^4, 10^5 and 10^6 foreign entry lines ("[Paste n]",
// CR LF, as text on the clipboard) pastes them on a subgroup with Ctrl+V in the tree and prints
// the milliseconds until the tree has painted, then those of the paste's undo and redo, then
// (open_same_ms) those of Open, in the same window, of a file made of exactly the pasted lines:
// what the paste is held against; --lines N pastes N lines only. The paste runs inside
// ProfiledPaste, for callgrind's count
// (--toggle-collect=ProfiledPaste).
// --feel FILE [--runs N] and --first-open FILE: see MeasureFeel and MeasureFirstOpen.
//
// --profile-open opens FILE twice in one window, the second time (a document replacing another,
// as in every round of --time) inside ProfiledOpen, for callgrind's count of Open until the
// tree's paint:
//   valgrind --tool=callgrind --toggle-collect=ProfiledOpen --callgrind-out-file=OUT
//       window_bench --profile-open FILE
//   callgrind_annotate --inclusive=yes OUT
//
// --profile-rows FILE [--runs N] runs the commands over many rows of --time (the delete of the
// first 1,000 entries, the paste of the catalogue's entries on the middle subgroup, each with
// its undo) N times (default 5), each until the tree's paint inside a function of its own
// (ProfiledRowsDelete, ProfiledRowsUndoDelete, ProfiledRowsPaste, ProfiledRowsUndoPaste), and
// prints their milliseconds; for callgrind's count of just those commands:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='ProfiledRows*'
//       window_bench --profile-rows FILE --runs 1
// or for `perf record --call-graph dwarf`, whose samples those functions sort by command.
#include <malloc.h>
#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/save_text_file.h"
#include "editing/property_lines.h"
#include "support/stage_readers.h"
#include "support/test_form.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/find/find_bar.h"
#include "ui/text/field_text.h"
#include "ui/text/gbk_codec.h"
#include "ui/tree/config_tree_model.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/dialogs.h"
#include "ui/window/main_window.h"
#if __has_include("ui/preview/preview_area.h")
#include "ui/preview/preview_area.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using gw::ConfigTree;
using gw::Node;
using gw::test::TestForm;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long PeakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;  // kilobytes on Linux
}

// Memory of this process now, from /proc/self/smaps_rollup, in bytes (-1 where the kernel
// offers no such file): what no other process shares (Private_Clean + Private_Dirty; the clean
// part is mostly pages of libraries and fonts that no other running program maps, so it moves
// with what else runs) and what of it is backed by no file (Anonymous).
struct PrivateMemory {
    long unshared = -1;
    long anonymous = -1;
};

PrivateMemory PrivateBytes() {
    PrivateMemory memory;
    std::FILE* smaps = std::fopen("/proc/self/smaps_rollup", "r");
    if (!smaps) return memory;
    long clean = -1, dirty = -1;
    char line[256];
    while (std::fgets(line, sizeof line, smaps)) {
        long kilobytes = 0;
        if (std::sscanf(line, "Private_Clean: %ld kB", &kilobytes) == 1) clean = kilobytes * 1024L;
        if (std::sscanf(line, "Private_Dirty: %ld kB", &kilobytes) == 1) dirty = kilobytes * 1024L;
        if (std::sscanf(line, "Anonymous: %ld kB", &kilobytes) == 1)
            memory.anonymous = kilobytes * 1024L;
    }
    std::fclose(smaps);
    if (clean >= 0 && dirty >= 0) memory.unshared = clean + dirty;
    return memory;
}

// The bytes malloc has handed out and not yet taken back: unlike the peak resident size, this
// shows what a step of the history keeps.
long HeapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// Answers every dialog at once: Open with the path set, Delete with Yes, everything else No.
class AnsweringDialogs : public gw::Dialogs {
public:
    QString openPath;
    QStringList errors;

    QString OpenFileName(QWidget*, const QString&) override { return openPath; }
    QString SaveFileName(QWidget*, const QString&) override { return {}; }
    bool ConfirmOverwrite(QWidget*, const QString&) override { return false; }
    bool ConfirmDelete(QWidget*, const QString&) override { return true; }
    bool ConfirmDeleteRows(QWidget*, int, int) override { return true; }
    void ShowError(QWidget*, const QString& message) override { errors << message; }
    SaveAnswer AskSaveChanges(QWidget*) override { return SaveAnswer::Discard; }
    OutsideChangeAnswer AskOutsideChange(QWidget*, const QString&) override {
        return OutsideChangeAnswer::Overwrite;
    }
    RecoveryAnswer AskRecover(QWidget*, const QString&, const QString&) override {
        return RecoveryAnswer::Later;
    }
    bool AskFinishSave(QWidget*, const QString&) override { return false; }
    bool ConfirmForgetRecentFile(QWidget*, const QString&) override { return false; }
};

// Notes the paint events a widget receives.
class PaintWatch : public QObject {
public:
    bool painted = false;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Where a widget paints: the viewport of a scroll area, else the widget itself.
QWidget* PaintSurface(QWidget* widget) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area->viewport();
    return widget;
}

class Bench {
public:
    Bench() {
        form_ = std::make_unique<TestForm>(dialogs_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        if (!QTest::qWaitForWindowExposed(form_.get()))
            throw std::runtime_error("window not exposed");
        form_->OutputTree->viewport()->installEventFilter(&treePaint_);
        PaintSurface(form_->OutputMemo)->installEventFilter(&memoPaint_);
        bareMemo_.resize(400, 300);
        bareMemo_.show();
        if (!QTest::qWaitForWindowExposed(&bareMemo_)) throw std::runtime_error("memo not exposed");
        bareMemo_.viewport()->installEventFilter(&barePaint_);
        QApplication::setActiveWindow(form_.get());
    }

    TestForm& Form() { return *form_; }
    const QStringList& Errors() const { return dialogs_.errors; }

    // Runs the command, then asks for a paint of the widget and lets the event loop run until
    // the widget has painted: the time until the user sees the result.
    template <typename Command>
    double UntilPainted(QWidget* viewport, PaintWatch& watch, Command&& command) {
        const auto start = Clock::now();
        command();
        watch.painted = false;
        viewport->update();
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents);
        return Ms(start, Clock::now());
    }
    template <typename Command>
    double UntilTreePainted(Command&& command) {
        return UntilPainted(form_->OutputTree->viewport(), treePaint_, command);
    }
    template <typename Command>
    double UntilPreviewPainted(Command&& command) {
        return UntilPainted(PaintSurface(form_->OutputMemo), memoPaint_, command);
    }

    // The preview widget alone: a QPlainTextEdit that takes the text and paints it.
    double BareMemo(const QString& text) {
        return UntilPainted(bareMemo_.viewport(), barePaint_,
                            [&] { bareMemo_.setPlainText(text); });
    }

    double Open(const std::string& path) {
        dialogs_.openPath = QString::fromStdString(path);
        return UntilTreePainted([&] { form_->MenuOpen->trigger(); });
    }

    // Clicks a node as the user would: makes it visible, then presses and releases on it.
    void Click(const Node* node) {
        auto* model = static_cast<gw::ConfigTreeModel*>(form_->OutputTree->model());
        const QModelIndex index = model->IndexOf(node);
        form_->OutputTree->scrollTo(index);
        QTest::mouseClick(form_->OutputTree->viewport(), Qt::LeftButton, {},
                          form_->OutputTree->visualRect(index).center());
        QCoreApplication::processEvents();
    }

private:
    AnsweringDialogs dialogs_;
    std::unique_ptr<TestForm> form_;
    PaintWatch treePaint_;
    PaintWatch memoPaint_;
    QPlainTextEdit bareMemo_;
    PaintWatch barePaint_;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The middle one of the document's subgroups (level 1 under a group line) that has entries.
Node* MiddleSubgroup(const ConfigTree& tree) {
    std::vector<Node*> subgroups;
    for (int r = 0; r < tree.RootCount(); ++r) {
        Node* group = tree.RootAt(r);
        if (!StartsWith(group->Text(), ";===============")) continue;
        for (int s = 0; s < tree.ChildCount(group); ++s) {
            Node* sub = tree.ChildAt(group, s);
            if (StartsWith(sub->Text(), ";---------------") && tree.ChildCount(sub) >= 2)
                subgroups.push_back(sub);
        }
    }
    if (subgroups.empty()) throw std::runtime_error("the document has no subgroup with entries");
    return subgroups[subgroups.size() / 2];
}

Node* FlagLine(const ConfigTree& tree, Node* entry) {
    for (int i = 0; i < tree.ChildCount(entry); ++i)
        if (tree.ChildAt(entry, i)->Text() == "Pickup=1") return tree.ChildAt(entry, i);
    throw std::runtime_error("the entry has no Pickup=1 line");
}

struct Figures {
    std::vector<double> open, parseRef, preview, save, writeRef, batchAdd, undoBatchAdd,
        redoBatchAdd, toggle, remove, removeGroup, undoRemoveGroup, redoRemoveGroup, decodeRef,
        memoRef, findEnd, findMissing, memmemEndRef, memmemMissingRef, applyPreview, deleteRows,
        undoDeleteRows, setProperty, undoSetProperty, paste, undoPaste;
    int nodes = 0;
    int added = 0;
    int groupNodes = 0;
    int rowsDeleted = 0;
    int entriesSet = 0;
    int pasted = 0;
    bool rowsDone = true;  // the rows went, got their line and came, and undo took it back
    bool toggled = true;
    bool removed = true;
    bool saveKeptBytes = true;
    bool foundEnd = true;
    bool undoneRedone = true;  // undo and redo of the batch add and the group's delete
    bool applied = true;
    bool bareMemo =
        true;  // the two references of the preview widget alone, decode_ref and memo_ref
};

// The flag line toggled over and over: the "Pickup=1" line of the middle subgroup's first
// entry, clicked.
Node* ClickFlagLine(Bench& bench) {
    ConfigTree& tree = bench.Form().Tree();
    Node* flag = FlagLine(tree, tree.ChildAt(MiddleSubgroup(tree), 0));
    bench.Click(flag);
    if (bench.Form().CurrentNode() != flag)
        throw std::runtime_error("the click did not select the flag line");
    return flag;
}

// Types one character at the end of the preview area, as the user would at its last line.
void TypeAtPreviewEnd(TestForm& form) {
    QTest::keyClick(form.OutputMemo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form.OutputMemo, ";");
    if (!form.OutputMemo->Changed()) throw std::runtime_error("typing did not change the preview");
}

// The name of the document's last entry, without its brackets, as a user types it.
std::string LastEntryName(const ConfigTree& tree) {
    for (int i = tree.NodeCount() - 1; i >= 0; --i) {
        const std::string_view line = tree.NodeAt(i)->Text();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line != "[config]")
            return std::string(line.substr(1, line.size() - 2));
    }
    throw std::runtime_error("the document has no entry");
}

const char* const kMissingText = "Missing entry";

// The document's first count entries (level-2 lines starting with "["), in file order.
std::vector<Node*> FirstEntries(const ConfigTree& tree, std::size_t count) {
    std::vector<Node*> entries;
    for (int r = 0; r < tree.RootCount() && entries.size() < count; ++r) {
        const Node* group = tree.RootAt(r);
        for (int s = 0; s < tree.ChildCount(group) && entries.size() < count; ++s) {
            const Node* sub = tree.ChildAt(group, s);
            for (int e = 0; e < tree.ChildCount(sub) && entries.size() < count; ++e)
                if (StartsWith(tree.ChildAt(sub, e)->Text(), "["))
                    entries.push_back(tree.ChildAt(sub, e));
        }
    }
    return entries;
}

// Shows rows as a user who selects them sees them (their groups and subgroups expanded) and
// selects them, the first one current.
void ShowAndSelect(TestForm& form, const std::vector<Node*>& rows) {
    auto* model = static_cast<gw::ConfigTreeModel*>(form.OutputTree->model());
    const Node* shown = nullptr;
    for (const Node* row : rows) {
        const Node* parent = form.Tree().NodeParent(row);
        if (parent == shown) continue;
        shown = parent;
        form.OutputTree->expand(model->IndexOf(form.Tree().NodeParent(parent)));
        form.OutputTree->expand(model->IndexOf(parent));
    }
    form.OutputTree->SelectRows(rows, rows.empty() ? nullptr : rows.front());
    QCoreApplication::processEvents();
}

int Selected(TestForm& form) { return form.OutputTree->SelectedRowCount(); }

// Copies the children of parent from row `first` on, as 复制 does with them selected; then
// parent alone is selected.
void CopyChildrenFrom(Bench& bench, Node* parent, int first) {
    TestForm& form = bench.Form();
    const ConfigTree& tree = form.Tree();
    std::vector<Node*> rows;
    for (int i = first; i < tree.ChildCount(parent); ++i) rows.push_back(tree.ChildAt(parent, i));
    form.OutputTree->SelectRows(rows, rows.front());
    form.CopyActionExecute();
    bench.Click(parent);
}

std::string ReadBytes(const std::string& path);

// The commands over many rows, each in a function of its own name (see --profile-rows).
extern "C" double ProfiledRowsDelete(Bench& bench);
extern "C" double ProfiledRowsUndoDelete(Bench& bench);
extern "C" double ProfiledRowsPaste(Bench& bench);
extern "C" double ProfiledRowsUndoPaste(Bench& bench);

// One round of every command on the file at path (the window's own copy).
void RunOnce(Bench& bench, const std::string& path, const std::string& refTarget,
             const std::string& original, Figures& f) {
    TestForm& form = bench.Form();
    ConfigTree& tree = form.Tree();

    f.open.push_back(bench.Open(path));
    f.nodes = tree.NodeCount();

    {
        auto own = std::make_unique<ConfigTree>();
        const auto start = Clock::now();
        gw::ParseConfigText(gw::LoadTextFile(path), *own, gw::kBannerLine);
        f.parseRef.push_back(Ms(start, Clock::now()));
    }

    f.preview.push_back(bench.UntilPreviewPainted([&] { form.MenuPreeview->trigger(); }));
    f.save.push_back(bench.UntilPreviewPainted([&] { form.MenuSave->trigger(); }));
    {
        QFile saved(QString::fromStdString(path));
        f.saveKeptBytes = f.saveKeptBytes && saved.open(QIODevice::ReadOnly) &&
                          saved.readAll().toStdString() == original;
    }
    {
        const auto start = Clock::now();
        gw::SaveTextFile(refTarget, gw::PreviewTextOf(tree));
        f.writeRef.push_back(Ms(start, Clock::now()));
    }

    // Batch add of the whole catalogue under one subgroup.
    form.PageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    Node* sub = MiddleSubgroup(tree);
    bench.Click(sub);
    if (form.CurrentNode() != sub)
        throw std::runtime_error("the click did not select the subgroup");
    form.PageControl2->setCurrentIndex(1);
    for (int i = 0; i < form.ItemsBox->LineCount(); ++i)
        if (form.ItemsBox->IsEntryEnabled(i)) form.ItemsBox->SetTicked(i, true);
    QCoreApplication::processEvents();
    const int before = tree.ChildCount(sub);
    f.batchAdd.push_back(bench.UntilTreePainted([&] { form.BatchAdd->click(); }));
    f.added = tree.ChildCount(sub) - before;

    // Undo and redo of the batch add, as the edit menu runs them; then the entries go again.
    f.undoBatchAdd.push_back(bench.UntilTreePainted([&] { form.MenuUndo->trigger(); }));
    f.undoneRedone = f.undoneRedone && tree.ChildCount(sub) == before;
    f.redoBatchAdd.push_back(bench.UntilTreePainted([&] { form.MenuRedo->trigger(); }));
    f.undoneRedone = f.undoneRedone && tree.ChildCount(sub) == before + f.added;
    CopyChildrenFrom(bench, sub, before);  // to be pasted again further on
    form.MenuUndo->trigger();
    QCoreApplication::processEvents();
    if (tree.ChildCount(sub) != before) throw std::runtime_error("undo kept the added entries");

    // One flag toggle.
    Node* flag = ClickFlagLine(bench);
    f.toggle.push_back(bench.UntilTreePainted(
        [&] { form.Action(QStringLiteral("TreeViewDblClickAction"))->trigger(); }));
    f.toggled = f.toggled && flag->Text() == "Pickup=0";

    // One delete.
    Node* entry = tree.ChildAt(sub, tree.ChildCount(sub) - 1);
    bench.Click(entry);
    if (form.CurrentNode() != entry) throw std::runtime_error("the click did not select the entry");
    const int nodesBefore = tree.NodeCount();
    f.remove.push_back(bench.UntilTreePainted([&] { form.DeleteButton->click(); }));
    f.removed = f.removed && tree.NodeCount() < nodesBefore;

    // The delete of a whole group (the one that holds the subgroup), its undo and its redo.
    {
        Node* group = tree.NodeParent(sub);
        bench.Click(group);
        if (form.CurrentNode() != group)
            throw std::runtime_error("the click did not select the group");
        const int whole = tree.NodeCount();
        f.removeGroup.push_back(bench.UntilTreePainted([&] { form.DeleteButton->click(); }));
        const int without = tree.NodeCount();
        f.groupNodes = whole - without;
        f.removed = f.removed && without < whole;
        f.undoRemoveGroup.push_back(bench.UntilTreePainted([&] { form.MenuUndo->trigger(); }));
        f.undoneRedone = f.undoneRedone && tree.NodeCount() == whole;
        f.redoRemoveGroup.push_back(bench.UntilTreePainted([&] { form.MenuRedo->trigger(); }));
        f.undoneRedone = f.undoneRedone && tree.NodeCount() == without;
        form.MenuUndo->trigger();
        QCoreApplication::processEvents();
        if (tree.NodeCount() != whole) throw std::runtime_error("undo did not put the group back");
    }

    // Several rows at once: a delete, 设置属性 and a paste, each with its undo.
    {
        const std::vector<Node*> doomed = FirstEntries(tree, 1000);
        ShowAndSelect(form, doomed);
        const int whole = tree.NodeCount();
        f.rowsDeleted = Selected(form);
        f.deleteRows.push_back(ProfiledRowsDelete(bench));
        f.rowsDone = f.rowsDone && tree.NodeCount() < whole;
        f.undoDeleteRows.push_back(ProfiledRowsUndoDelete(bench));
        f.rowsDone = f.rowsDone && tree.NodeCount() == whole && Selected(form) == f.rowsDeleted;

        const std::vector<Node*> entries = FirstEntries(tree, 10000);
        ShowAndSelect(form, entries);
        f.entriesSet = Selected(form);
        const std::string text = gw::PreviewTextOf(tree);
        f.setProperty.push_back(bench.UntilTreePainted([&] {
            form.SetPropertyExecute(gw::PropertySetting{"Log", "Log=0"});
        }));
        f.rowsDone = f.rowsDone && form.MessageMemo->toPlainText().endsWith(QStringLiteral(" 项"));
        f.undoSetProperty.push_back(bench.UntilTreePainted([&] { form.MenuUndo->trigger(); }));
        f.rowsDone = f.rowsDone && gw::PreviewTextOf(tree) == text;

        form.OutputTree->SetAllRowsExpanded(false);
        bench.Click(sub);
        const int children = tree.ChildCount(sub);
        f.paste.push_back(ProfiledRowsPaste(bench));
        f.pasted = tree.ChildCount(sub) - children;
        f.undoPaste.push_back(ProfiledRowsUndoPaste(bench));
        f.rowsDone = f.rowsDone && tree.ChildCount(sub) == children;
        form.OutputTree->SetAllRowsExpanded(false);
        QCoreApplication::processEvents();
    }

    // The preview widget on its own, with the file's text.
    if (f.bareMemo) {
        const gw::SharedText text = gw::LoadTextFile(path);
        const auto start = Clock::now();
        const QString shown = gw::ToMultiLineText(text);
        f.decodeRef.push_back(Ms(start, Clock::now()));
        f.memoRef.push_back(bench.BareMemo(shown));
        bench.BareMemo(QString());
    }

    // Find next from the top of the tree, for the last entry's name and for a missing text,
    // next to one memmem pass of each over the file's bytes.
    {
        form.PageControl1->setCurrentIndex(0);
        form.OutputTree->setFocus();
        QCoreApplication::processEvents();
        const std::string last = LastEntryName(tree);
        const std::string bytes = ReadBytes(path);
        for (const bool end : {true, false}) {
            const std::string needle = end ? last : kMissingText;
            form.OutputTree->setCurrentIndex(QModelIndex());
            form.FindBar1->SetText(gw::DecodeGbk(needle));  // the bytes are GBK
            QCoreApplication::processEvents();
            (end ? f.findEnd : f.findMissing).push_back(bench.UntilTreePainted([&] {
                form.FindNextExecute();
            }));
            if (end)
                f.foundEnd = f.foundEnd && form.CurrentNode() &&
                             form.CurrentNode()->Text() == "[" + last + "]";
            const auto start = Clock::now();
            const void* hit = ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size());
            (end ? f.memmemEndRef : f.memmemMissingRef).push_back(Ms(start, Clock::now()));
            if ((hit != nullptr) != end) throw std::runtime_error("memmem found the wrong thing");
        }
    }

    // One character typed into the preview, then applied: the whole text read into the tree
    // again, the old document kept as a step of the history. Last, since it replaces every node.
    {
        form.MenuPreeview->trigger();
        QCoreApplication::processEvents();
        TypeAtPreviewEnd(form);
        QCoreApplication::processEvents();
        const int steps = form.Document().StepIndex();
        f.applyPreview.push_back(bench.UntilPreviewPainted([&] { form.ApplyPreviewEdits(); }));
        f.applied = f.applied && form.Document().StepIndex() == steps + 1 &&
                    !form.OutputMemo->Changed() && tree.NodeAt(tree.NodeCount() - 1)->Text() == ";";
        form.PageControl1->setCurrentIndex(0);
        // Emptied untimed, so that the next round's Open does not pay for destroying the old
        // document the history holds.
        form.Document().ClearHistory();
        QCoreApplication::processEvents();
    }
}

std::string ReadBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path);
    return file.readAll().toStdString();
}

std::string Json(const std::vector<double>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.4f", i ? ", " : "", values[i]);
        out += number;
    }
    return out + "]";
}

// A working copy next to the file, so that Save never touches the file itself.
std::string CopyNextTo(const std::string& path, const char* suffix) {
    const std::string copy = path + suffix;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

int TimeCommands(const std::string& file, int runs, const std::string& warmup, bool bareMemo) {
    Bench bench;
    if (!warmup.empty()) {
        const std::string copy = CopyNextTo(warmup, ".window-warmup.ini");
        Figures ignored;
        RunOnce(bench, copy, copy + ".ref", ReadBytes(copy), ignored);
        std::filesystem::remove(copy);
        std::filesystem::remove(copy + ".ref");
    }
    const std::string copy = CopyNextTo(file, ".window.ini");
    const std::string refTarget = copy + ".ref";
    const std::string original = ReadBytes(copy);
    Figures f;
    f.bareMemo = bareMemo;
    for (int r = 0; r < runs; ++r) {
        RunOnce(bench, copy, refTarget, original, f);
        std::fprintf(
            stderr,
            "  window run %d/%d: open %.0f ms, preview %.0f ms, save %.0f ms, batch add %.0f ms\n",
            r + 1, runs, f.open.back(), f.preview.back(), f.save.back(), f.batchAdd.back());
    }
    std::filesystem::remove(copy);
    std::filesystem::remove(refTarget);

    std::printf("{\"file\": \"%s\", \"bytes\": %zu, \"lines\": %zu, \"nodes\": %d, \"runs\": %d,\n",
                file.c_str(), original.size(),
                gw::test::SplitPreviewLines(gw::NormaliseLineBreaks(original)).size(), f.nodes,
                runs);
    const std::pair<const char*, const std::vector<double>*> times[] = {
        {"open", &f.open},
        {"parse_ref", &f.parseRef},
        {"preview", &f.preview},
        {"save", &f.save},
        {"write_ref", &f.writeRef},
        {"batch_add", &f.batchAdd},
        {"undo_batch_add", &f.undoBatchAdd},
        {"redo_batch_add", &f.redoBatchAdd},
        {"toggle", &f.toggle},
        {"remove", &f.remove},
        {"remove_group", &f.removeGroup},
        {"undo_remove_group", &f.undoRemoveGroup},
        {"redo_remove_group", &f.redoRemoveGroup},
        {"decode_ref", &f.decodeRef},
        {"memo_ref", &f.memoRef},
        {"find_end", &f.findEnd},
        {"find_missing", &f.findMissing},
        {"memmem_end_ref", &f.memmemEndRef},
        {"memmem_missing_ref", &f.memmemMissingRef},
        {"apply_preview", &f.applyPreview},
        {"delete_rows", &f.deleteRows},
        {"undo_delete_rows", &f.undoDeleteRows},
        {"set_property", &f.setProperty},
        {"undo_set_property", &f.undoSetProperty},
        {"paste", &f.paste},
        {"undo_paste", &f.undoPaste},
    };
    for (const auto& [name, values] : times)
        std::printf(" \"%s\": %s,\n", name, Json(*values).c_str());
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    std::printf(
        " \"added\": %d, \"group_nodes\": %d, \"toggled\": %s, \"removed\": %s, "
        "\"undone_redone\": %s, \"applied\": %s, \"save_kept_bytes\": %s, \"errors\": %lld, "
        "\"found_end\": %s, \"rows_deleted\": %d, \"entries_set\": %d, \"pasted\": %d, "
        "\"rows_done\": %s}\n",
        f.added, f.groupNodes, flag(f.toggled), flag(f.removed), flag(f.undoneRedone),
        flag(f.applied), flag(f.saveKeptBytes), static_cast<long long>(bench.Errors().size()),
        flag(f.foundEnd), f.rowsDeleted, f.entriesSet, f.pasted, flag(f.rowsDone));
    for (const QString& error : bench.Errors())
        std::fprintf(stderr, "error box: %s\n", qPrintable(error));
    return 0;
}

int MeasureMemory(const std::string& file, int applications) {
    Bench bench;
    TestForm& form = bench.Form();
    QCoreApplication::processEvents();
    const long before = PeakRssBytes();
    const PrivateMemory privateBefore = PrivateBytes();
    const double open = bench.Open(file);
    const long after = PeakRssBytes();
    const PrivateMemory privateAfter = PrivateBytes();

    // 1,000 toggles of one flag line by the double-click command, each a step of the history.
    ClickFlagLine(bench);
    const long heapOpen = HeapInUseBytes();
    for (int i = 0; i < 1000; ++i) {
        form.Action(QStringLiteral("TreeViewDblClickAction"))->trigger();
        QCoreApplication::processEvents();
    }
    const long toggles = PeakRssBytes();
    const long heapToggles = HeapInUseBytes();
    const int toggleSteps = form.Document().StepCount();

    // The edits of the preview applied (20 unless told), each keeping the document it replaced in
    // the history.
    form.MenuPreeview->trigger();
    QCoreApplication::processEvents();
    for (int i = 0; i < applications; ++i) {
        TypeAtPreviewEnd(form);
        form.ApplyPreviewEdits();
        QCoreApplication::processEvents();
    }
    const long edits = PeakRssBytes();
    const long heapEdits = HeapInUseBytes();

    std::printf(
        "{\"file\": \"%s\", \"bytes\": %lld, \"rss_before\": %ld, \"rss_after\": %ld, "
        "\"open\": %.4f, \"nodes\": %d, \"rss_toggles\": %ld, \"rss_preview_edits\": %ld, "
        "\"heap_open\": %ld, \"heap_toggles\": %ld, \"heap_preview_edits\": %ld, "
        "\"private_before\": %ld, \"private_after\": %ld, \"anonymous_before\": %ld, "
        "\"anonymous_after\": %ld, \"applications\": %d, "
        "\"toggle_steps\": %d, \"steps\": %d, \"held_document_nodes\": %zu, \"errors\": "
        "%lld}\n",
        file.c_str(), static_cast<long long>(std::filesystem::file_size(file)), before, after, open,
        form.Tree().NodeCount(), toggles, edits, heapOpen, heapToggles, heapEdits,
        privateBefore.unshared, privateAfter.unshared, privateBefore.anonymous,
        privateAfter.anonymous, applications, toggleSteps, form.Document().StepCount(),
        form.Document().HeldDocumentNodes(), static_cast<long long>(bench.Errors().size()));
    return 0;
}

int MeasureCoreMemory(const std::string& file) {
    const long before = PeakRssBytes();
    const gw::SharedText text = gw::LoadTextFile(file);
    ConfigTree tree;
    gw::ParseConfigText(text, tree, gw::kBannerLine);
    const long after = PeakRssBytes();
    std::printf(
        "{\"file\": \"%s\", \"bytes\": %lld, \"rss_before\": %ld, \"rss_after\": %ld, \"nodes\": "
        "%d}\n",
        file.c_str(), static_cast<long long>(std::filesystem::file_size(file)), before, after,
        tree.NodeCount());
    return 0;
}

}  // namespace

extern "C" __attribute__((noinline)) double ProfiledOpen(Bench& bench, const std::string& file) {
    return bench.Open(file);
}

namespace {

// The longest time the event loop does not answer within `ms` after a change: each turn of
// processEvents waits at most a few milliseconds for an event (a timer wakes it), so a turn
// that takes longer was busy with work of the window's (the recovery copy's timer among it).
double LongestStall(int ms) {
    QTimer wake;
    wake.start(2);
    double longest = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        const auto start = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, Ms(start, Clock::now()));
    }
    return longest;
}

void PrintList(const char* name, const std::vector<double>& values, bool last = false) {
    std::printf("\"%s\": [", name);
    for (std::size_t i = 0; i < values.size(); ++i) std::printf("%s%.3f", i ? ", " : "", values[i]);
    std::printf("]%s\n", last ? "" : ",");
}

// --feel: what a user feels of the window while working on a large file. Each run: the key to
// the paint of the tree for Down on the tree, for the toggle of a flag line (the double-click
// command), then the longest stall of the event loop in the 4 s after that toggle (the
// recovery copy is written in them); the same for one character typed at the end of the
// preview, to the preview's paint, and the stall after it. Before the runs, once Open has
// settled, the longest stall in 4 s with no change at all: what the machine itself adds.
int MeasureFeel(const std::string& file, int runs) {
    Bench bench;
    const std::string copy = CopyNextTo(file, ".window-feel.ini");
    TestForm& form = bench.Form();
    bench.Open(copy);
    std::vector<double> idleStall, down, toggle, toggleStall, type, typeStall;
    const int flagLine = form.Tree().AbsoluteIndex(ClickFlagLine(bench));
    LongestStall(2000);  // what Open left to do (freeing the old document, the check) settles
    idleStall.push_back(LongestStall(4000));
    for (int r = 0; r < runs; ++r) {
        form.PageControl1->setCurrentIndex(0);
        // Found again each run: the typing of the run before, applied, read the preview's text
        // into new nodes.
        Node* flag = form.Tree().NodeAt(flagLine);
        bench.Click(flag);
        down.push_back(
            bench.UntilTreePainted([&] { QTest::keyClick(form.OutputTree, Qt::Key_Down); }));
        bench.Click(flag);
        toggle.push_back(bench.UntilTreePainted(
            [&] { form.Action(QStringLiteral("TreeViewDblClickAction"))->trigger(); }));
        toggleStall.push_back(LongestStall(4000));
        form.PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QTest::keyClick(form.OutputMemo, Qt::Key_End, Qt::ControlModifier);
        type.push_back(bench.UntilPreviewPainted([&] { QTest::keyClicks(form.OutputMemo, ";"); }));
        typeStall.push_back(LongestStall(4000));
        form.PageControl1->setCurrentIndex(0);  // the typing becomes a step of the history
        QCoreApplication::processEvents();
        std::fprintf(stderr, "  feel run %d/%d: toggle stall %.0f ms, typing stall %.0f ms\n",
                     r + 1, runs, toggleStall.back(), typeStall.back());
    }
    std::filesystem::remove(copy);
    std::printf("{\"file\": \"%s\", \"runs\": %d,\n", file.c_str(), runs);
    PrintList("stall_idle", idleStall);
    PrintList("key_down", down);
    PrintList("key_toggle", toggle);
    PrintList("stall_toggle", toggleStall);
    PrintList("key_type", type);
    PrintList("stall_type", typeStall, true);
    std::printf("}\n");
    return bench.Errors().isEmpty() ? 0 : 1;
}

// --first-open: Open in this fresh process, until the tree has painted, then Open of the same
// file again: what the first Open pays for memory the process never touched.
int MeasureFirstOpen(const std::string& file) {
    const auto start = Clock::now();
    Bench bench;
    const double window = Ms(start, Clock::now());
    const double first = bench.Open(file);
    const double second = bench.Open(file);
    std::printf(
        "{\"file\": \"%s\", \"window\": %.3f, \"first_open\": %.3f, "
        "\"second_open\": %.3f, \"peak_rss\": %ld}\n",
        file.c_str(), window, first, second, PeakRssBytes());
    return bench.Errors().isEmpty() ? 0 : 1;
}

int ProfileOpen(const std::string& file) {
    Bench bench;
    bench.Open(file);
    QCoreApplication::processEvents();  // the old document given back, as between commands
    const double open = ProfiledOpen(bench, file);
    std::printf("{\"file\": \"%s\", \"open\": %.4f, \"nodes\": %d, \"errors\": %lld}\n",
                file.c_str(), open, bench.Form().Tree().NodeCount(),
                static_cast<long long>(bench.Errors().size()));
    return 0;
}

}  // namespace

extern "C" __attribute__((noinline)) double ProfiledPaste(Bench& bench) {
    gw::test::TestForm& form = bench.Form();
    return bench.UntilTreePainted(
        [&] { QTest::keyClick(form.OutputTree, Qt::Key_V, Qt::ControlModifier); });
}

// The commands over many rows of --time, each inside a function of its own name (see
// --profile-rows at the top).
extern "C" __attribute__((noinline)) double ProfiledRowsDelete(Bench& bench) {
    return bench.UntilTreePainted([&] { bench.Form().DeleteButton->click(); });
}
extern "C" __attribute__((noinline)) double ProfiledRowsUndoDelete(Bench& bench) {
    return bench.UntilTreePainted([&] { bench.Form().MenuUndo->trigger(); });
}
extern "C" __attribute__((noinline)) double ProfiledRowsPaste(Bench& bench) {
    return bench.UntilTreePainted([&] { bench.Form().PasteActionExecute(); });
}
extern "C" __attribute__((noinline)) double ProfiledRowsUndoPaste(Bench& bench) {
    return bench.UntilTreePainted([&] { bench.Form().MenuUndo->trigger(); });
}

// --profile-rows: the commands over many rows as --time runs them, runs times.
static int ProfileRows(const std::string& file, int runs) {
    Bench bench;
    bench.Open(file);
    TestForm& form = bench.Form();
    ConfigTree& tree = form.Tree();
    QCoreApplication::processEvents();
    form.PageControl1->setCurrentIndex(0);
    Node* sub = MiddleSubgroup(tree);
    bench.Click(sub);
    form.PageControl2->setCurrentIndex(1);
    for (int i = 0; i < form.ItemsBox->LineCount(); ++i)
        if (form.ItemsBox->IsEntryEnabled(i)) form.ItemsBox->SetTicked(i, true);
    QCoreApplication::processEvents();
    const int before = tree.ChildCount(sub);
    form.BatchAdd->click();
    QCoreApplication::processEvents();
    CopyChildrenFrom(bench, sub, before);
    form.MenuUndo->trigger();
    QCoreApplication::processEvents();
    for (int r = 0; r < runs; ++r) {
        const std::vector<Node*> doomed = FirstEntries(tree, 1000);
        ShowAndSelect(form, doomed);
        const double del = ProfiledRowsDelete(bench);
        const double undoDel = ProfiledRowsUndoDelete(bench);
        form.OutputTree->SetAllRowsExpanded(false);
        bench.Click(sub);
        const int children = tree.ChildCount(sub);
        const double paste = ProfiledRowsPaste(bench);
        const int pasted = tree.ChildCount(sub) - children;
        const double undoPaste = ProfiledRowsUndoPaste(bench);
        form.OutputTree->SetAllRowsExpanded(false);
        QCoreApplication::processEvents();
        std::printf(
            "{\"file\": \"%s\", \"delete\": %.2f, \"undo_delete\": %.2f, \"paste\": %.2f, "
            "\"pasted\": %d, \"undo_paste\": %.2f}\n",
            file.c_str(), del, undoDel, paste, pasted, undoPaste);
    }
    return 0;
}

int MeasurePaste(const std::string& file, int only) {
    std::vector<int> sizes{1000, 10000, 100000, 1000000};
    if (only > 0) sizes = {only};
    for (int lines : sizes) {
        Bench bench;
        bench.Open(file);
        TestForm& form = bench.Form();
        Node* target = MiddleSubgroup(form.Tree());
        bench.Click(target);
        QString text;
        for (int n = 0; n < lines; ++n) text += QStringLiteral("[Paste %1]\r\n").arg(n);
        QGuiApplication::clipboard()->setText(text);
        form.OutputTree->setFocus();
        const int before = form.Tree().NodeCount();
        const double paste = ProfiledPaste(bench);
        const int added = form.Tree().NodeCount() - before;
        const double undo = bench.UntilTreePainted([&] { form.MenuUndo->trigger(); });
        const double redo = bench.UntilTreePainted([&] { form.MenuRedo->trigger(); });
        // The same lines as a file of their own (the clipboard's text is ASCII, so its bytes).
        const std::filesystem::path same =
            std::filesystem::temp_directory_path() /
            ("window_bench_paste_" + std::to_string(QCoreApplication::applicationPid()) + ".ini");
        {
            QFile out(QString::fromStdString(same.string()));
            if (!out.open(QIODevice::WriteOnly) || out.write(text.toLatin1()) < 0)
                std::fprintf(stderr, "cannot write %s\n", same.string().c_str());
        }
        const double openSame = bench.Open(same.string());
        std::filesystem::remove(same);
        std::printf(
            "{\"lines\": %d, \"nodes_added\": %d, \"paste_ms\": %.1f, \"undo_ms\": %.1f, "
            "\"redo_ms\": %.1f, \"open_same_ms\": %.1f, \"errors\": %lld}\n",
            lines, added, paste, undo, redo, openSame,
            static_cast<long long>(bench.Errors().size()));
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The files the bench opens go to the recent files of Qt's test folders, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    std::string mode, file, warmup;
    int runs = 5;
    int applications = 20;
    bool bareMemo = true;
    int lines = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--time" || arg == "--memory" || arg == "--memory-core" ||
             arg == "--profile-open" || arg == "--paste" || arg == "--feel" ||
             arg == "--first-open" || arg == "--profile-rows") &&
            i + 1 < argc) {
            mode = arg;
            file = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--no-bare-memo") {
            bareMemo = false;
        } else if (arg == "--applications" && i + 1 < argc) {
            applications = std::max(0, std::stoi(argv[++i]));
        } else if (arg == "--lines" && i + 1 < argc) {
            lines = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--warmup" && i + 1 < argc) {
            warmup = argv[++i];
        } else {
            mode.clear();
            break;
        }
    }
    if (mode.empty()) {
        std::fprintf(stderr,
                     "usage: %s --time FILE [--runs N] [--warmup FILE] [--no-bare-memo] | "
                     "--memory FILE [--applications N] | "
                     "--memory-core FILE | --profile-open FILE | --profile-rows FILE [--runs N] | "
                     "--paste FILE [--lines N] | "
                     "--feel FILE [--runs N] | --first-open FILE\n",
                     argv[0]);
        return 2;
    }
    try {
        if (mode == "--time") return TimeCommands(file, runs, warmup, bareMemo);
        if (mode == "--memory") return MeasureMemory(file, applications);
        if (mode == "--profile-open") return ProfileOpen(file);
        if (mode == "--profile-rows") return ProfileRows(file, runs);
        if (mode == "--paste") return MeasurePaste(file, lines);
        if (mode == "--feel") return MeasureFeel(file, runs);
        if (mode == "--first-open") return MeasureFirstOpen(file);
        return MeasureCoreMemory(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_bench: %s\n", e.what());
        return 1;
    }
}
