// Reading and writing configuration files of given sizes, stage by stage, next to other INI
// readers and to what any reader must pay (reading the bytes, one pass over them).
//
//   file_bench [benchmark flags] FILE...
//
// Every benchmark is named "<stage>/lines:<line count of the file>". Stages:
//   LoadTextFile     reading the file and normalising its line breaks
//   ReadConfigLines  splitting the normalised text into lines
//   ParseConfigText  building the tree from the text: splitting, classifying and linking in one
//                    pass (manual time: the tree's destruction is not counted)
//   FileToTree       LoadTextFile and ParseConfigText: path to tree, as Open does it
//   PreviewTextOf    flattening the tree into the preview text
//   SaveTextFile     saving that text safely next to the file
//   ReadBytes        open, fstat, read() of the whole file into a new buffer, close
//   MemchrLines      counting the LF bytes of the bytes in memory with memchr
//   FindEnd          find next from the top of the tree for the name of the document's last
//                    entry (FindNode, as Ctrl+F and Return do it): a walk over nearly every node
//   FindMissing      the same for a text that is nowhere ("Missing entry"): the whole tree
//   FindEndByIndex, FindMissingByIndex
//                    the same two walks stepping with NodeAt(i) instead of the tree's links
//   MemmemEnd, MemmemMissing
//                    memmem of the same two texts over the file's bytes in memory: one plain
//                    pass, what find is compared with
//   Inih             ini_parse() of the file with a callback that only counts its calls
//   QSettings        QSettings(path, IniFormat).allKeys() (manual time, destruction not
//                    counted; each iteration opens the file under a new name, so that Qt's
//                    cache of parsed files never answers)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/file_check.h"
#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/save_text_file.h"
#include "editing/find_text_index.h"
#include "editing/text_search.h"
#include "support/find_walk.h"
#include "support/stage_readers.h"

#ifdef BENCH_HAVE_INIH
#include <ini.h>
#endif
#ifdef BENCH_HAVE_QSETTINGS
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    struct stat info {};
    ::fstat(fd, &info);
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

long CountLines(const char* data, std::size_t size) {
    long lines = 0;
    const char* end = data + size;
    for (const char* at = data; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!at) break;
        ++lines;
    }
    return lines;
}

void BM_LoadTextFile(benchmark::State& state, const std::string& path, long lines) {
    for (auto _ : state) benchmark::DoNotOptimize(gw::LoadTextFile(path));
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_ReadConfigLines(benchmark::State& state, const std::string& path, long lines) {
    const gw::SharedText text = gw::LoadTextFile(path);
    for (auto _ : state) benchmark::DoNotOptimize(gw::test::ReadConfigLines(text));
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_ParseConfigText(benchmark::State& state, const std::string& path, long lines) {
    const gw::SharedText text = gw::LoadTextFile(path);
    int nodes = 0;
    for (auto _ : state) {
        auto tree = std::make_unique<gw::ConfigTree>();
        const auto start = Clock::now();
        gw::ParseConfigText(text, *tree, gw::kBannerLine);
        state.SetIterationTime(Seconds(start, Clock::now()));
        nodes = tree->NodeCount();
    }
    state.counters["nodes"] = nodes;
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_FileToTree(benchmark::State& state, const std::string& path, long lines) {
    for (auto _ : state) {
        auto tree = std::make_unique<gw::ConfigTree>();
        const auto start = Clock::now();
        gw::ParseConfigText(gw::LoadTextFile(path), *tree, gw::kBannerLine);
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// The file check's first full pass over a tree just read, as 检查文件 (F7) makes it: every
// node classified and checked, every entry line placed in the duplicate table. The check's
// destruction is not counted.
void BM_FileCheck(benchmark::State& state, const std::string& path, long lines) {
    gw::ConfigTree tree;
    const gw::SharedText text = gw::LoadTextFile(path);
    gw::ParseConfigText(text, tree, gw::kBannerLine);
    std::size_t findings = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto check = std::make_unique<gw::FileCheck>(tree);
        state.SetIterationTime(Seconds(start, Clock::now()));
        findings = check->Findings().size();
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.SetItemsProcessed(state.iterations() * lines);
}

// A flag toggle with the check running: the check follows the one changed line and its entry.
// The figure is per toggle, not per line: flat across the sizes when no toggle checks the
// whole file again.
void BM_CheckedToggle(benchmark::State& state, const std::string& path, long /*lines*/) {
    gw::ConfigTree tree;
    const gw::SharedText text = gw::LoadTextFile(path);
    gw::ParseConfigText(text, tree, gw::kBannerLine);
    gw::FileCheck check(tree);
    gw::Node* flag = nullptr;
    for (int i = tree.NodeCount() - 1; i >= 0 && !flag; --i)
        if (tree.NodeAt(i)->Text() == "Pickup=1") flag = tree.NodeAt(i);
    bool on = true;
    for (auto _ : state) {
        tree.SetNodeText(flag, on ? "Pickup=0" : "Pickup=1");
        on = !on;
        benchmark::DoNotOptimize(check.Version());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PreviewTextOf(benchmark::State& state, const std::string& path, long lines) {
    gw::ConfigTree tree;
    const gw::SharedText text = gw::LoadTextFile(path);
    gw::ParseConfigText(text, tree, gw::kBannerLine);
    for (auto _ : state) benchmark::DoNotOptimize(gw::PreviewTextOf(tree));
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_SaveTextFile(benchmark::State& state, const std::string& path, long lines) {
    std::string preview;
    {
        gw::ConfigTree tree;
        const gw::SharedText text = gw::LoadTextFile(path);
        gw::ParseConfigText(text, tree, gw::kBannerLine);
        preview = gw::PreviewTextOf(tree);
    }
    const std::string target = path + ".saved";
    for (auto _ : state) gw::SaveTextFile(target, preview);
    ::unlink(target.c_str());
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_ReadBytes(benchmark::State& state, const std::string& path, long lines) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        const auto size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<char[]> buffer(new char[size + 1]);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, buffer.get() + done, size - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        bytes = done;
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_MemchrLines(benchmark::State& state, const std::string& path, long lines) {
    const std::string bytes = ReadWhole(path);
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(bytes.data(), bytes.size()));
    state.SetItemsProcessed(state.iterations() * lines);
}

// The texts find looks for: the name of the document's last entry (without its brackets, as
// typed) and a text that is nowhere.
std::string LastEntryName(const gw::ConfigTree& tree) {
    std::string name;
    for (std::string_view line : gw::test::FlattenTree(tree))
        if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line != "[config]")
            name = std::string(line.substr(1, line.size() - 2));
    return name;
}
const char* const kMissingText = "Missing entry";

// byWalk: the walk over the nodes (FindNode); otherwise the window's way, the index of every
// text laid end to end, built once before the loop as it stays built until the tree changes.
void FindWalk(benchmark::State& state, const std::string& path, long lines, bool end, bool byWalk) {
    gw::ConfigTree tree;
    const gw::SharedText text = gw::LoadTextFile(path);
    gw::ParseConfigText(text, tree, gw::kBannerLine);
    const std::string needle = end ? LastEntryName(tree) : kMissingText;
    const gw::SearchText search(needle);
    gw::FindTextIndex index(tree);
    (void)index.Find(nullptr, search, gw::SearchDirection::Forward);
    int found = -1;
    for (auto _ : state) {
        const auto match =
            byWalk ? gw::test::FindNode(tree, nullptr, search, gw::SearchDirection::Forward)
                   : index.Find(nullptr, search, gw::SearchDirection::Forward);
        found = match ? tree.AbsoluteIndex(match->node) : -1;
        benchmark::DoNotOptimize(found);
    }
    // Where the match is, as a share of the document: near 1 for the end, -1 for none.
    state.counters["found_at"] = found < 0 ? -1.0 : double(found) / tree.NodeCount();
    state.SetItemsProcessed(state.iterations() * lines);
}

// The first find after a change: building the index and one pass.
void BM_FindFirstAfterChange(benchmark::State& state, const std::string& path, long lines) {
    gw::ConfigTree tree;
    const gw::SharedText text = gw::LoadTextFile(path);
    gw::ParseConfigText(text, tree, gw::kBannerLine);
    const gw::SearchText search(kMissingText);
    for (auto _ : state) {
        gw::FindTextIndex index(tree);
        benchmark::DoNotOptimize(index.Find(nullptr, search, gw::SearchDirection::Forward));
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_FindEnd(benchmark::State& state, const std::string& path, long lines) {
    FindWalk(state, path, lines, true, false);
}
void BM_FindMissing(benchmark::State& state, const std::string& path, long lines) {
    FindWalk(state, path, lines, false, false);
}
void BM_FindEndByIndex(benchmark::State& state, const std::string& path, long lines) {
    FindWalk(state, path, lines, true, true);
}
void BM_FindMissingByIndex(benchmark::State& state, const std::string& path, long lines) {
    FindWalk(state, path, lines, false, true);
}

void MemmemPass(benchmark::State& state, const std::string& path, long lines, bool end) {
    const std::string bytes = ReadWhole(path);
    std::string needle = kMissingText;
    if (end) {
        gw::ConfigTree tree;
        gw::test::ParseConfigLines(gw::test::ReadConfigLines(gw::NormaliseLineBreaks(bytes)), tree,
                                   gw::kBannerLine);
        needle = LastEntryName(tree);
    }
    const void* found = nullptr;
    for (auto _ : state) {
        found = ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["found_at"] =
        found ? double(static_cast<const char*>(found) - bytes.data()) / bytes.size() : -1.0;
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_MemmemEnd(benchmark::State& state, const std::string& path, long lines) {
    MemmemPass(state, path, lines, true);
}
void BM_MemmemMissing(benchmark::State& state, const std::string& path, long lines) {
    MemmemPass(state, path, lines, false);
}

#ifdef BENCH_HAVE_INIH
int CountCall(void* user, const char*, const char*, const char*) {
    ++*static_cast<long*>(user);
    return 1;
}

void BM_Inih(benchmark::State& state, const std::string& path, long lines) {
    long calls = 0;
    int result = 0;
    for (auto _ : state) {
        calls = 0;
        result = ini_parse(path.c_str(), CountCall, &calls);
        benchmark::DoNotOptimize(calls);
    }
    // ini_parse returns 0, or the number of the first line it could not parse.
    state.counters["result"] = result;
    state.counters["calls"] = static_cast<double>(calls);
    state.SetItemsProcessed(state.iterations() * lines);
}
#endif

#ifdef BENCH_HAVE_QSETTINGS
void BM_QSettings(benchmark::State& state, const std::string& path, long lines) {
    long round = 0;
    qsizetype keys = 0;
    for (auto _ : state) {
        const std::string alias = path + ".qsettings-" + std::to_string(round++) + ".ini";
        if (::link(path.c_str(), alias.c_str()) != 0) {
            state.SkipWithError("cannot link the file under a new name");
            break;
        }
        std::optional<QSettings> settings;
        const auto start = Clock::now();
        settings.emplace(QString::fromStdString(alias), QSettings::IniFormat);
        const QStringList all = settings->allKeys();
        state.SetIterationTime(Seconds(start, Clock::now()));
        keys = all.size();
        settings.reset();
        ::unlink(alias.c_str());
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.SetItemsProcessed(state.iterations() * lines);
}
#endif

using Stage = void (*)(benchmark::State&, const std::string&, long);

void Register(const char* name, Stage stage, const std::string& path, long lines, bool manual) {
    auto* b = benchmark::RegisterBenchmark(
        (std::string(name) + "/lines:" + std::to_string(lines)).c_str(),
        [stage, path, lines](benchmark::State& state) { stage(state, path, lines); });
    if (manual)
        b->UseManualTime();
    else
        b->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef BENCH_HAVE_QSETTINGS
    // Qt sees the program's name only; the flags and files are ours.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [benchmark flags] FILE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string bytes = ReadWhole(path);
        const long lines =
            static_cast<long>(gw::test::SplitPreviewLines(gw::NormaliseLineBreaks(bytes)).size());
        Register("LoadTextFile", BM_LoadTextFile, path, lines, false);
        Register("ReadConfigLines", BM_ReadConfigLines, path, lines, false);
        Register("ParseConfigText", BM_ParseConfigText, path, lines, true);
        Register("FileToTree", BM_FileToTree, path, lines, true);
        Register("PreviewTextOf", BM_PreviewTextOf, path, lines, false);
        Register("FileCheck", BM_FileCheck, path, lines, true);
        Register("CheckedToggle", BM_CheckedToggle, path, lines, false);
        Register("SaveTextFile", BM_SaveTextFile, path, lines, false);
        Register("ReadBytes", BM_ReadBytes, path, lines, false);
        Register("MemchrLines", BM_MemchrLines, path, lines, false);
        Register("FindEnd", BM_FindEnd, path, lines, false);
        Register("FindMissing", BM_FindMissing, path, lines, false);
        Register("FindEndByIndex", BM_FindEndByIndex, path, lines, false);
        Register("FindFirstAfterChange", BM_FindFirstAfterChange, path, lines, false);
        Register("FindMissingByIndex", BM_FindMissingByIndex, path, lines, false);
        Register("MemmemEnd", BM_MemmemEnd, path, lines, false);
        Register("MemmemMissing", BM_MemmemMissing, path, lines, false);
#ifdef BENCH_HAVE_INIH
        Register("Inih", BM_Inih, path, lines, false);
#endif
#ifdef BENCH_HAVE_QSETTINGS
        Register("QSettings", BM_QSettings, path, lines, true);
#endif
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
