// Flattening and NodeAt in ascending order must take one step per node: the time per node
// (items_per_second) stays flat from 10^3 to 10^6 nodes.
#include <benchmark/benchmark.h>

#include <string>

#include "document/config_text.h"
#include "document/config_tree.h"

namespace {

// A document in the usual shape: groups of subgroups of entries with seven lines each.
void BuildDocument(gw::ConfigTree& tree, int nodes) {
    gw::Node* group = nullptr;
    gw::Node* subgroup = nullptr;
    for (int made = 0; made < nodes;) {
        if (made % 4000 == 0) {
            group = tree.AppendChild(nullptr, ";=============== Group ===============");
            ++made;
        }
        if (made % 400 == 0 || !subgroup) {
            subgroup = tree.AppendChild(group, ";--------------- Sub ---------------");
            ++made;
        }
        gw::Node* entry = tree.AppendChild(subgroup, "[Item " + std::to_string(made) + "]");
        ++made;
        for (const char* line : {"Code=\"abc\"",
                                 "Description=\xFF"
                                 "c4 Item Dropped!",
                                 "Level=Unique", "Pickup=1", "Log=1", ""}) {
            if (made >= nodes) break;
            tree.AppendChild(entry, line);
            ++made;
        }
    }
}

void BM_FlattenTree(benchmark::State& state) {
    gw::ConfigTree tree;
    BuildDocument(tree, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(gw::PreviewTextOf(tree));
    state.SetItemsProcessed(state.iterations() * tree.NodeCount());
}

void BM_NodeAtAscending(benchmark::State& state) {
    gw::ConfigTree tree;
    BuildDocument(tree, static_cast<int>(state.range(0)));
    const int count = tree.NodeCount();
    for (auto _ : state) {
        tree.AppendChild(nullptr, "");  // forgets the memo, as any edit does
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(tree.NodeAt(i));
        tree.RemoveNode(tree.RootAt(tree.RootCount() - 1));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_FlattenTree)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeAtAscending)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
