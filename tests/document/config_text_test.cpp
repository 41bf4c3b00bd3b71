#include "document/config_text.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/editor_error.h"
#include "document/preview_text.h"
#include "document/tree_journal.h"
#include "support/stage_readers.h"
#include "support/temp_folder.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using test::Outline;
using test::ParseConfigLines;
using test::ReadConfigLines;
using test::SplitPreviewLines;
using Lines = std::vector<std::string>;

const std::string kBanner(kBannerLine);

// Reads a file's bytes stage by stage: normalise, split with the line cut, parse the lines.
// Open reads in one pass instead; ReadingEdgeCases checks that both build the same tree.
ConfigTree& Read(ConfigTree& tree, std::string_view bytes) {
    const std::string text = NormaliseLineBreaks(bytes);
    ParseConfigLines(ReadConfigLines(text), tree, kBannerLine);
    return tree;
}

Lines OutlineOf(std::string_view bytes) {
    ConfigTree tree;
    return Outline(Read(tree, bytes));
}

struct NormaliseCase {
    const char* name;
    std::string raw;
    std::string normalised;
};

void PrintTo(const NormaliseCase& c, std::ostream* out) { *out << c.name; }

class Normalising : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalising, MakesEveryBreakCrLf) {
    EXPECT_EQ(NormaliseLineBreaks(GetParam().raw), GetParam().normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Normalising,
    ::testing::Values(NormaliseCase{"Mixed", "a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd"},
                      NormaliseCase{"LfCr", "a\n\rb", "a\r\n\r\nb"},
                      NormaliseCase{"TrailingLoneCr", "a\r", "a\r\n"},
                      NormaliseCase{"LeadByteTakesCr", "\x81\r\nx", "\x81\r\r\nx"},
                      NormaliseCase{"LeadByteTakesLf", "\xFE\nx", "\xFE\nx"},
                      NormaliseCase{"LeadByteAtEnd", "a\x81", "a\x81"},
                      NormaliseCase{"TwoByteCharThenBreak", "\xB1\xE0\n", "\xB1\xE0\r\n"},
                      NormaliseCase{"NulCutsTheRest", std::string("ab\0c\r\nd", 7), "ab"},
                      NormaliseCase{"NulAfterLeadByte", std::string("a\x81\0b", 4), "a\x81"},
                      NormaliseCase{"CrBeforeNul", std::string("a\r\0b", 4), "a\r\n"},
                      NormaliseCase{"FfIsNoLeadByte", "\xFF\n\x80\n", "\xFF\r\n\x80\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(NormalisingInPieces, GivesTheSameTextWhereverThePiecesEnd) {
    // Lead bytes, breaks and a NUL fall on every kind of piece boundary.
    const std::string raw("ab\x81\r\ncd\r\xFE\n\x81\x41x\ny\r\r\n\xB1\xE0\x81\0tail", 26);
    const std::string whole = NormaliseLineBreaks(raw);
    for (std::size_t size = 1; size <= 8; ++size) {
        std::string out;
        LineBreakNormaliser normaliser(out);
        for (std::size_t at = 0; at < raw.size(); at += size)
            normaliser.Feed(std::string_view(raw).substr(at, size));
        normaliser.Finish();
        EXPECT_EQ(out, whole) << "pieces of " << size;
    }
    EXPECT_EQ(whole, "ab\x81\r\r\ncd\r\n\xFE\n\x81\x41x\r\ny\r\n\r\n\xB1\xE0\x81");
}

// The direct read takes bytes as they are only when normalising would not change them; random
// bytes full of breaks and lead bytes, across the sixteen-byte steps of the check, and files read
// from disk, give what the normaliser gives.
TEST(NormalForm, IsTakenOnlyWhereNormalisingChangesNothing) {
    struct Case {
        std::string bytes;
        bool normal;
    };
    const std::vector<Case> cases{
        {"", true},
        {"a\r\nb\r\n", true},
        {"a\rb", false},
        {"a\nb", false},
        {"a\r", false},
        {std::string("a\0b", 3), false},
        {"\x81\r\nx", false},                   // the lead byte takes the CR
        {"\x81\x81\r\nx", true},                // a pair, then the break
        {"\xB1\xE0\r\n", true},                 // a character ending in a byte of the lead range
        {std::string(15, 'x') + "\r\n", true},  // the pair across two sixteen-byte steps
        {std::string(15, 'x') + "\x81\r\n", false},
        {std::string(31, 'x') + "\r", false},
    };
    for (const Case& c : cases) EXPECT_EQ(InNormalForm(c.bytes), c.normal) << c.bytes;

    std::mt19937 random(3);
    const std::string alphabet = std::string("ab\r\n\r\n\x81\xB1\xE0\xFF", 10);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        if (random() % 50 == 0) bytes += '\0';
        if (InNormalForm(bytes)) {
            EXPECT_EQ(NormaliseLineBreaks(bytes), bytes);
        }
    }
}

TEST(SplittingPreviewText, CountsLinesAsThePreviewDoes) {
    using Views = std::vector<std::string_view>;
    EXPECT_EQ(SplitPreviewLines(""), Views{});
    EXPECT_EQ(SplitPreviewLines("a\r\nb"), (Views{"a", "b"}));
    EXPECT_EQ(SplitPreviewLines("a\r\nb\r\n"), (Views{"a", "b"}));
    EXPECT_EQ(SplitPreviewLines("a\r\n\r\n"), (Views{"a", ""}));
    EXPECT_EQ(SplitPreviewLines("\r\n"), (Views{""}));
    const std::string longLine(5000, 'x');
    EXPECT_EQ(ReadConfigLines(longLine + "\r\ny").front().size(), 4096u);
    EXPECT_EQ(SplitPreviewLines(longLine).front().size(), 5000u);
}

TEST(ParsingConfigText, WorkedExampleLineForLine) {
    const std::string file = kBanner +
                             "\r\n[config]\r\nPickupRadius=12\r\n\r\n"
                             ";=============== Set Items ===============\r\n"
                             ";--------------- Aldur's Watchtower ---------------\r\n"
                             "[{Aldur's Deception}]\r\nCode=\"uul\"\r\n\r\n"
                             ";a comment\r\n"
                             ";=============== Elite Unique Items ===============\r\n"
                             "Log=1\r\n";
    ConfigTree tree;
    Read(tree, file);
    EXPECT_EQ(Outline(tree),
              (Lines{kBanner, "[config]", "  PickupRadius=12", "  ",
                     ";=============== Set Items ===============",
                     "  ;--------------- Aldur's Watchtower ---------------",
                     "    [{Aldur's Deception}]", "      Code=\"uul\"", "      ", "      Log=1",
                     "    ;a comment", ";=============== Elite Unique Items ==============="}));
}

struct ReadCase {
    const char* name;
    std::string bytes;
    Lines outline;  // behind the banner, which every tree starts with
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadingEdgeCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingEdgeCases, BuildTheExpectedTree) {
    Lines expected{kBanner};
    expected.insert(expected.end(), GetParam().outline.begin(), GetParam().outline.end());
    EXPECT_EQ(OutlineOf(GetParam().bytes), expected);
    // Parsing the text straight, without collecting its lines, builds the same tree.
    ConfigTree direct;
    ParseConfigText(NormaliseLineBreaks(GetParam().bytes), direct, kBannerLine);
    EXPECT_EQ(Outline(direct), expected);
    // So does the pass that also notes the display lines for the preview, and it notes them
    // where the preview's own pass finds them.
    const SharedText text(NormaliseLineBreaks(GetParam().bytes));
    ConfigTree marked;
    DisplayLineMarks lines;
    ParseConfigText(text, marked, kBannerLine, &lines);
    EXPECT_EQ(Outline(marked), expected);
    EXPECT_TRUE(lines == MarkDisplayLines(text.View()));
}

const std::string kGroup = ";=============== G ===============";
const std::string kGroup2 = ";=============== H ===============";
const std::string kSub = ";--------------- S ---------------";

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingEdgeCases,
    ::testing::Values(
        ReadCase{"EmptyFile", "", {}}, ReadCase{"OnlyCrLf", "\r\n", {""}},
        ReadCase{"MixedBreaksAndNoFinalBreak", "[a]\rx\ny\r\nz", {"[a]", "  x", "  y", "  z"}},
        ReadCase{"TwoFinalBreaksGiveAnEmptyLine", "[a]\r\nx\r\n\r\n", {"[a]", "  x", "  "}},
        ReadCase{"BannerCopiesAreDropped",
                 kBanner + "\r\n[a]\r\n" + kBanner + "\r\n" + kBanner,
                 {"[a]"}},
        ReadCase{
            "BannerLikeLineIsAGroup",
            ";=============== Tobrin's Grabwell.ini \xB1\xE0\xBC\xAD\xC6\xF7 ================",
            {";=============== Tobrin's Grabwell.ini \xB1\xE0\xBC\xAD\xC6\xF7 ================"}},
        ReadCase{"SixteenCharacterGroup", ";===============", {";==============="}},
        ReadCase{"FifteenCharactersIsAComment",
                 kGroup + "\r\n" + kSub + "\r\n;==============",
                 {kGroup, "  " + kSub, "    ;=============="}},
        ReadCase{"ShortMarkersBecomeRoots", ";--------------\r\n;x\r\n", {";--------------", ";x"}},
        ReadCase{"GbkTailHidesTheEquals",  // 0x81 '=' is one character: 14 signs remain
                 ";==============\x81===============",
                 {";==============\x81==============="}},
        ReadCase{"SubgroupWithoutGroupIsARoot", kSub + "\r\n[e]\r\np", {kSub, "  [e]", "    p"}},
        ReadCase{"EntriesBeforeAnySubgroupAreRoots",
                 "[a]\r\np\r\n" + kGroup + "\r\n[b]",
                 {"[a]", "  p", kGroup, "[b]"}},
        ReadCase{"EntryAfterNewGroupJoinsTheEarlierSubgroup",
                 kGroup + "\r\n" + kSub + "\r\n" + kGroup2 + "\r\n[e]\r\np\r\n",
                 {kGroup, "  " + kSub, "    [e]", "      p", kGroup2}},
        ReadCase{"PropertiesBeforeAnyEntryAreRoots", "Code=\"x\"\r\n\r\n", {"Code=\"x\"", ""}},
        ReadCase{"ByteOrderMarkStaysOnTheFirstLine",
                 "\xEF\xBB\xBF[config]\r\nx",
                 {"\xEF\xBB\xBF[config]", "x"}},
        ReadCase{"LongLineIsCut",
                 "[a]\r\n" + std::string(5000, 'v'),
                 {"[a]", "  " + std::string(4096, 'v')}},
        ReadCase{"NulEndsTheFile", std::string("[a]\r\nx\0[b]\r\ny", 12), {"[a]", "  x"}},
        ReadCase{"LeadByteKeepsItsCr", "[\x81\r\nx", {"[\x81\r", "  x"}},
        // Past the preview's first marks: one every 64 display lines.
        ReadCase{"ManyLines",
                 [] {
                     std::string bytes;
                     for (int i = 0; i < 130; ++i) bytes += (i % 2 ? "[e]\r\n" : "x\r\n");
                     return bytes;
                 }(),
                 [] {
                     Lines outline;
                     for (int i = 0; i < 130; ++i)
                         outline.push_back(i % 2 ? "[e]" : i ? "  x" : "x");
                     return outline;
                 }()}),
    [](const auto& info) { return info.param.name; });

TEST(WritingConfigText, DefaultDocumentSurvivesARoundTrip) {
    ConfigTree tree;
    AppendDefaultDocument(tree);
    tree.PrependChild(nullptr, kBannerLine);
    const std::string first = PreviewTextOf(tree);
    EXPECT_EQ(SplitPreviewLines(first).size(), 65u);
    EXPECT_EQ(SplitPreviewLines(first)[4], "");
    EXPECT_EQ(first.substr(first.size() - 2), "\r\n");

    ConfigTree reread;
    Read(reread, first);
    EXPECT_EQ(Outline(reread), Outline(tree));
    EXPECT_EQ(PreviewTextOf(reread), first);
}

TEST(WritingConfigText, EveryLineGetsCrLfAndTheEmptyTreeNothing) {
    ConfigTree tree;
    EXPECT_EQ(PreviewTextOf(tree), "");
    Node* a = tree.AppendChild(nullptr, "a");
    tree.AppendChild(a, "");
    tree.AppendChild(a, "b\r\nc");  // a description typed with a break stays as it is
    EXPECT_EQ(PreviewTextOf(tree), "a\r\n\r\nb\r\nc\r\n");
}

TEST(WritingConfigText, FlatteningNotesTheDisplayLinesWhereThePreviewFindsThem) {
    // Texts whose bytes could fool a count of one display line a node: a break of their own,
    // a CR or an LF alone at either end, empty ones, the longest line in the middle.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"a", "", "b"},
        {"b\r\nc", "d"},
        {"\r\n", "\r\n\r\n", ""},
        {"ends in CR\r", "\nstarts with LF", "mid\rCR", "mid\nLF"},
        {"\r", "\n", "\n\r", "x\r\r\n\ny"},
        {"short", std::string(300, 'w') + "\r\n" + std::string(500, 'v'), "s"},
    };
    for (const std::vector<std::string>& texts : cases) {
        ConfigTree tree;
        Node* group = nullptr;
        for (const std::string& text : texts)
            group = group ? tree.AppendChild(group, text) : tree.AppendChild(nullptr, text);
        DisplayLineMarks lines;
        const std::string written = PreviewTextOf(tree, lines);
        EXPECT_EQ(written, PreviewTextOf(tree));
        EXPECT_TRUE(lines == MarkDisplayLines(written)) << ::testing::PrintToString(texts);
    }
    // Many nodes, marks past the first kEvery lines, some of them read from a file (side by
    // side in its text) and some set one by one.
    ConfigTree tree;
    std::string file;
    for (int i = 0; i < 300; ++i) file += "line " + std::to_string(i) + "\r\n";
    Read(tree, file);
    tree.SetNodeText(tree.NodeAt(70), "changed\r\nin two");
    tree.AppendChild(nullptr, std::string(1000, 'x'));
    DisplayLineMarks lines;
    const std::string written = PreviewTextOf(tree, lines);
    EXPECT_EQ(written, PreviewTextOf(tree));
    EXPECT_TRUE(lines == MarkDisplayLines(written));
    EXPECT_EQ(lines.Lines(), MarkDisplayLines(written).Lines());
}

// A snapshot of the texts keeps them to the byte whatever the tree does afterwards (texts set
// again, nodes removed and their memory reused, the document cleared and its memory given
// back, another text read, the tree gone), read here on another thread while the tree changes.
// Taken right after reading (the runs reading found) and after edits (a walk over the nodes).
TEST(WritingConfigText, ASnapshotKeepsTheTextsOfItsMomentWhateverTheTreeDoesLater) {
    std::string file = kBanner + "\r\n";
    for (int i = 0; i < 3000; ++i) file += "line " + std::to_string(i) + "\r\n";
    for (const bool edited : {false, true}) {
        for (const std::string later : {"edits", "clear", "read again", "gone"}) {
            SCOPED_TRACE(later + (edited ? ", edited before" : ", as read"));
            auto tree = std::make_unique<ConfigTree>();
            ParseConfigText(SharedText(std::string(file)), *tree, kBannerLine);
            if (edited) {
                tree->SetNodeText(tree->NodeAt(70), "changed\r\nin two");
                tree->AppendChild(nullptr, std::string(100000, 'x'));
                tree->RemoveNode(tree->NodeAt(500));
            }
            const std::string expected = PreviewTextOf(*tree);
            const TextSnapshot snapshot = tree->Snapshot();
            std::string joined;
            std::thread reader([&] { joined = snapshot.Joined(); });
            if (later == "edits") {
                for (int i = 0; i < 1000; ++i) {
                    tree->SetNodeText(tree->NodeAt(i), "edited " + std::to_string(i));
                    tree->RemoveNode(tree->NodeAt(tree->NodeCount() - 1));
                    tree->AppendChild(nullptr, std::string(i, 'n'));
                }
            } else if (later == "gone") {
                tree.reset();
            } else {
                tree->ClearTree();
                if (later == "read again")
                    ParseConfigText(SharedText(std::string(file.size(), 'r')), *tree, kBannerLine);
                tree->ReleaseRetired();
            }
            reader.join();
            EXPECT_EQ(joined, expected);
            EXPECT_EQ(snapshot.Joined(), expected);
        }
    }
    EXPECT_EQ(ConfigTree().Snapshot().Joined(), "");
}

// One random command of a few tree operations, as the editing commands make them, recorded so
// that it can be undone and redone.
TreeChange RandomCommand(ConfigTree& tree, TreeJournal& journal, std::mt19937& random) {
    const auto pick = [&]() -> Node* {
        if (tree.NodeCount() == 0) return nullptr;
        return tree.NodeAt(static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
    };
    journal.Begin();
    for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
        Node* a = pick();
        const std::string text = "n" + std::to_string(random() % 1000);
        switch (random() % 6) {
            case 0: tree.AppendChild(a, text); break;
            case 1: tree.InsertChild(a ? tree.NodeParent(a) : nullptr, 0, text); break;
            case 2:
                if (tree.NodeCount() > 20) tree.RemoveNode(a);
                break;
            case 3:
                if (tree.NodeCount() > 20) tree.RemoveChildren(a);
                break;
            case 4: tree.MoveUnder(a, pick()); break;
            default: tree.SetNodeText(a, text); break;
        }
    }
    return journal.End();
}

// A snapshot taken in slices of a few nodes is exactly what flattening gives at the moment its
// last slice is taken, whatever happened before or between the slices: commands that insert,
// remove, move and set texts, their undo and redo (nodes put back whole), a subtree of another
// document put in, the document cleared and read anew (the runs reading found), a change of
// flags only. A change between slices starts the walk over; nothing else does.
TEST(WritingConfigText, ASnapshotInSlicesIsTheWholeTextOfTheMomentItEnds) {
    std::string file = kBanner + "\r\n";
    for (int i = 0; i < 150; ++i) file += "line " + std::to_string(i) + "\r\n";
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        ConfigTree tree;
        ParseConfigText(SharedText(std::string(file)), tree, kBannerLine);
        TreeJournal journal(tree);
        std::vector<TreeChange> done, undone;
        ConfigTree other;  // subtrees from another document
        ParseConfigText(SharedText(std::string(file)), other, kBannerLine);
        for (int step = 0; step < 60; ++step) {
            const std::size_t slice = 1 + random() % 7;
            TextSnapshotCursor cursor(tree);
            const int before = static_cast<int>(random() % 30);  // slices before the change
            for (int i = 0; i < before; ++i) cursor.Step(slice);
            const std::uint64_t version = tree.Version();
            const unsigned change = random() % 10;
            SCOPED_TRACE("step " + std::to_string(step) + ", change " + std::to_string(change));
            if (change < 4) {
                done.push_back(RandomCommand(tree, journal, random));
                undone.clear();
            } else if (change < 6 && !done.empty()) {
                done.back().Undo(tree);
                undone.push_back(std::move(done.back()));
                done.pop_back();
            } else if (change == 6 && !undone.empty()) {
                undone.back().Redo(tree);
                done.push_back(std::move(undone.back()));
                undone.pop_back();
            } else if (change == 7 && other.NodeCount() > 1) {
                tree.InsertNode(nullptr, tree.RootCount(), other.TakeNode(other.NodeAt(1)));
                done.clear();
                undone.clear();
            } else if (change == 8) {
                done.clear();
                undone.clear();
                tree.ClearTree();
                ParseConfigText(SharedText(file + "line " + std::to_string(step) + "\r\n"), tree,
                                kBannerLine);
                tree.ReleaseRetired();
            } else if (tree.NodeCount()) {
                tree.ExpandSubtree(tree.NodeAt(0));  // no change of a text
            }
            const bool changed = tree.Version() != version;
            // The rest in slices, or at once.
            if (random() % 2)
                while (!cursor.Step(slice)) {
                }
            const TextSnapshot snapshot = cursor.Take();
            ASSERT_EQ(snapshot.Joined(), PreviewTextOf(tree));
            EXPECT_EQ(cursor.Restarts(), changed && before > 0 ? 1 : 0);
        }
    }
}

TEST(ReplacingAPreviewLine, ChangesThatLineAlone) {
    struct Case {
        std::string text;
        std::size_t line;
        bool replaced;
        std::string after;
    };
    const std::vector<Case> cases{
        {"a\r\nb\r\nc\r\n", 1, true, "a\r\nNEW\r\nc\r\n"},
        {"a\r\nb", 1, true, "a\r\nNEW"},
        {"a\r\n\r\n", 1, true, "a\r\nNEW\r\n"},
        {"a\r\nb\r\n", 2, false, "a\r\nb\r\n"},
        {"", 0, false, ""},
        {"\xD4\xA4\xC0\xC0\xBD\xE1\xB9\xFB", 1, false, "\xD4\xA4\xC0\xC0\xBD\xE1\xB9\xFB"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplacePreviewLine(text, c.line, "NEW"), c.replaced) << c.text;
        EXPECT_EQ(text, c.after);
    }
}

class LoadingFiles : public ::testing::Test {
protected:
    std::string Scratch(const std::string& suffix) const { return folder / ("load" + suffix); }
    test::TempFolder folder;
    std::string path = Scratch(".ini");
    void Write(const std::string& bytes) {
        std::ofstream(test::TempFolder::FsPath(path), std::ios::binary) << bytes;
    }
};

TEST_F(LoadingFiles, ReadsAndNormalisesTheWholeFile) {
    std::string big(3 << 20, 'x');  // more than one read
    big += "\n\x81\ny";
    Write(big);
    EXPECT_EQ(LoadTextFile(path), std::string(3 << 20, 'x') + "\r\n\x81\ny");
}

TEST_F(LoadingFiles, ReadsAFileInNormalFormToTheByteAroundTheLargeBlocks) {
    // Sizes about where the file's buffer moves to large blocks and where it fills one or two
    // of them (the byte more read to see the end included).
    for (const std::size_t size :
         {(std::size_t{1} << 20) - 1, std::size_t{1} << 20, (std::size_t{2} << 20) - 1,
          std::size_t{2} << 20, (std::size_t{2} << 20) + 1, (std::size_t{5} << 20) + 7}) {
        std::string bytes;
        for (std::size_t i = 0; bytes.size() + 16 <= size; ++i)
            bytes += "line " + std::to_string(i % 100000) + "\r\n";
        bytes.append(size - bytes.size(), 'z');
        Write(bytes);
        const SharedText text = LoadTextFile(path);
        EXPECT_EQ(text.size(), size);
        EXPECT_TRUE(text == bytes) << size;
    }
}

TEST_F(LoadingFiles, GivesWhatTheNormaliserGivesWhateverTheBytes) {
    std::mt19937 random(9);
    const std::string alphabet = std::string("ab[;=\r\n\r\n\x81\xB1\xE0\0", 13);
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const std::size_t lines = random() % 30;
        for (std::size_t line = 0; line < lines; ++line) {
            for (std::size_t i = random() % 20; i > 0; --i)
                bytes += alphabet[random() % (round % 2 ? alphabet.size() : 5)];
            bytes += "\r\n";  // half of the files are in normal form
        }
        Write(bytes);
        EXPECT_EQ(LoadTextFile(path), NormaliseLineBreaks(bytes));
    }
}

#ifndef _WIN32
TEST_F(LoadingFiles, RefusesAnythingButARegularFileWithoutBlocking) {
    const std::string fifo = Scratch(".fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the FIFO: reading it would wait for ever, so it must be refused.
    for (const std::string& special : {fifo, std::string("/dev/zero")}) {
        try {
            LoadTextFile(special);
            FAIL() << special;
        } catch (const EditorError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot open file \"" + special + "\". No such device");
        }
    }
    // A link to a regular file is read like the file.
    Write("[a]\n");
    const std::string link = Scratch(".link");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(LoadTextFile(link), "[a]\r\n");
}
#else
TEST_F(LoadingFiles, RefusesADeviceAndReadsCrLfAsItIs) {
    // NUL reads as an empty file in most programs; here it is no file at all.
    try {
        LoadTextFile("NUL");
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"NUL\". No such device");
    }
    // Binary reading: the C runtime's text mode would make CR LF a lone LF and stop at ^Z.
    Write("[a]\r\n\x1A\r\n");
    EXPECT_EQ(LoadTextFile(path), "[a]\r\n\x1A\r\n");
}
#endif

TEST_F(LoadingFiles, RefusesTextBeyondTheCapacity) {
    Write("12345678\n");  // ten bytes once normalised
    EXPECT_EQ(LoadTextFile(path, 10), "12345678\r\n");
    try {
        LoadTextFile(path, 9);
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_EQ(std::string(e.what()), "Text exceeds memo capacity");
    }
    // A NUL ends the text, so what follows it does not count.
    Write(std::string("1234\0", 5) + std::string(100, 'x'));
    EXPECT_EQ(LoadTextFile(path, 9), "1234");
}

TEST_F(LoadingFiles, ReportsWhatCannotBeOpened) {
    const std::string missing = Scratch(".missing");
    try {
        LoadTextFile(missing);
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing + "\". No such file or directory");
    }
    try {
        LoadTextFile(::testing::TempDir());
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos);
    }
}

}  // namespace
}  // namespace gw
