// The markup store: what a client is sent since a revision, item rules and sizes,
// holds on an injected clock, replacing and seeding, and its files (damaged, not
// readable, not writable).
#include "library_helpers.hpp"
#include "markup/store.hpp"

#include <gtest/gtest.h>

namespace vellumo::share {
namespace {

using namespace std::chrono_literals;
using test::Scratch;
namespace fs = std::filesystem;

// The three share a client only by name and role: Ann and Ben may both put and hold marks, while
// Val's viewer role is refused a hold. Tests pass these ids and names back in their expectations,
// so changing a name also changes the expected messages and hold lists.
const Actor ann{1, "Ann", Role::Editor, false};
const Actor ben{2, "Ben", Role::Reviewer, false};
const Actor val{3, "Val", Role::Viewer, false};

// Two calls with the same arguments give equal values, which the replace test needs for "a" to
// count as unchanged; a different x makes a changed value under the same id.
FreeValue item(const std::string& id, int x = 0) {
    return FreeValue{{"id", id}, {"x", x}};
}

// Gives the message key of the refusal, or "ok" when nothing is thrown. Only CommandError is
// caught, so an exception of another type still fails the test instead of passing for a refusal.
std::string key_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const CommandError& e) {
        return e.said.key;
    }
    return "ok";
}

// Members are initialised in the order they are declared, so scratch must stay above store, which
// takes its path. Each test gets a fresh fixture, hence an empty folder and a store at revision 0.
class Markup : public ::testing::Test {
protected:
    // Must match the path the store itself uses, because tests plant, damage and inspect layer
    // files here behind its back.
    fs::path layer(const std::string& id) { return scratch.path() / ".vellumo-share" / "markup" / (id + ".json"); }
    Scratch scratch;
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    // Counted from t0 and read at each call of the clock, so assigning it moves the store's time
    // without sleeping; a second assignment replaces the first and does not add to it.
    std::chrono::seconds offset{0};
    MarkupStore store{scratch.path(), [this] { return t0 + offset; }};
};

TEST_F(Markup, WhatAClientIsSentSinceARevision) {
    store.put("d1", "a", 0, item("a"), "s", ann);  // rev 1
    store.put("d1", "b", 0, item("b"), "s", ann);  // rev 2
    store.remove("d1", "a", 1, "s", ann);          // rev 3
    store.put("d1", "c", 0, item("c"), "s", ann);  // rev 4
    struct Row {
        std::uint64_t since;
        bool full;
        std::vector<std::string> items;
        std::vector<std::string> deleted;
    };
    // After the four changes b stands at revision 2, the deletion of a at 3 and c at 4. Asking
    // since 2 therefore gives c and the deletion, since 3 only c. Both 0 and 5, a revision the
    // store has not reached, get the full state, which lists no deletions.
    for (const Row& row : std::vector<Row>{{0, true, {"b", "c"}, {}},
                                           {1, false, {"b", "c"}, {"a"}},
                                           {2, false, {"c"}, {"a"}},
                                           {3, false, {"c"}, {}},
                                           {4, false, {}, {}},
                                           {5, true, {"b", "c"}, {}}}) {
        const MarkupState s = store.state_since("d1", row.since);
        EXPECT_EQ(s.rev, 4u);
        EXPECT_EQ(s.full, row.full) << row.since;
        std::vector<std::string> items;
        for (const MarkItem& m : s.items) items.push_back(m.id);
        EXPECT_EQ(items, row.items) << row.since;
        EXPECT_EQ(s.deleted, row.deleted) << row.since;
    }
}

TEST_F(Markup, AnItemMustCarryItsOwnIdAndFitTheLimit) {
    const std::string id200(200, 'i');
    struct Row {
        std::string item;
        FreeValue value;
        std::string expected;
    };
    // 200 characters is the longest id taken. The last row shows that the id inside the value is
    // compared with regard to case.
    for (const Row& row : std::vector<Row>{{id200, FreeValue{{"id", id200}}, "ok"},
                                           {id200 + "i", FreeValue{{"id", id200 + "i"}}, "share.markup.invalid"},
                                           {"", FreeValue{{"id", ""}}, "share.markup.invalid"},
                                           {"7", FreeValue{{"id", 7}}, "share.markup.invalid"},
                                           {"a", FreeValue::array({"a"}), "share.markup.invalid"},
                                           {"Ab", FreeValue{{"id", "ab"}}, "share.markup.invalid"}})
        EXPECT_EQ(key_of([&] { store.put("d1", row.item, 0, row.value, "s", ann); }), row.expected) << row.item;
    // {"id":"big","p":"..."}: exactly 16 MiB of compact JSON is taken, one byte more is not,
    // and the size is refused before another session's hold is looked at.
    const std::size_t frame = std::string(R"({"id":"big","p":""})").size();
    // The frame is 19 bytes, so p gets the limit less 19 and the whole comes to exactly the limit.
    FreeValue big{{"id", "big"}, {"p", std::string(kMarkupItemLimit - frame, 'x')}};
    // With Ben holding the item, "busy" is the proof that the exact fit passed the size check,
    // without a 16 MiB layer being saved.
    store.hold("d1", "big", "other", ben);
    EXPECT_EQ(key_of([&] { store.put("d1", "big", 0, big, "s", ann); }), "share.markup.busy");
    big["p"] = big["p"].get<std::string>() + "x";
    EXPECT_EQ(key_of([&] { store.put("d1", "big", 0, big, "s", ann); }), "share.markup.tooLarge");
}

TEST_F(Markup, SeedingAndReplacingApplyTheSizeLimits) {
    const FreeValue big{{"id", "big"}, {"p", std::string(kMarkupItemLimit, 'x')}};
    // The small item before the oversized one is not kept either: seeding is all or nothing, and
    // the document still counts as unseeded.
    EXPECT_EQ(key_of([&] { store.seed("d1", {item("a"), big}, "Val"); }), "share.markup.tooLarge");
    EXPECT_FALSE(store.state_since("d1", 0).seeded);
    // Each value is 82 bytes under the item limit, so only their sum, close to 80 MiB, can be what
    // is refused.
    std::vector<FreeValue> many;
    for (int i = 0; i < 5; ++i)
        many.push_back(FreeValue{{"id", "m" + std::to_string(i)}, {"p", std::string(kMarkupItemLimit - 100, 'x')}});
    EXPECT_EQ(key_of([&] { store.replace("d1", many, "Ann"); }), "share.markup.tooLarge");
    EXPECT_EQ(store.state_since("d1", 0).rev, 0u);
    // A viewer may seed; values without a usable id are skipped but still seed.
    EXPECT_TRUE(store.seed("d1", {item("a"), FreeValue{{"no", 1}}, item("a", 2)}, "Val"));
    EXPECT_FALSE(store.seed("d1", {item("z")}, "Val"));
    const MarkupState s = store.state_since("d1", 0);
    // The whole seeding takes one revision, and of two values with the same id the later one wins.
    EXPECT_EQ(s.rev, 1u);
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].value, item("a", 2));
}

TEST_F(Markup, ReplacingKeepsEqualItemsDeletesTheRestAndDropsHolds) {
    store.seed("d1", {item("a"), item("b"), FreeValue{{"id", "n"}, {"v", 1}}}, "Ann");
    store.hold("d1", "a", "s1", ann);
    // The same item id held in another document, to show that replacing d1 leaves holds elsewhere
    // alone.
    store.hold("d2", "a", "s1", ann);
    // 1.0 is not the integer 1: the item changes.
    const std::uint64_t rev = store.replace("d1", {item("a"), FreeValue{{"id", "n"}, {"v", 1.0}}}, "Ben");
    EXPECT_EQ(rev, 2u);
    // Seeding was revision 1, so "a" is missing from this answer because an equal item keeps its
    // old revision.
    const MarkupState s = store.state_since("d1", 1);
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].id, "n");
    EXPECT_EQ(s.items[0].version, 2u);
    EXPECT_EQ(s.deleted, std::vector<std::string>{"b"});
    EXPECT_TRUE(s.holds.empty());
    EXPECT_EQ(store.state_since("d2", 0).holds.size(), 1u);
}

TEST_F(Markup, HoldsLapseAfterSixtySecondsAndBelongToSessionAndPerson) {
    EXPECT_TRUE(store.hold("d1", "a", "s1", ann));
    EXPECT_FALSE(store.hold("d1", "a", "s1", ann));  // a renewal
    EXPECT_EQ(key_of([&] { store.hold("d1", "a", "s2", ann); }), "share.markup.busy");
    EXPECT_EQ(key_of([&] { store.hold("d1", "a", "s1", ben); }), "share.markup.busy");
    // There is no item "a" here, yet the hold is what answers: it is looked at before the store
    // finds that there is nothing to delete.
    EXPECT_EQ(key_of([&] { store.remove("d1", "a", 0, "s1", ben); }), "share.markup.busy");
    // Ann's hold would also stand in the way, so this key shows that the role is checked first.
    EXPECT_EQ(key_of([&] { store.hold("d1", "a", "s1", val); }), "share.markup.viewersCannot");
    EXPECT_FALSE(store.release("d1", "a", "s1", ben.user_id));
    offset = 59s;
    EXPECT_EQ(store.state_since("d1", 0).holds, (std::vector<Hold>{{"a", "Ann", "s1"}}));
    // The limit itself is already too late: a hold taken at 0 is alive at 59 seconds and gone at
    // 60.
    offset = 60s;
    EXPECT_TRUE(store.state_since("d1", 0).holds.empty());
    EXPECT_TRUE(store.hold("d1", "a", "s2", ben));
    offset = 200s;
    EXPECT_TRUE(store.release("d1", "a", "s2", ben.user_id));  // one's own lapsed hold
}

TEST_F(Markup, APersonsHoldsAreDroppedAcrossDocuments) {
    for (const char* i : {"c", "a", "b"}) store.hold("d2", i, "s", ann);
    store.hold("d10", "x", "s", ann);
    store.hold("d3", "x", "t", ben);
    EXPECT_EQ(store.state_since("d2", 0).holds.front().item, "a");
    // Each document is named once however many holds went, in text order, so "d10" comes before
    // "d2".
    EXPECT_EQ(store.drop_person_holds(ann.user_id), (std::vector<std::string>{"d10", "d2"}));
    EXPECT_TRUE(store.drop_person_holds(ann.user_id).empty());
    EXPECT_EQ(store.state_since("d3", 0).holds.size(), 1u);
}

TEST_F(Markup, StaleChangesNameTheLastWriterOrSomeone) {
    store.put("d1", "a", 0, item("a"), "s", ann);
    try {
        // Ann's put made version 1, so Ben's base version of 0 is out of date.
        store.put("d1", "a", 0, item("a", 1), "t", ben);
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_EQ(e.said.key, "share.markup.staleBy");
        EXPECT_EQ(e.message, "Ann changed this at the same time \u2014 their version has been kept");
    }
    fs::create_directories(layer("d5").parent_path());
    {
        // The item has no writer recorded, which leads to the plain "stale" key below. The stream
        // is a temporary, closed at the end of the statement, so the store reads a complete file.
        std::ofstream(layer("d5"))
            << R"({"seeded":true,"rev":3,"items":{"q":{"version":2,"rev":3,"value":{"id":"q"}}},"deleted":{}})";
    }
    EXPECT_EQ(key_of([&] { store.remove("d5", "q", 1, "s", ann); }), "share.markup.stale");
    // Deleting what is not there changes nothing and writes nothing.
    const auto before = fs::last_write_time(layer("d5"));
    // The version 9 matches nothing, but with no item to compare it against it is not reported as
    // stale.
    store.remove("d5", "gone", 9, "s", ann);
    EXPECT_EQ(store.state_since("d5", 0).rev, 3u);
    EXPECT_EQ(fs::last_write_time(layer("d5")), before);
    // A deleted item comes back at version 1.
    store.remove("d1", "a", 1, "s", ann);
    EXPECT_EQ(store.put("d1", "a", 0, item("a"), "s", ann).version, 1u);
    // The deletion was revision 2 and would be listed here had putting the item back not cleared
    // it.
    EXPECT_TRUE(store.state_since("d1", 1).deleted.empty());
}

TEST_F(Markup, ADamagedLayerIsSetAsideAndReported) {
    // The store is already open at this point; a layer is read when its document is first asked
    // for, so the file can still be planted.
    fs::create_directories(layer("d1").parent_path());
    { std::ofstream(layer("d1")) << "{\"rev\": 9, "; }
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.state_since("d1", 0).rev, 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(layer("d1").parent_path()))
        if (e.path().filename().string().starts_with("d1.json.damaged-")) {
            ++aside;
            // The damaged bytes are kept unchanged under the new name, so they can still be
            // recovered by hand.
            EXPECT_EQ(test::file_text(e.path()), "{\"rev\": 9, ");
        }
    EXPECT_EQ(aside, 1);
}

TEST_F(Markup, AFailedSaveChangesNothingInMemory) {
    store.put("d1", "a", 0, item("a"), "s", ann);
    // The layer's temporary file cannot be made: a folder stands in its way.
    fs::create_directories(layer("d1").parent_path() / "d1.json.saving" / "x");
    // Had either call touched memory before its save failed, the revision below would be past 1,
    // or the item count would no longer be 1.
    EXPECT_EQ(key_of([&] { store.put("d1", "b", 0, item("b"), "s", ann); }), "share.err.internal");
    EXPECT_EQ(key_of([&] { store.replace("d1", {}, "Ann"); }), "share.err.internal");
    const MarkupState s = store.state_since("d1", 0);
    EXPECT_EQ(s.rev, 1u);
    EXPECT_EQ(s.items.size(), 1u);
    // A layer that is there but cannot be read is not taken for an empty one.
    fs::create_directories(layer("d7"));
    EXPECT_EQ(key_of([&] { store.put("d7", "a", 0, item("a"), "s", ann); }), "share.err.internal");
    // Unlike a damaged file, what cannot be read stays in its place and is not renamed.
    EXPECT_TRUE(fs::is_directory(layer("d7")));
}

TEST_F(Markup, LayerFilesArePrivateAndNeverWrittenThroughALink) {
    store.put("d1", "a", 0, item("a"), "s", ann);
    // Read and write for the owner on the file, and owner access alone on the folder; the mask
    // leaves out special bits such as set-group-id.
    EXPECT_EQ(fs::status(layer("d1")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(layer("d1").parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    const fs::path outside = scratch.path() / "outside.json";
    { std::ofstream(outside) << "precious"; }
    fs::remove(layer("d2"));
    fs::create_symlink(outside, layer("d2"));
    // Reading through the link is refused too, so the layer is not taken for empty.
    EXPECT_EQ(key_of([&] { store.put("d2", "a", 0, item("a"), "s", ann); }), "share.err.internal");
    EXPECT_EQ(test::file_text(outside), "precious");
    // The state folder swapped for a link after the store was opened.
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // Renaming frees the path for the link while the store stays open.
    fs::rename(scratch.path() / ".vellumo-share", scratch.path() / "old-state");
    fs::create_symlink(elsewhere, scratch.path() / ".vellumo-share");
    EXPECT_EQ(key_of([&] { store.put("d1", "b", 0, item("b"), "s", ann); }), "share.err.internal");
    // Empty means that not even a markup folder was made on the far side of the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
}  // namespace vellumo::share
