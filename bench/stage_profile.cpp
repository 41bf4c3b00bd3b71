// Runs each stage of reading and writing a file once, each in a function of its own, so that
// callgrind counts the instructions of each (the inclusive cost of the Stage functions):
//
//   valgrind --tool=callgrind --callgrind-out-file=OUT stage_profile FILE
//   callgrind_annotate --inclusive=yes OUT | grep Stage
//
// StageRead is LoadTextFile; StageSplit is ReadConfigLines on its own (Open does not use it:
// reading splits as it builds); StageParse builds the tree from the text as Open does;
// StageFlatten is PreviewTextOf; StageDestroy destroys the tree with everything it keeps.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/default_document.h"
#include "support/stage_readers.h"

#define STAGE extern "C" __attribute__((noinline))

STAGE gw::SharedText StageRead(const std::string& path) { return gw::LoadTextFile(path); }
STAGE std::vector<std::string_view> StageSplit(const gw::SharedText& text) {
    return gw::test::ReadConfigLines(text);
}
STAGE void StageParse(const gw::SharedText& text, gw::ConfigTree& tree) {
    gw::ParseConfigText(text, tree, gw::kBannerLine);
}
STAGE std::string StageFlatten(const gw::ConfigTree& tree) { return gw::PreviewTextOf(tree); }
STAGE void StageDestroy(std::unique_ptr<gw::ConfigTree> tree) { tree.reset(); }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    auto tree = std::make_unique<gw::ConfigTree>();
    std::size_t lines = 0;
    bool same = false;
    {
        const gw::SharedText text = StageRead(argv[1]);
        lines = StageSplit(text).size();
        StageParse(text, *tree);
        same = StageFlatten(*tree) == text.View();
    }
    std::printf("lines %zu, nodes %d, flattened text %s\n", lines, tree->NodeCount(),
                same ? "the same" : "different");
    StageDestroy(std::move(tree));
    return 0;
}
