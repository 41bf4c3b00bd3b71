// A paste of N foreign entry lines ("[Paste n]", CR LF, as text from another program) on a
// subgroup, through the editing rules and the journal as the window runs them, and its undo
// and redo: the time per line (items_per_second) must stay flat from 10^3 to 10^6 lines.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "document/config_tree.h"
#include "document/line_forms.h"
#include "document/tree_journal.h"
#include "editing/row_commands.h"
#include "support/fake_ports.h"

namespace {

struct PasteRig : gw::test::EditorRig {
    gw::test::FakeRowSelection rows{tree, selection};
    gw::test::FakeRowsConfirmation rowsConfirmation{panel};
    gw::RowCommands commands{tree, editor, panel, rows, log, rowsConfirmation};
    std::string text;
    gw::Node* subgroup = nullptr;

    explicit PasteRig(int lines) {
        tree.AppendChild(nullptr, "Banner");
        tree.AppendChild(tree.AppendChild(nullptr, "[config]"), "PickupRadius=12");
        gw::Node* group = tree.AppendChild(nullptr, gw::GroupLineText("G"));
        subgroup = tree.AppendChild(group, gw::SubgroupLineText("S"));
        for (int i = 0; i < lines; ++i) text += "[Paste " + std::to_string(i) + "]\r\n";
        rows.Select(editor, {subgroup});
    }

    gw::TreeChange Paste() {
        gw::TreeJournal journal(tree);
        journal.Begin();
        const gw::RowCommands::PasteResult result = commands.Paste(text, "Banner");
        gw::TreeChange change = journal.End();
        if (!result.refusal.empty() || change.Empty())
            throw std::runtime_error("nothing pasted: " + result.refusal +
                                     (log.lines.empty() ? "" : log.lines.front()));
        return change;
    }
};

void BM_Paste(benchmark::State& state) {
    PasteRig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        gw::TreeChange change = rig.Paste();
        state.PauseTiming();
        change.Undo(rig.tree);
        // The undone rows and the told lines are let go of untimed: the window keeps them
        // (the undo history, the message area) rather than freeing them within the paste.
        { const gw::TreeChange dropped = std::move(change); }
        rig.log.lines.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PasteUndo(benchmark::State& state) {
    PasteRig rig(static_cast<int>(state.range(0)));
    gw::TreeChange change = rig.Paste();
    for (auto _ : state) {
        change.Undo(rig.tree);
        state.PauseTiming();
        change.Redo(rig.tree);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PasteRedo(benchmark::State& state) {
    PasteRig rig(static_cast<int>(state.range(0)));
    gw::TreeChange change = rig.Paste();
    for (auto _ : state) {
        state.PauseTiming();
        change.Undo(rig.tree);
        state.ResumeTiming();
        change.Redo(rig.tree);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Paste)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteUndo)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteRedo)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
