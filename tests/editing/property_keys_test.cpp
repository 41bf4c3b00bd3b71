#include "editing/property_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/line_forms.h"
#include "editing/flag_lines.h"
#include "editing/property_lines.h"
#include "support/fake_ports.h"

// The property key table against every rule that reads it: a key that one of them misses shows
// here as a line written but not read back, read back into the wrong box, or put out of order.
namespace gw {
namespace {

using enum PanelControl;
using test::EditorRig;
using test::EntryLines;
using test::Find;
using Lines = std::vector<std::string>;

// A value line for each written key, as the add command writes it from the panel below.
std::string LineFor(const PropertyKey& key) {
    switch (key.kind) {
        case PropertyKind::Code: return std::string(key.key) + "=\"abc\"";
        case PropertyKind::Description: return std::string(key.key) + "=some words";
        case PropertyKind::Level: return std::string(key.key) + "=" + std::string(kLevelNames[2]);
        case PropertyKind::Flag: return BoxText(key);
        case PropertyKind::Unused: break;
    }
    return {};
}

struct KeysRig : EditorRig {
    KeysRig() {
        Node* group = AddHeadAndGroup("G");
        tree.AppendChild(group, SubgroupLineText("S"));
    }
    // Ticks exactly the boxes of keys, fills the value fields and adds the entry [E].
    Node* AddEntry(const std::vector<const PropertyKey*>& keys) {
        Click(SubgroupLineText("S"));
        editor.ckDisall();
        for (const PropertyKey* key : keys) panel.ticks[key->box] = true;
        panel.texts[ItemNameEdit] = "E";
        panel.texts[CodeEdit] = "abc";
        panel.texts[DesMemo] = "some words";
        panel.levelIndex = 2;
        editor.AddItem();
        return Find(tree, "[E]");
    }
};

std::vector<const PropertyKey*> WrittenKeys() {
    std::vector<const PropertyKey*> keys;
    for (const PropertyKey& key : kPropertyKeys)
        if (key.Written()) keys.push_back(&key);
    return keys;
}

TEST(PropertyKeys, EachWrittenKeyIsWrittenInOrderAndReadBackIntoItsOwnBox) {
    for (const PropertyKey* key : WrittenKeys()) {
        SCOPED_TRACE(std::string(key->key));
        KeysRig rig;
        Node* entry = rig.AddEntry({key});
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(EntryLines(rig.tree, entry), (Lines{"[E]", LineFor(*key), ""}));
        EXPECT_EQ(KeyOfLine(LineFor(*key)), key);

        // The selection command reads it back into its box alone, and its field with it.
        rig.panel.texts.clear();
        rig.panel.levelIndex = -1;
        rig.Click("[E]");
        EXPECT_EQ(rig.panel.TickedBoxes(), std::vector<int>{key->box});
        switch (key->kind) {
            case PropertyKind::Code: EXPECT_EQ(rig.panel.texts[CodeEdit], "abc"); break;
            case PropertyKind::Description:
                EXPECT_EQ(rig.panel.texts[DesMemo], "some words");
                break;
            case PropertyKind::Level: EXPECT_EQ(rig.panel.levelIndex, 2); break;
            case PropertyKind::Flag:
            case PropertyKind::Unused: break;
        }
    }

    // All of them at once come in the table's order.
    KeysRig rig;
    Lines all{"[E]"};
    for (const PropertyKey* key : WrittenKeys()) all.push_back(LineFor(*key));
    all.push_back("");
    EXPECT_EQ(EntryLines(rig.tree, rig.AddEntry(WrittenKeys())), all);
}

TEST(PropertyKeys, SettingAMissingKeyPutsItAtItsPlaceInTheOrder) {
    for (const PropertyKey* key : WrittenKeys()) {
        SCOPED_TRACE(std::string(key->key));
        std::vector<const PropertyKey*> others = WrittenKeys();
        std::erase(others, key);
        KeysRig rig;
        Node* entry = rig.AddEntry(others);
        ASSERT_TRUE(SetPropertyLine(rig.tree, entry, {std::string(key->key), LineFor(*key)}));
        Lines all{"[E]"};
        for (const PropertyKey* k : WrittenKeys()) all.push_back(LineFor(*k));
        all.push_back("");
        EXPECT_EQ(EntryLines(rig.tree, entry), all);
    }
}

TEST(PropertyKeys, AKeyOutsideTheOrderGoesBeforeTheClosingEmptyLine) {
    for (const char* key : {"Type", "Quality", "code "}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(FindPropertyKey(key), nullptr);
        ConfigTree tree;
        Node* entry = tree.AppendChild(nullptr, "[E]");
        for (const char* line : {"Code=\"x\"", "Pickup=1", ""}) tree.AppendChild(entry, line);
        const std::string line = std::string(key) + "=3";
        ASSERT_TRUE(SetPropertyLine(tree, entry, {key, line}));
        EXPECT_EQ(EntryLines(tree, entry), (Lines{"[E]", "Code=\"x\"", "Pickup=1", line, ""}));
    }
}

TEST(PropertyKeys, EveryFlagTogglesAndIsOfferedBothWays) {
    const std::vector<PropertySetting> settings = PropertySettings();
    for (const PropertyKey& key : kPropertyKeys) {
        if (key.kind != PropertyKind::Flag) continue;
        SCOPED_TRACE(std::string(key.key));
        const std::string k(key.key);
        EXPECT_EQ(ToggledFlagText(gbk::AsciiLower(k) + "=0"), k + "=1");
        EXPECT_EQ(ToggledFlagText(k + "=1"), k + "=0");
        for (const char* value : {"=0", "=1"})
            EXPECT_EQ(std::count_if(settings.begin(), settings.end(),
                                    [&](const PropertySetting& s) { return s.line == k + value; }),
                      1);
    }
    EXPECT_EQ(FindPropertyKey("PICKUP")->kind, PropertyKind::Flag);
    EXPECT_EQ(FindPropertyKey("level")->kind, PropertyKind::Level);
}

}  // namespace
}  // namespace gw
