// The document without any window: its file commands, its steps with their history and bound,
// and the clean state that tells whether it is modified.
#include "document/config_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/default_document.h"
#include "document/editor_error.h"
#include "support/temp_folder.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using test::Outline;

// Records what the document asks of its view.
struct RecordingView : DocumentView {
    std::vector<std::string> calls;
    void BeforeReplace() override { calls.push_back("before replace"); }
    void AfterReplace(bool fromHistory) override {
        calls.push_back(fromHistory ? "replaced by history" : "replaced");
    }
    void RestorePlace(const TreePlace& place) override {
        calls.push_back(place.selected ? "place " + std::string(place.selected->Text())
                                       : "no place");
    }
    void RestorePreviewLine(std::size_t line, const std::string& bytes) override {
        calls.push_back("line " + std::to_string(line) + " " + bytes);
    }
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        document.PutBannerFirst(kBannerLine);
        document.SetView(&view);
        std::ofstream(test::TempFolder::FsPath(path), std::ios::binary);
    }

    void Write(const std::string& bytes) {
        std::ofstream(test::TempFolder::FsPath(path), std::ios::binary) << bytes;
    }
    std::string Read() const {
        std::ifstream in(test::TempFolder::FsPath(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // One editing command: adds a root with text.
    Node* AddRoot(const std::string& text) {
        document.BeginStep({});
        Node* node = document.Tree().AppendChild(nullptr, text);
        document.EndStep({node, node});
        return node;
    }

    RecordingView view;
    ConfigDocument document;
    test::TempFolder folder;
    std::string path = folder / "document.ini";
};

TEST_F(DocumentTest, StartsAsTheDefaultDocumentUnmodifiedWithNoFile) {
    EXPECT_EQ(document.Tree().NodeCount(), 65);
    EXPECT_EQ(document.Tree().NodeAt(0)->Text(), kBannerLine);
    EXPECT_EQ(document.BannerLine(), kBannerLine);
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.CanUndo());
    EXPECT_TRUE(document.FilePath().empty());
}

TEST_F(DocumentTest, OpenReadsBehindTheBannerAndSaveWritesTheFlattenedTree) {
    Write("[config]\nPickupRadius=12\r;=============== G ===============\r\n");
    AddRoot(";before");
    const std::string text(document.Open(path).View());
    EXPECT_EQ(text, "[config]\r\nPickupRadius=12\r\n;=============== G ===============\r\n");
    EXPECT_EQ(Outline(document.Tree()),
              (std::vector<std::string>{std::string(kBannerLine), "[config]", "  PickupRadius=12",
                                        ";=============== G ==============="}));
    EXPECT_EQ(document.FilePath(), path);
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.CanUndo());  // a new document has nothing to undo
    EXPECT_EQ(view.calls, (std::vector<std::string>{"before replace", "replaced"}));

    AddRoot(";added");
    EXPECT_TRUE(document.IsModified());
    document.Save(path, document.Flatten());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(Read(), PreviewTextOf(document.Tree()));
}

TEST_F(DocumentTest, NewGivesTheStartUpDocumentBelongingToTheGivenFile) {
    const std::string startUp = document.Flatten();
    Write("[config]\r\nPickupRadius=12\r\n");
    document.Open(path);
    AddRoot(";added");
    view.calls.clear();
    document.New(path + ".new");
    EXPECT_EQ(document.Flatten(), startUp);
    EXPECT_EQ(document.FilePath(), path + ".new");
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"before replace", "replaced"}));
    document.New("");
    EXPECT_TRUE(document.FilePath().empty());
    EXPECT_EQ(document.Flatten(), startUp);
}

TEST_F(DocumentTest, AFileThatCannotBeReadChangesNothing) {
    AddRoot(";kept");
    const std::vector<std::string> before = Outline(document.Tree());
    EXPECT_THROW(document.Open(path + ".missing"), EditorError);
    EXPECT_EQ(Outline(document.Tree()), before);
    EXPECT_TRUE(document.CanUndo());
    EXPECT_TRUE(document.FilePath().empty());
}

TEST_F(DocumentTest, StepsNestAndAStepThatChangesNothingIsNone) {
    document.BeginStep({});
    document.Tree().AppendChild(nullptr, ";outer");
    document.BeginStep({});  // a command run by another joins it
    document.Tree().AppendChild(nullptr, ";inner");
    document.EndStep({});
    EXPECT_TRUE(document.InStep());
    document.EndStep({});
    EXPECT_EQ(document.StepCount(), 1);

    document.BeginStep({});
    document.EndStep({});
    EXPECT_EQ(document.StepCount(), 1);

    document.Undo();
    EXPECT_EQ(document.Tree().NodeCount(), 65);  // both nodes went with the one step
}

// A cancelled step (the paste's 取消) takes back what it changed, inner commands included, and
// leaves the history as it was: the step before it can still be undone, nothing can be redone,
// and the next step is recorded as ever.
TEST_F(DocumentTest, ACancelledStepLeavesTheTreeAndTheHistoryAsTheyWere) {
    document.BeginStep({});
    document.Tree().AppendChild(nullptr, ";kept");
    document.EndStep({});
    const std::vector<std::string> before = Outline(document.Tree());
    const bool modified = document.IsModified();

    document.BeginStep({});
    Node* pasted = document.Tree().AppendChild(nullptr, ";pasted");
    document.Tree().AppendChild(pasted, "Pickup=1");
    document.BeginStep({});
    document.Tree().AppendChild(nullptr, ";inner");
    document.CancelStep();
    document.EndStep({});
    document.EndStep({});
    EXPECT_EQ(Outline(document.Tree()), before);
    EXPECT_EQ(document.StepCount(), 1);
    EXPECT_FALSE(document.CanRedo());
    EXPECT_EQ(document.IsModified(), modified);

    document.BeginStep({});
    document.Tree().AppendChild(nullptr, ";next");
    document.EndStep({});
    EXPECT_EQ(document.StepCount(), 2);
    document.Undo();
    EXPECT_EQ(Outline(document.Tree()), before);
}

TEST_F(DocumentTest, UndoAndRedoRestoreTreePlacesAndPreviewLines) {
    Node* flag = document.Tree().AppendChild(nullptr, "Pickup=1");
    document.ClearHistory();
    document.BeginStep({flag, flag});
    document.Tree().SetNodeText(flag, "Pickup=0");
    document.RecordPreviewLine({65, "Pickup=1", "Pickup=0"});
    document.EndStep({flag, flag});
    Node* added = AddRoot(";added");
    view.calls.clear();

    document.Undo();
    document.Undo();
    EXPECT_EQ(flag->Text(), "Pickup=1");
    document.Redo();
    EXPECT_EQ(flag->Text(), "Pickup=0");
    document.Redo();
    EXPECT_EQ(document.Tree().NodeAt(66), added);  // the very same node
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"no place", "line 65 Pickup=1", "place Pickup=1",
                                        "line 65 Pickup=0", "place Pickup=0", "place ;added"}));
}

TEST_F(DocumentTest, UndoingBackToTheSavedStateIsUnmodifiedAndANewStepDropsIt) {
    AddRoot(";one");
    document.Save(path, document.Flatten());
    AddRoot(";two");
    EXPECT_TRUE(document.IsModified());
    document.Undo();
    EXPECT_FALSE(document.IsModified());
    document.Undo();
    EXPECT_TRUE(document.IsModified());
    AddRoot(";other");  // the saved state can no longer be reached
    EXPECT_FALSE(document.CanRedo());
    document.Undo();
    document.Redo();
    EXPECT_TRUE(document.IsModified());
    while (document.CanUndo()) document.Undo();
    EXPECT_TRUE(document.IsModified());
}

// A step joins the last one only while the history stands where it was when the mark was
// taken: a cut and the paste right behind it undo as one move.
TEST_F(DocumentTest, AStepJoinsTheLastOneOnlyRightBehindIt) {
    struct Case {
        const char* between;
        bool joins;
    };
    const Case cases[] = {
        {"nothing", true},
        {"a step", false},
        {"undo and redo", false},
        {"a save", false},
        {"a step that changes nothing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        document.ClearHistory();
        const std::string start = document.Flatten();
        AddRoot(";cut");
        const std::uint64_t mark = document.HistoryMark();
        const std::string between = c.between;
        if (between == "a step") AddRoot(";other");
        if (between == "undo and redo") document.Undo(), document.Redo();
        if (between == "a save") document.Save(path, document.Flatten());
        if (between == "a step that changes nothing") document.BeginStep({}), document.EndStep({});
        const int steps = document.StepCount();

        document.BeginStep({});
        document.JoinLastStep(mark);
        document.Tree().AppendChild(nullptr, ";paste");
        document.EndStep({});

        EXPECT_EQ(document.StepCount(), c.joins ? steps : steps + 1);
        if (c.joins) {
            document.Undo();
            EXPECT_EQ(document.Flatten(), start);  // both taken back by one undo
            document.Redo();
            EXPECT_EQ(document.Tree().RootAt(document.Tree().RootCount() - 1)->Text(),
                      std::string(";paste"));
        }
        while (document.CanUndo()) document.Undo();
        EXPECT_EQ(document.Flatten(), start);
    }
}

TEST_F(DocumentTest, AppliedTextIsOneStepThatGivesTheOldDocumentBack) {
    const std::vector<std::string> before = Outline(document.Tree());
    Node* group = document.Tree().NodeAt(8);
    view.calls.clear();
    document.ApplyText(SharedText(";=============== Only ===============\r\n"), {group, group});
    EXPECT_EQ(Outline(document.Tree()),
              (std::vector<std::string>{std::string(kBannerLine),
                                        ";=============== Only ==============="}));
    EXPECT_TRUE(document.IsModified());
    document.Undo();
    EXPECT_EQ(Outline(document.Tree()), before);
    EXPECT_EQ(document.Tree().NodeAt(8), group);
    EXPECT_FALSE(document.IsModified());
    document.Redo();
    EXPECT_EQ(document.Tree().NodeCount(), 2);
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "before replace", "replaced", "before replace", "replaced by history",
                              "place " + std::string(group->Text()), "before replace",
                              "replaced by history", "no place"}));
}

TEST_F(DocumentTest, StepsHoldingOldDocumentsAreBoundedWithTheStepsBeforeThem) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += ";line " + std::to_string(i) + "\r\n";
    AddRoot(";first");
    document.Save(path, document.Flatten());
    for (int i = 0; i < 10; ++i) {
        document.ApplyText(SharedText(text + ";" + std::to_string(i) + "\r\n"), {});
        ASSERT_LE(document.HeldDocumentNodes(), ConfigDocument::kDocumentsKept * std::size_t{4096});
    }
    EXPECT_LT(document.StepCount(), 10);
    EXPECT_EQ(document.StepIndex(), document.StepCount());
    // The saved state went with the dropped steps: no undo reaches it again.
    while (document.CanUndo()) {
        document.Undo();
        EXPECT_TRUE(document.IsModified());
    }
    EXPECT_EQ(document.Tree().NodeAt(document.Tree().NodeCount() - 1)->Text(),
              ";" + std::to_string(9 - document.StepCount()));
}

// After Save the document knows what it wrote: the file written again with the same bytes
// under a new time is no outside change; other bytes of the same size are one. The stamp
// takes the hash of the written text only when a check needs it.
TEST_F(DocumentTest, AfterSaveTheSameBytesAreNoOutsideChangeAndOthersAre) {
    AddRoot(";saved");
    const std::string saved = document.Flatten();
    document.Save(path, saved);
    EXPECT_EQ(document.CheckFile(), DiskState::Same);
    struct Case {
        const char* what;
        std::string bytes;
        DiskState state;
    };
    std::string other = saved;
    other[other.size() - 3] = 'X';  // the same size, one byte differs
    const Case cases[] = {
        {"the same bytes written again", saved, DiskState::Same},
        {"one byte changed", other, DiskState::Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.Save(path, saved);
        Write(c.bytes);
        // A time of its own, whatever the clock's steps: the check must look at the bytes.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type(std::chrono::seconds(12345)));
        EXPECT_EQ(document.CheckFile(), c.state);
    }
}

}  // namespace
}  // namespace gw
