#include "document/preview_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace gw {
namespace {

// The display lines of `text`: the pieces between CR LF breaks.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != text.npos; at = text.find("\r\n", start)) {
        out.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    out.push_back(text.substr(start));
    return out;
}

// The same edit done on the joined bytes, as the reference.
std::string Spliced(const std::string& text, std::size_t first, std::size_t last,
                    const std::string& bytes) {
    std::vector<std::string> pieces = Pieces(text);
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                 pieces.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(first), bytes);
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? "\r\n" : "") + pieces[i];
    return out;
}

std::string Lines(const PreviewText& text) {
    std::string out;
    for (std::size_t i = 0; i < text.DisplayLineCount(); ++i) {
        if (i) out += "\r\n";
        out += text.DisplayLine(i);
    }
    return out;
}

struct Edit {
    std::size_t first;
    std::size_t last;
    std::string bytes;
    std::size_t caretByte;
    PreviewText::EditKind kind = PreviewText::EditKind::Other;
};

struct HistoryCase {
    const char* name;
    std::string text;
    std::vector<Edit> edits;
    std::string expected;
};

constexpr auto kTyping = PreviewText::EditKind::Typing;

const HistoryCase kHistoryCases[] = {
    {"typing into the empty text",
     "",
     {{0, 0, "a", 1, kTyping}, {0, 0, "ab", 2, kTyping}, {0, 0, "abc", 3, kTyping}},
     "abc"},
    {"a break added", "ab", {{0, 0, "a\r\nb", 3}}, "a\r\nb"},
    {"breaks removed", "a\r\nb\r\nc", {{0, 2, "ac", 1}}, "ac"},
    {"everything deleted", "a\r\n\xFF\r\nc\r\n", {{0, 3, "", 0}}, ""},
    {"lone CR and LF bytes",
     "x\ry\nz\r\nq",
     {{0, 0, "x\r\ny\nz", 3}, {2, 2, "\n\rq\r", 0}},
     "x\r\ny\nz\r\n\n\rq\r"},
    {"CR and LF joined into a break", "a\rb", {{0, 0, "a\r\nb", 2}}, "a\r\nb"},
    {"a CR ending a line before an LF", "a\r\n\nb", {{0, 0, "a\r", 2}}, "a\r\r\n\nb"},
    {"stray and invalid GBK bytes",
     "\xFF\x81\x30\r\n\x81",
     {{1, 1, "\x81\xFF\xFE", 3}, {0, 1, "\x81\x30\x81", 1}},
     "\x81\x30\x81"},
    {"lines behind a final break",
     "a\r\n",
     {{1, 1, "b\r\n\r\n", 5}, {0, 0, "", 0}},
     "\r\nb\r\n\r\n"},
    {"edits far apart",
     "0\r\n1\r\n2\r\n3\r\n4\r\n5",
     {{5, 5, "5x", 2}, {0, 0, "\r\n0", 0}, {3, 4, "23", 1}, {1, 1, "0\xFF", 2}},
     "\r\n0\xFF\r\n1\r\n23\r\n4\r\n5x"},
    {"one line edited many times",
     "abc\r\ndef",
     {{1, 1, "dXef", 2, kTyping}, {1, 1, "dXYef", 3, kTyping}, {1, 1, "def", 1}, {0, 1, "", 0}},
     ""},
};

TEST(PreviewText, UndoAllAndRedoAllGiveBackTheBytes) {
    for (const HistoryCase& c : kHistoryCases) {
        SCOPED_TRACE(c.name);
        PreviewText text;
        text.SetText(c.text);
        std::string reference = c.text;
        TextPlace caret;
        TextPlace firstCaret{42, 7};
        for (const Edit& edit : c.edits) {
            reference = Spliced(reference, edit.first, edit.last, edit.bytes);
            caret = text.Splice(edit.first, edit.last, edit.bytes, firstCaret, edit.caretByte,
                                edit.kind);
            firstCaret = caret;
            ASSERT_EQ(text.Text(), reference);
        }
        EXPECT_EQ(reference, c.expected);
        EXPECT_EQ(text.DisplayLineCount(), Pieces(c.expected).size());

        std::optional<TextPlace> back;
        while (text.CanUndo()) back = text.Undo();
        EXPECT_EQ(text.Text(), c.text);
        EXPECT_EQ(Lines(text), c.text);
        EXPECT_EQ(text.DisplayLineCount(), Pieces(c.text).size());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, (TextPlace{42, 7}));  // where the caret stood before the first edit
        EXPECT_FALSE(text.Changed());
        EXPECT_FALSE(text.Undo());

        std::optional<TextPlace> forward;
        while (text.CanRedo()) forward = text.Redo();
        EXPECT_EQ(text.Text(), c.expected);
        EXPECT_EQ(Lines(text), c.expected);
        ASSERT_TRUE(forward);
        EXPECT_EQ(*forward, caret);
        EXPECT_EQ(text.Changed(), c.expected != c.text);
        EXPECT_FALSE(text.Redo());
    }
}

// A snapshot joins to the text of its moment, whatever the text does afterwards: each case's
// edits, their undo and redo, a line replaced in a text never edited (its lines found from
// the marks), then another text set over all of it.
TEST(PreviewText, ASnapshotJoinsToTheTextOfItsMoment) {
    std::vector<std::pair<PreviewTextSnapshot, std::string>> taken;
    PreviewText text;
    const auto take = [&] { taken.emplace_back(text.Snapshot(), text.Text()); };
    for (const HistoryCase& c : kHistoryCases) {
        text.SetText(c.text);
        take();
        TextPlace caret;
        for (const Edit& edit : c.edits) {
            caret =
                text.Splice(edit.first, edit.last, edit.bytes, caret, edit.caretByte, edit.kind);
            take();
        }
        while (text.Undo()) take();
        while (text.Redo()) take();
    }
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "line " + std::to_string(i) + "\r\n";
    text.SetText(many);
    ASSERT_TRUE(text.ReplaceLine(700, "replaced\r\nin two"));
    take();
    text.Splice(3, 5, "three lines\r\nas two", {}, 0);
    take();
    text.SetText(std::string(many.size(), 'o'));
    for (const auto& [snapshot, expected] : taken) EXPECT_EQ(snapshot.Joined(), expected);
}

// A snapshot taken in slices of a few lines is exactly the text at the moment its last slice is
// taken, whatever happened before or between the slices: the history cases' text set, their
// edits, undo and redo, a line replaced in a text never edited (lines found from the marks) and
// one in an edited text, a splice among lines of the text and copied ones. A change between
// slices starts the pass over; nothing else does.
TEST(PreviewText, ASnapshotInSlicesIsTheTextOfTheMomentItEnds) {
    std::mt19937 random(3);
    PreviewText text;
    const auto around = [&](auto change) {
        const std::size_t slice = 1 + random() % 3;
        PreviewTextSnapshotCursor cursor(text);
        const int before = static_cast<int>(random() % 5);
        for (int i = 0; i < before; ++i) cursor.Step(slice);
        const std::uint64_t version = text.Version();
        change();
        const bool changed = text.Version() != version;
        if (random() % 2)
            while (!cursor.Step(slice)) {
            }
        EXPECT_EQ(cursor.Take().Joined(), text.Text());
        EXPECT_EQ(cursor.Restarts(), changed && before > 0 ? 1 : 0);
    };
    for (const HistoryCase& c : kHistoryCases) {
        around([&] { text.SetText(c.text); });
        TextPlace caret;
        for (const Edit& edit : c.edits)
            around([&] {
                caret = text.Splice(edit.first, edit.last, edit.bytes, caret, edit.caretByte,
                                    edit.kind);
            });
        while (text.CanUndo()) around([&] { text.Undo(); });
        around([&] { text.Undo(); });  // nothing to undo: no change
        while (text.CanRedo()) around([&] { text.Redo(); });
    }
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\r\n";
    around([&] { text.SetText(many); });
    around([&] { text.ReplaceLine(2, "replaced"); });
    around([&] { text.ReplaceLine(1, "replaced\r\nin two"); });
    around([&] { text.Splice(0, 0, "first", {}, 0); });
    around([&] { text.Splice(3, 5, "three lines\r\nas two", {}, 0); });
    around([&] { text.ReplaceLine(4, "again"); });
    around([&] { text.ReplaceLine(1000, "no such line"); });
}

TEST(PreviewText, CaretAfterAnEdit) {
    PreviewText text;
    text.SetText("ab\r\ncd");
    EXPECT_EQ(text.Splice(1, 1, "c\r\nxy\r\nd", {1, 1}, 5, kTyping), (TextPlace{2, 2}));
    // At the end of a piece, and between the CR and the LF of a new break.
    EXPECT_EQ(text.Splice(0, 0, "ab\r\nq", {0, 2}, 2), (TextPlace{0, 2}));
    EXPECT_EQ(text.Splice(0, 0, "ab\r\nq", {0, 2}, 3), (TextPlace{1, 0}));
    EXPECT_EQ(text.Splice(0, 0, "ab\r\nq", {0, 2}, 5), (TextPlace{1, 1}));
}

// Characters typed one after another on one line are one step; anything else starts a new one.
TEST(PreviewText, TypingMergesIntoOneStep) {
    PreviewText text;
    text.SetText("ab\r\ncd");
    TextPlace caret{0, 1};
    caret = text.Splice(0, 0, "axb", caret, 2, kTyping);
    caret = text.Splice(0, 0, "axyb", caret, 3, kTyping);
    caret = text.Splice(0, 0, "axyzb", caret, 4, kTyping);
    EXPECT_EQ(text.Undo(), (TextPlace{0, 1}));
    EXPECT_EQ(text.Text(), "ab\r\ncd");
    EXPECT_FALSE(text.CanUndo());
    EXPECT_EQ(text.Redo(), (TextPlace{0, 4}));
    EXPECT_EQ(text.Text(), "axyzb\r\ncd");

    // After an undo, typing does not join the step before it.
    text.Undo();
    caret = text.Splice(0, 0, "aqb", {0, 1}, 2, kTyping);
    caret = text.Splice(0, 0, "aqrb", caret, 3, kTyping);
    // Typing elsewhere, or an edit of another kind, is a step of its own.
    caret = text.Splice(1, 1, "cdz", {1, 2}, 3, kTyping);
    caret = text.Splice(1, 1, "cdzw", caret, 4, kTyping);
    text.Splice(1, 1, "cdzw\r\n", caret, 6);
    text.Splice(0, 0, "aqrbs", {0, 4}, 5, kTyping);
    text.Splice(0, 0, "aqrbst", {0, 7}, 6, kTyping);  // the caret had moved away
    const char* const expected[] = {"aqrbs\r\ncdzw\r\n", "aqrb\r\ncdzw\r\n", "aqrb\r\ncdzw",
                                    "aqrb\r\ncd", "ab\r\ncd"};
    for (const char* bytes : expected) {
        ASSERT_TRUE(text.Undo());
        EXPECT_EQ(text.Text(), bytes);
    }
    EXPECT_FALSE(text.CanUndo());
}

TEST(PreviewText, NewEditDropsWhatCouldBeRedone) {
    PreviewText text;
    text.SetText("a\r\nb");
    text.Splice(0, 0, "a1", {0, 1}, 2);
    text.Splice(1, 1, "b1", {1, 1}, 2);
    text.Undo();
    EXPECT_TRUE(text.CanRedo());
    text.Splice(0, 1, "z", {0, 0}, 1);
    EXPECT_FALSE(text.CanRedo());
    EXPECT_FALSE(text.Redo());
    EXPECT_EQ(text.Text(), "z");
    text.Undo();
    EXPECT_EQ(text.Text(), "a1\r\nb");
    text.Undo();
    EXPECT_EQ(text.Text(), "a\r\nb");
    EXPECT_FALSE(text.CanUndo());

    // A new text starts without history.
    text.Splice(0, 0, "q", {0, 0}, 1);
    text.Undo();
    text.SetText("new");
    EXPECT_FALSE(text.CanUndo());
    EXPECT_FALSE(text.CanRedo());
    EXPECT_FALSE(text.Changed());
}

// The flag toggle replaces a line outside the history: the history is gone, and Changed()
// compares with the text as the toggle left it, as long as the text was unchanged before.
TEST(PreviewText, ReplaceLineAndTheHistory) {
    PreviewText text;
    text.SetText("Log=1\r\nPickup=0\r\n");
    ASSERT_TRUE(text.ReplaceLine(1, "Pickup=1"));
    EXPECT_FALSE(text.Changed());
    EXPECT_EQ(text.Text(), "Log=1\r\nPickup=1\r\n");

    // Typed and deleted again: unchanged, so a toggle keeps the text unchanged.
    text.Splice(0, 0, "Log=1x", {0, 5}, 6, kTyping);
    text.Splice(0, 0, "Log=1", {0, 6}, 5);
    ASSERT_TRUE(text.CanUndo());
    ASSERT_TRUE(text.ReplaceLine(0, "Log=0"));
    EXPECT_FALSE(text.CanUndo());
    EXPECT_FALSE(text.Changed());
    EXPECT_EQ(text.Text(), "Log=0\r\nPickup=1\r\n");

    // A toggle over the user's edit keeps both, and no undo can undo around it.
    text.Splice(1, 1, "Pickup=1;", {1, 8}, 9, kTyping);
    text.Undo();
    ASSERT_TRUE(text.CanRedo());
    text.Redo();
    ASSERT_TRUE(text.ReplaceLine(0, "Log=1"));
    EXPECT_FALSE(text.CanUndo());
    EXPECT_FALSE(text.CanRedo());
    EXPECT_FALSE(text.Undo());
    EXPECT_EQ(text.Text(), "Log=1\r\nPickup=1;\r\n");
    EXPECT_TRUE(text.Changed());
    // The text it was compared with is gone: changed, even once the edit is typed away again.
    text.Splice(1, 1, "Pickup=1", {1, 9}, 8);
    EXPECT_TRUE(text.Changed());
    text.SetText("a");
    EXPECT_FALSE(text.Changed());

    // A replacement holding CR LF adds lines; a line that does not exist is left alone.
    ASSERT_TRUE(text.ReplaceLine(0, "x\r\ny"));
    EXPECT_EQ(text.DisplayLineCount(), 2u);
    EXPECT_FALSE(text.ReplaceLine(2, "z"));
    EXPECT_EQ(text.Text(), "x\r\ny");
    EXPECT_FALSE(text.Changed());
}

TEST(PreviewText, ChangedComparesTheBytes) {
    PreviewText text;
    text.SetText("ab\r\n\xFF\x81\r\ncd");
    EXPECT_FALSE(text.Changed());
    text.Splice(0, 0, "abx", {0, 2}, 3, kTyping);
    EXPECT_TRUE(text.Changed());
    text.Splice(0, 0, "ab", {0, 3}, 2);  // Backspace
    EXPECT_FALSE(text.Changed());
    // A line break typed and taken away again.
    text.Splice(1, 1, "\xFF\r\n\x81", {1, 1}, 3);
    EXPECT_TRUE(text.Changed());
    text.Splice(1, 2, "\xFF\x81", {2, 0}, 1);
    EXPECT_FALSE(text.Changed());
    // Lines joined and split again elsewhere: the same bytes.
    text.Splice(0, 2, "ab\r\n\xFF\x81\r\ncd", {0, 0}, 0);
    EXPECT_FALSE(text.Changed());
    text.Splice(2, 2, "cD", {2, 1}, 2);
    EXPECT_TRUE(text.Changed());
    text.Undo();
    EXPECT_FALSE(text.Changed());
    text.Redo();
    EXPECT_TRUE(text.Changed());
    // A line replaced by two: the text compared with has both, so an edit that puts back the
    // same bytes is no change, and one that joins two lines is.
    text.SetText("ab\r\ncd");
    ASSERT_TRUE(text.ReplaceLine(0, "a\r\nb"));
    text.Splice(1, 1, "b", {1, 1}, 1);
    EXPECT_FALSE(text.Changed());
    text.Splice(1, 2, "bcd", {1, 1}, 1);
    EXPECT_TRUE(text.Changed());
    // Only the empty text is set; a line added and removed is no change.
    text.SetText("");
    text.Splice(0, 0, "\r\n", {0, 0}, 2);
    EXPECT_TRUE(text.Changed());
    text.Splice(0, 1, "", {1, 0}, 0);
    EXPECT_FALSE(text.Changed());
    EXPECT_EQ(text.LineCount(), 0u);
}

TEST(PreviewText, LineCountsAsTheFile) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},          {"\r\n", 1},    {"a", 1},      {"a\r\nb", 2}, {"a\r\nb\r\n", 2},
        {"a\r\n\r\n", 2}, {"a\rb\nc", 1}, {"\r\r\n", 1}, {"\r\n\n", 2},
    };
    for (const auto& [bytes, lines] : cases) {
        PreviewText text;
        text.SetText(bytes);
        EXPECT_EQ(text.LineCount(), lines) << bytes;
        EXPECT_EQ(text.Text(), bytes);
        EXPECT_EQ(Lines(text), bytes);
    }
}

// A few hundred random edits over lines with every kind of awkward byte, each checked against
// the same edit done on the joined bytes; then every step undone and redone in turn.
// A long text is read by its marks until the first edit: lines asked for in any order, lines
// replaced before and after listing, give the bytes the reference gives.
TEST(PreviewText, LongTextByMarksThenListed) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\n\r\n");
    PreviewText preview;
    preview.SetText(text);
    std::vector<std::string> pieces = Pieces(text);
    ASSERT_EQ(preview.DisplayLineCount(), pieces.size());
    std::mt19937 random(4);
    for (int k = 0; k < 200; ++k) {
        const std::size_t i = random() % pieces.size();
        EXPECT_EQ(preview.DisplayLine(i), pieces[i]) << i;
    }
    for (std::size_t i : {5u, 64u, 65u, 299u, 64u}) {
        ASSERT_TRUE(preview.ReplaceLine(i, "new " + std::to_string(i)));
        pieces[i] = "new " + std::to_string(i);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) ASSERT_EQ(preview.DisplayLine(i), pieces[i]);
    // The first edit lists the lines of its chunk; the replaced ones stay.
    preview.Splice(70, 70, "typed", {70, 0}, 5);
    pieces[70] = "typed";
    for (std::size_t i = 0; i < pieces.size(); ++i) ASSERT_EQ(preview.DisplayLine(i), pieces[i]);
    ASSERT_TRUE(preview.Undo());
    EXPECT_EQ(preview.DisplayLine(70), Pieces(text)[70]);
    EXPECT_EQ(preview.DisplayLine(65), "new 65");
}

TEST(PreviewText, RandomEditsUndoAndRedo) {
    std::mt19937 random(20240611);
    const auto randomBytes = [&](std::size_t maxLength) {
        std::string out(random() % (maxLength + 1), ' ');
        for (char& c : out) c = "ab\r\n\xFF\x81\x30 "[random() % 8];
        return out;
    };
    std::string reference;
    for (int i = 0; i < 40; ++i) reference += randomBytes(12) + "\r\n";
    PreviewText text;
    text.SetText(reference);
    std::vector<std::string> states{reference};
    for (int round = 0; round < 400; ++round) {
        const std::size_t lines = text.DisplayLineCount();
        const std::size_t first = random() % lines;
        const std::size_t last = first + random() % std::min<std::size_t>(lines - first, 4);
        const std::string bytes = randomBytes(random() % 3 ? 6 : 30);
        text.Splice(first, last, bytes, {first, 0}, random() % (bytes.size() + 1));
        reference = Spliced(reference, first, last, bytes);
        ASSERT_EQ(text.Text(), reference) << round;
        ASSERT_EQ(text.DisplayLineCount(), Pieces(reference).size());
        EXPECT_EQ(text.Changed(), reference != states.front());
        states.push_back(reference);
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(text.Undo());
        ASSERT_EQ(text.Text(), states[i - 1]) << i;
        EXPECT_EQ(text.Changed(), states[i - 1] != states.front());
    }
    EXPECT_FALSE(text.CanUndo());
    EXPECT_EQ(Lines(text), states.front());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(text.Redo());
        ASSERT_EQ(Lines(text), states[i]) << i;
    }
    EXPECT_FALSE(text.CanRedo());
}

// The lines held in chunks: a random walk of edits (a few lines, or hundreds across chunks),
// undos, redos, ReplaceLine and snapshots over a text of many chunks, against the text as a
// plain list of lines. After every step each line, the count, the whole text and Changed()
// must be those of the list; every snapshot must still join to the text of its moment at the
// end, and a snapshot taken in slices around a change to the text at its end.
TEST(PreviewText, ChunkedLinesFollowAPlainListOfLines) {
    struct Walk {
        std::size_t chunkLines;
        std::size_t lines;
        int steps;
    };
    for (const Walk walk : {Walk{64, 1500, 1500}, Walk{PreviewText::kChunkLines, 10000, 150}}) {
        SCOPED_TRACE(walk.chunkLines);
        std::mt19937 random(static_cast<unsigned>(walk.chunkLines));
        const auto randomLine = [&] {
            std::string out(random() % 9, ' ');
            for (char& c : out) c = "ab\r\n\xFF\x81 "[random() % 7];
            if (out.find("\r\n") != out.npos) out = "x";  // a break would make two lines
            return out;
        };
        using Model = std::vector<std::string>;
        const auto join = [](const Model& lines) {
            std::string out;
            for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
            return out;
        };
        Model model;
        for (std::size_t i = 0; i < walk.lines; ++i) model.push_back(randomLine());
        PreviewText text(walk.chunkLines);
        text.SetText(join(model));

        Model base = model;  // what Changed() compares with
        bool baseLost = false;
        std::vector<Model> undo, redo;
        std::vector<std::pair<PreviewTextSnapshot, std::string>> snapshots;
        std::optional<PreviewTextSnapshotCursor> cursor;
        for (int step = 0; step < walk.steps; ++step) {
            SCOPED_TRACE(step);
            if (cursor && random() % 2) cursor->Step(1 + random() % 200);
            const unsigned what = random() % 20;
            if (what < 10) {
                // An edit: a few lines, or now and then hundreds, by a few lines or many.
                const std::size_t first = random() % model.size();
                const std::size_t most = random() % 8 ? 4 : 3 * walk.chunkLines;
                const std::size_t last =
                    first + random() % std::min<std::size_t>(model.size() - first, most);
                Model fresh(random() % 8 ? 1 + random() % 3 : random() % (4 * walk.chunkLines));
                if (fresh.empty()) fresh.emplace_back();
                for (std::string& line : fresh) line = randomLine();
                const std::string bytes = join(fresh);
                text.Splice(first, last, bytes, {first, 0}, random() % (bytes.size() + 1));
                undo.push_back(model);
                redo.clear();
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(first),
                            model.begin() + static_cast<std::ptrdiff_t>(last) + 1);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(),
                             fresh.end());
            } else if (what < 14) {
                ASSERT_EQ(text.Undo().has_value(), !undo.empty());
                if (!undo.empty()) {
                    redo.push_back(model);
                    model = undo.back();
                    undo.pop_back();
                }
            } else if (what < 17) {
                ASSERT_EQ(text.Redo().has_value(), !redo.empty());
                if (!redo.empty()) {
                    undo.push_back(model);
                    model = redo.back();
                    redo.pop_back();
                }
            } else if (what < 18) {
                // A line replaced, now and then by several.
                const std::size_t i = random() % (model.size() + 1);
                Model fresh(random() % 4 ? 1 : 2 + random() % 3);
                for (std::string& line : fresh) line = randomLine();
                const bool isLine = i < text.LineCount();
                ASSERT_EQ(text.ReplaceLine(i, join(fresh)), isLine);
                if (isLine) {
                    if (model != base) baseLost = true;
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(i), fresh.begin(),
                                 fresh.end());
                    base = model;
                    undo.clear();
                    redo.clear();
                }
            } else if (what < 19) {
                snapshots.emplace_back(text.Snapshot(), join(model));
            } else if (cursor) {
                EXPECT_EQ(cursor->Take().Joined(), join(model));
                cursor.reset();
            } else {
                cursor.emplace(text);
            }

            ASSERT_EQ(text.DisplayLineCount(), model.size());
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(text.DisplayLine(i), model[i]) << i;
            for (int k = 0; k < 20; ++k) {
                const std::size_t i = random() % model.size();
                ASSERT_EQ(text.DisplayLine(i), model[i]) << i;
            }
            ASSERT_EQ(text.Text(), join(model));
            ASSERT_EQ(text.Changed(), baseLost || model != base);
        }
        for (const auto& [snapshot, joined] : snapshots) EXPECT_EQ(snapshot.Joined(), joined);
        while (!undo.empty()) {
            ASSERT_TRUE(text.Undo());
            model = undo.back();
            undo.pop_back();
            ASSERT_EQ(text.Text(), join(model));
        }
        EXPECT_FALSE(text.CanUndo());
        EXPECT_EQ(text.Changed(), baseLost || model != base);
    }
}

}  // namespace
}  // namespace gw
