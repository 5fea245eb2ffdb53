// The command engine on a real library folder (PDFs from qpdf and Ghostscript):
// who may run what, check-outs with an injected clock, notices and their order,
// catch-up, folder changes and the end of a person's connections. Two people with
// two windows (sessions) each, plus a reviewer and a viewer.
#include "engine/engine.hpp"
#include "library_helpers.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <memory>

namespace vellumo::share {
namespace {

using namespace std::chrono_literals;
using test::Scratch;
namespace fs = std::filesystem;

// Runs commands against an Engine and compares two things for each: the answer, shortened by
// outcome, and the notices it queued, shortened by describe. Office builds a scratch folder with
// two PDFs, an office book and an engine whose clock the test moves by hand. The play function
// feeds it a table of Step rows in order, so a row depends on the state left by the rows before
// it. The ids of the people here must match those that Office gives out in the book, 1 to 4 in the
// same order.
const Actor alice{1, "Alice", Role::Editor, false};
const Actor bob{2, "Bob", Role::Editor, false};
const Actor rita{3, "Rita", Role::Reviewer, false};
const Actor vic{4, "Vic", Role::Viewer, false};

// A refusal gives its message key and a success gives "ok:" with the tag of the answer, such as
// "ok:saved", so one string comparison covers both.
std::string outcome(const CommandResult& r) {
    if (const auto* e = std::get_if<CommandError>(&r)) return e->said.key;
    return "ok:" + std::string(response_tag(std::get<Response>(r)));
}

// Gives one short line per notice, such as "document_changed d1 v2 by Alice". Version, revision
// and person are added only for the kinds tested below, so a difference in those fields of another
// kind does not show.
std::string describe(const Notice& n) {
    // The enum value is the index into this table, so the names must stay in the order of
    // What::Kind, and a new kind needs an entry here.
    static const char* kinds[] = {"office_changed", "library_changed", "document_changed",
                                  "markup_changed", "holds_changed",   "checkout_changed"};
    std::string s = kinds[static_cast<int>(n.what.kind)];
    if (!n.what.id.empty()) s += " " + n.what.id;
    if (n.what.kind == What::Kind::DocumentChanged) s += " v" + std::to_string(n.what.version);
    if (n.what.kind == What::Kind::MarkupChanged) s += " r" + std::to_string(n.what.rev);
    // A dash stands for no person. The end of a check-out therefore reads "checkout_changed d1 by
    // -".
    if (n.what.kind == What::Kind::DocumentChanged || n.what.kind == What::Kind::CheckoutChanged)
        s += " by " + n.what.by.value_or("-");
    return s;
}

// Two items with the same id and another x are two states of one mark, which lets a test tell an
// edit from the original.
FreeValue item(const std::string& id, int x = 0) {
    return FreeValue{{"id", id}, {"x", x}};
}

// The fixture owns the folder, the engine and the position up to which notices have been read. The
// engine's clock keeps a pointer to this object, so it must stay where it was built.
class Office {
public:
    // With false the engine starts without a library folder, for the tests of that state.
    explicit Office(bool with_library = true) {
        lib_ = scratch_.path() / "library";
        fs::create_directories(lib_);
        // These two files become d1 and d2, the ids used throughout the tables.
        test::qpdf_empty(lib_ / "a.pdf");
        test::gs_pdf(lib_ / "b.pdf", "second");
        // This PDF lies outside the library folder, so no rescan finds it. Only its bytes are
        // used, as content to add or save.
        test::gs_pdf(scratch_.path() / "new.pdf", "a new version");
        pdf_ = test::file_bytes(scratch_.path() / "new.pdf");
        BookStore store = BookStore::load(scratch_.path() / "office");
        Book& book = store.book();
        int id = 0;
        for (const Actor* a : {&alice, &bob, &rita, &vic})
            book.people.push_back(
                Person{++id, a->display_name, a->display_name, a->role, "", false, "t" + std::to_string(id)});
        // Device 10 is usable and device 11 is revoked; the test of denied sessions needs one of
        // each.
        book.devices.push_back(Device{10, "laptop", "", "t", std::nullopt, false});
        book.devices.push_back(Device{11, "old", "", "t", std::nullopt, true});
        book.next_id = 11;
        // The first function is the time that leases and rescans are measured with. The second
        // gives the number the notice counter starts from, which CatchUpFromTheRing expects to be
        // 5000.
        engine_ = std::make_unique<Engine>(std::move(store), "hostbox",
                                           EngineClock{[this] { return t0_ + offset_; }, [] { return 5000; }});
        // set_library_folder returns an error or nothing, so an empty result means success.
        if (with_library) {
            EXPECT_FALSE(engine_->set_library_folder(lib_).has_value());
        }
        // Reading starts after the setup, so notices queued by choosing the folder do not turn up
        // in a test.
        mark_ = engine_->news_counter();
    }

    Engine& engine() { return *engine_; }
    const fs::path& lib() const { return lib_; }
    const fs::path& root() const { return scratch_.path(); }
    const Bytes& pdf() const { return pdf_; }
    // Moves only the engine's clock; nothing sleeps.
    void advance(std::chrono::seconds s) { offset_ += s; }
    CommandResult run(const Actor& a, const Command& c) { return engine_->execute(a, c); }
    std::string step(const Actor& a, const Command& c) { return outcome(run(a, c)); }
    // The notices queued since the last call.
    std::vector<std::string> news() {
        // Asks for everything after mark_ and then moves mark_ to the current counter, so a second
        // call in a row returns nothing. Whoever calls this takes the notices away from later
        // checks.
        std::vector<std::string> out;
        for (const Notice& n : engine_->catch_up(mark_).notices) out.push_back(describe(n));
        mark_ = engine_->news_counter();
        return out;
    }

private:
    // Members are destroyed in reverse order, so being first keeps the folder in place until the
    // engine that works in it is gone.
    Scratch scratch_;
    fs::path lib_;
    Bytes pdf_;
    std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
    std::chrono::seconds offset_{0};
    std::unique_ptr<Engine> engine_;
    std::uint64_t mark_ = 0;
};

// One row of a table: who runs which command, the expected outcome and the exact notices in order.
// An empty notice list is a check too: nothing may be announced.
struct Step {
    const Actor* actor;
    Command command;
    std::string expected;
    std::vector<std::string> notices;
};

void play(Office& office, const std::vector<Step>& steps) {
    // Drops what was queued before the table, so it is not counted against step 0. A test that
    // cares about those notices has to call news itself before play.
    office.news();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(office.step(*s.actor, s.command), s.expected)
            << "step " << i << ": " << s.actor->display_name << " " << command_tag(s.command);
        // Reading the notices after each step ties them to the command that caused them. The
        // checks do not stop the loop, so one wrong row can make later rows fail as well.
        EXPECT_EQ(office.news(), s.notices) << "step " << i << ": " << command_tag(s.command);
    }
}

TEST(Engine, WhoMayRunWhat) {
    Office office;
    const Bytes pdf = office.pdf();
    // Viewers read and may seed markup, reviewers also hold and change marks, and editors also
    // change documents. Seeding gives d1 markup revision 1, so Rita's change is based on 1 and
    // makes revision 2; holds leave the revision alone. Alice's x.pdf becomes d3, after the
    // fixture's two files, and the rows after it read that id.
    play(office,
         {
             {&vic, cmd::Whoami{}, "ok:whoami", {}},
             {&vic, cmd::ListDocuments{}, "ok:documents", {}},
             {&vic, cmd::OpenDocument{"d1"}, "ok:document", {}},
             {&vic, cmd::AddDocument{"x.pdf", pdf}, "share.library.editorsOnly", {}},
             {&rita, cmd::AddDocument{"x.pdf", pdf}, "share.library.editorsOnly", {}},
             {&rita, cmd::SaveDocument{"d1", 1, pdf}, "share.library.editorsOnly", {}},
             {&rita, cmd::CheckOut{"d1", 1, "r1"}, "share.library.editorsOnly", {}},
             {&vic, cmd::CheckIn{"d1", 1, pdf, {}, "v1"}, "share.library.editorsOnly", {}},
             {&vic, cmd::RestoreVersion{"d1", 1, 1, "v1"}, "share.library.editorsOnly", {}},
             {&vic, cmd::SeedMarkup{"d1", {item("m1")}}, "ok:markup", {"markup_changed d1 r1"}},
             {&vic, cmd::PutMarkup{"d1", "m1", 1, item("m1", 2), "v1"}, "share.markup.viewersCannot", {}},
             {&vic, cmd::HoldMarkup{"d1", "m1", "v1"}, "share.markup.viewersCannot", {}},
             {&vic, cmd::DeleteMarkup{"d1", "m1", 1, "v1"}, "share.markup.viewersCannot", {}},
             {&rita, cmd::HoldMarkup{"d1", "m1", "r1"}, "ok:done", {"holds_changed d1"}},
             {&rita, cmd::PutMarkup{"d1", "m1", 1, item("m1", 2), "r1"}, "ok:mark_item", {"markup_changed d1 r2"}},
             {&vic, cmd::ReleaseMarkup{"d1", "m1", "r1"}, "ok:done", {}},  // another person's hold stays
             {&rita, cmd::ReleaseMarkup{"d1", "m1", "r1"}, "ok:done", {"holds_changed d1"}},
             {&alice, cmd::AddDocument{"x.pdf", pdf}, "ok:saved", {"library_changed"}},
             {&alice, cmd::OpenDocument{"d9"}, "share.library.notFound", {}},
             {&vic, cmd::ListHistory{"d3"}, "ok:history", {}},
             {&vic, cmd::OpenVersion{"d3", 1}, "ok:version", {}},
             {&vic, cmd::Describe{}, "ok:office", {}},
         });
}

TEST(Engine, WithoutALibraryTheRoleIsCheckedFirst) {
    Office office(false);
    const Bytes pdf = office.pdf();
    // Rita and Alice send the same command. Rita is refused for her role and Alice for the absent
    // library, which shows the order of the two checks.
    play(office, {
                     {&rita, cmd::AddDocument{"x.pdf", pdf}, "share.library.editorsOnly", {}},
                     {&alice, cmd::AddDocument{"x.pdf", pdf}, "share.library.none", {}},
                     {&vic, cmd::ListDocuments{}, "share.library.none", {}},
                     {&vic, cmd::Markup{"d1", 0}, "share.library.none", {}},
                 });
    // Describe answers without a library. The answer sits in two nested variants: first success or
    // error, then the kind of response.
    const auto office_info = std::get<resp::Office>(std::get<Response>(office.run(vic, cmd::Describe{}))).office;
    // The fixture sets neither name, so both fall back to the host name given to the engine's
    // constructor.
    EXPECT_EQ(office_info.office, "hostbox");
    EXPECT_EQ(office_info.server, "hostbox");
}

// Alice works in windows a1 and a2, Bob in b1 and b2. Bob knows Alice's session
// text (every client sees it in the markup answer) and tries it.
TEST(Engine, CheckOutsBelongToTheSessionAndThePerson) {
    Office office;
    const Bytes pdf = office.pdf();
    // The session text alone is not enough, since person and session must both match. Alice's
    // repeated check-out from a1 succeeds without a notice, while her own window a2 is busy. Bob's
    // cancel with a1 answers done but ends nothing, as his next rows show. SaveDocument carries no
    // session, so for it the person decides. Alice's save makes version 2 and leaves the check-out
    // in place, which is why Bob later checks out with version 2.
    play(office,
         {
             {&alice, cmd::CheckOut{"d1", 1, "a1"}, "ok:saved", {"checkout_changed d1 by Alice"}},
             {&alice, cmd::CheckOut{"d1", 1, "a1"}, "ok:saved", {}},
             {&alice, cmd::CheckOut{"d1", 1, "a2"}, "share.checkout.busy", {}},
             {&bob, cmd::CheckOut{"d1", 1, "b1"}, "share.checkout.busy", {}},
             {&bob, cmd::CheckOut{"d1", 1, "a1"}, "share.checkout.busy", {}},
             {&bob, cmd::RenewCheckOut{"d1", "a1"}, "share.checkout.busy", {}},
             {&bob, cmd::CancelCheckOut{"d1", "a1"}, "ok:done", {}},
             {&bob, cmd::CheckIn{"d1", 1, pdf, {}, "a1"}, "share.checkout.busy", {}},
             {&bob, cmd::RestoreVersion{"d1", 1, 1, "a1"}, "share.checkout.busy", {}},
             {&bob, cmd::PutMarkup{"d1", "m1", 0, item("m1"), "a1"}, "share.checkout.busy", {}},
             {&bob, cmd::SaveDocument{"d1", 1, pdf}, "share.checkout.busy", {}},
             {&vic, cmd::PutMarkup{"d1", "m1", 0, item("m1"), "v1"}, "share.checkout.busy", {}},
             {&alice, cmd::SaveDocument{"d1", 1, pdf}, "ok:saved", {"document_changed d1 v2 by Alice"}},
             {&alice, cmd::PutMarkup{"d1", "m1", 0, item("m1"), "a1"}, "ok:mark_item", {"markup_changed d1 r1"}},
             {&alice, cmd::PutMarkup{"d1", "m2", 0, item("m2"), "a2"}, "share.checkout.busy", {}},
             {&bob, cmd::RenewCheckOut{"d1", "b1"}, "share.checkout.busy", {}},
             {&alice, cmd::RenewCheckOut{"d1", "a1"}, "ok:done", {}},
             {&bob, cmd::RenewCheckOut{"d2", "b1"}, "share.checkout.lapsed", {}},
             {&alice, cmd::CancelCheckOut{"d1", "a1"}, "ok:done", {"checkout_changed d1 by -"}},
             {&bob, cmd::CheckOut{"d1", 2, "b2"}, "ok:saved", {"checkout_changed d1 by Bob"}},
         });
    // Bob already holds d1 in b2, so repeating the check-out changes nothing and simply returns
    // the row.
    const auto row = std::get<resp::Saved>(std::get<Response>(office.run(bob, cmd::CheckOut{"d1", 2, "b2"}))).row;
    EXPECT_EQ(row.checked_out_by, std::optional<std::string>("Bob"));
}

TEST(Engine, ACheckOutLapsesAfter120SecondsWhenSomethingLooksAtIt) {
    Office office;
    play(office, {{&alice, cmd::CheckOut{"d1", 1, "a1"}, "ok:saved", {"checkout_changed d1 by Alice"}}});
    // One second of the lease is left, so Bob is refused.
    office.advance(119s);
    play(office, {{&bob, cmd::CheckOut{"d1", 1, "b1"}, "share.checkout.busy", {}}});
    office.advance(1s);
    // Nobody has looked since the lease ran out: the owner may still renew it.
    play(office, {{&bob, cmd::RenewCheckOut{"d1", "a1"}, "share.checkout.busy", {}},
                  {&alice, cmd::RenewCheckOut{"d1", "a1"}, "ok:done", {}}});
    // Alice's renewal at 120 seconds moved the end to 240, which is now reached. Opening the
    // document removes the lapsed check-out and announces it, so her next renewal finds nothing to
    // renew and Bob can take over.
    office.advance(120s);
    play(office, {
                     {&vic, cmd::OpenDocument{"d1"}, "ok:document", {"checkout_changed d1 by -"}},
                     {&alice, cmd::RenewCheckOut{"d1", "a1"}, "share.checkout.lapsed", {}},
                     {&bob, cmd::CheckOut{"d1", 1, "b1"}, "ok:saved", {"checkout_changed d1 by Bob"}},
                 });
    // Bob's lease began at 240 seconds and ends at 360. A listing is enough to clear it.
    office.advance(120s);
    play(office, {{&vic, cmd::ListDocuments{}, "ok:documents", {"checkout_changed d1 by -"}}});
}

// The order differs by command: a check-in announces document, markup and then the check-out,
// while a restore announces markup, the check-out and then the document. Each restore row names
// the version to bring back and then the version the client believes is current.
TEST(Engine, CheckInAndRestoreQueueTheirNoticesInOrder) {
    Office office;
    const Bytes pdf = office.pdf();
    // The versions of d1 run 1 as found, 2 by Alice's check-in and 3 by the restore. A check-in
    // ends the check-out, so she takes a new one from a2. Restoring 2 while 2 is current answers
    // saved without a change and keeps the check-out. Restoring 1 on the belief that 1 is current
    // is refused; with 2 it succeeds. Bob's save based on 2 is then stale, because 3 is current.
    play(office,
         {
             {&alice, cmd::SeedMarkup{"d1", {item("m1"), item("m2")}}, "ok:markup", {"markup_changed d1 r1"}},
             {&alice, cmd::CheckOut{"d1", 1, "a1"}, "ok:saved", {"checkout_changed d1 by Alice"}},
             {&alice,
              cmd::CheckIn{"d1", 1, pdf, {item("m1", 5)}, "a1"},
              "ok:saved",
              {"document_changed d1 v2 by Alice", "markup_changed d1 r2", "checkout_changed d1 by -"}},
             // Nobody holds d2: a check-in is a save that also replaces the markup.
             {&bob,
              cmd::CheckIn{"d2", 1, pdf, {item("k")}, "b1"},
              "ok:saved",
              {"document_changed d2 v2 by Bob", "markup_changed d2 r1"}},
             {&alice, cmd::CheckOut{"d1", 2, "a2"}, "ok:saved", {"checkout_changed d1 by Alice"}},
             {&alice, cmd::RestoreVersion{"d1", 2, 2, "a2"}, "ok:saved", {}},
             {&alice, cmd::RestoreVersion{"d1", 1, 1, "a2"}, "share.checkout.newerBy", {}},
             {&alice,
              cmd::RestoreVersion{"d1", 1, 2, "a2"},
              "ok:saved",
              {"markup_changed d1 r3", "checkout_changed d1 by -", "document_changed d1 v3 by Alice"}},
             {&bob, cmd::SaveDocument{"d1", 2, pdf}, "share.library.staleBy", {}},
             // Markup too large for a check-in is refused before the new version is written.
             {&bob,
              cmd::CheckIn{"d1", 3, pdf, {FreeValue{{"id", "big"}, {"p", std::string(kMarkupItemLimit, 'x')}}}, "b1"},
              "share.markup.tooLarge",
              {}},
             {&bob, cmd::OpenVersion{"d1", 3}, "ok:version", {}},
             {&bob, cmd::OpenVersion{"d1", 7}, "share.history.gone", {}},
         });
    // The restored version came back with the markup it had.
    const auto state = std::get<resp::Markup>(std::get<Response>(office.run(bob, cmd::Markup{"d1", 0}))).state;
    // The check-in had replaced the two seeded marks with m1 alone, at x 5. Both are back, and m1
    // has x 0 again.
    ASSERT_EQ(state.items.size(), 2u);
    EXPECT_EQ(state.items[0].id, "m1");
    EXPECT_EQ(state.items[0].value, item("m1"));
    const auto history = std::get<resp::History>(std::get<Response>(office.run(bob, cmd::ListHistory{"d1"}))).entries;
    // The newest entry comes first: the restore, the check-in, then the file as it was found.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].kind, "restore");
    EXPECT_EQ(history[0].restored_from, std::optional<std::uint64_t>(1));
    EXPECT_EQ(history[1].kind, "check_in");
    EXPECT_EQ(history[2].kind, "found");
}

TEST(Engine, MarkupHoldsBelongToTheSessionAndThePerson) {
    Office office;
    // A hold is tied to person and session, and it outlives a change: after Alice's put, Bob is
    // still told that m1 is busy. The number after the mark's id is the revision the change is
    // based on, 0 for a mark not seen before. Bob's release with Alice's session answers done
    // without effect, and so does deleting a mark that does not exist.
    play(office,
         {
             {&alice, cmd::HoldMarkup{"d1", "m1", "a1"}, "ok:done", {"holds_changed d1"}},
             {&alice, cmd::HoldMarkup{"d1", "m1", "a1"}, "ok:done", {}},
             {&alice, cmd::HoldMarkup{"d1", "m1", "a2"}, "share.markup.busy", {}},
             {&bob, cmd::HoldMarkup{"d1", "m1", "a1"}, "share.markup.busy", {}},
             {&bob, cmd::PutMarkup{"d1", "m1", 0, item("m1"), "a1"}, "share.markup.busy", {}},
             {&bob, cmd::ReleaseMarkup{"d1", "m1", "a1"}, "ok:done", {}},
             {&alice, cmd::PutMarkup{"d1", "m1", 0, item("m1"), "a1"}, "ok:mark_item", {"markup_changed d1 r1"}},
             {&bob, cmd::PutMarkup{"d1", "m1", 0, item("m1", 1), "b1"}, "share.markup.busy", {}},
             {&bob, cmd::DeleteMarkup{"d1", "nothing", 0, "b1"}, "ok:done", {}},
             {&bob, cmd::HoldMarkup{"d2", "m1", "b1"}, "ok:done", {"holds_changed d2"}},
         });
    // After 60 seconds Alice's hold no longer counts, and its end is not announced. Bob's put
    // based on 0 is now refused as stale instead of busy, since m1 is at revision 1; based on 1 it
    // goes through.
    office.advance(60s);
    play(office,
         {
             {&bob, cmd::PutMarkup{"d1", "m1", 0, item("m1", 1), "b2"}, "share.markup.staleBy", {}},
             {&bob, cmd::PutMarkup{"d1", "m1", 1, item("m1", 1), "b2"}, "ok:mark_item", {"markup_changed d1 r2"}},
             {&alice, cmd::HoldMarkup{"d1", "m1", "a1"}, "ok:done", {"holds_changed d1"}},
             {&bob, cmd::HoldMarkup{"d2", "m2", "b2"}, "ok:done", {"holds_changed d2"}},
         });
    // Alice's last connection ends: her hold goes, Bob's stay.
    office.engine().release_session_holds(alice.user_id);
    EXPECT_EQ(office.news(), std::vector<std::string>{"holds_changed d1"});
    // Bob's hold on d2 is still there to be released, so ending Alice's connection touched only
    // hers.
    office.engine().release_session_holds(bob.user_id);
    EXPECT_EQ(office.news(), std::vector<std::string>{"holds_changed d2"});
}

TEST(Engine, ThePersonsLastConnectionEndsTheirCheckOuts) {
    Office office;
    // Alice's two check-outs come from different windows. The one on d1 also stops Bob from
    // holding a mark there, so he ends up with nothing to release.
    play(office, {
                     {&alice, cmd::CheckOut{"d1", 1, "a1"}, "ok:saved", {"checkout_changed d1 by Alice"}},
                     {&alice, cmd::CheckOut{"d2", 1, "a2"}, "ok:saved", {"checkout_changed d2 by Alice"}},
                     {&bob, cmd::HoldMarkup{"d1", "m", "b1"}, "share.checkout.busy", {}},
                 });
    // Bob has neither a hold nor a check-out, so the call is silent and Alice's check-outs remain.
    office.engine().release_session_holds(bob.user_id);
    EXPECT_TRUE(office.news().empty());
    // Only the person's id is passed, so the check-outs of a1 and a2 both end, with one notice for
    // each document.
    office.engine().release_session_holds(alice.user_id);
    EXPECT_EQ(office.news(), (std::vector<std::string>{"checkout_changed d1 by -", "checkout_changed d2 by -"}));
    EXPECT_TRUE(office.engine().checkouts().empty());
}

TEST(Engine, CatchUpFromTheRing) {
    Office office(false);
    Engine& e = office.engine();
    // Nothing has been announced yet, so the counter is still at its starting number.
    EXPECT_EQ(e.news_counter(), 5000u);
    EXPECT_EQ(e.catch_up(5000), (News{5000, false, {}}));
    // Position 0 lies before anything the ring can supply, so the client is told to start over and
    // gets no notices.
    EXPECT_EQ(e.catch_up(0), (News{5000, true, {}}));
    // More notices than the ring holds, so the oldest ones are pushed out.
    for (int i = 0; i < 5000; ++i) e.push_notice(What{});
    const std::uint64_t h = e.news_counter();
    EXPECT_EQ(h, 10000u);
    EXPECT_EQ(e.notices().size(), kNoticeRingCapacity);
    // The counter is at 10000 and the ring holds 5905 to 10000. A client at 5903 still needs 5904,
    // which is gone, so it must start over. A client at 5904 needs 5905 onwards and gets all 4096.
    EXPECT_TRUE(e.catch_up(h - 4097).start_over);
    EXPECT_EQ(e.catch_up(h - 4096).notices.size(), 4096u);
    EXPECT_EQ(e.catch_up(h - 4096).notices.front().seq, h - 4095);
    EXPECT_EQ(e.catch_up(h - 10).notices.size(), 10u);
    EXPECT_EQ(e.catch_up(h), (News{h, false, {}}));
    // A position the engine has not reached yet also means starting over, not an empty answer.
    EXPECT_EQ(e.catch_up(h + 1), (News{h, true, {}}));
}

TEST(Engine, TheOfficeBookSetsHowManyOldVersionsAreKept) {
    Office office;
    office.engine().with_book([](BookStore& store) { store.change([](Book& b) { b.versions_kept = 2; }); });
    // The setting is read when the library is opened.
    ASSERT_FALSE(office.engine().set_library_folder(office.lib()).has_value());
    // Here v is the version each save is based on, so the four saves produce versions 2 to 5.
    for (std::uint64_t v = 1; v <= 4; ++v)
        ASSERT_EQ(office.step(alice, cmd::SaveDocument{"d1", v, office.pdf()}), "ok:saved") << v;
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(office.lib() / ".vellumo-share" / "versions" / "d1"))
        kept.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(kept.begin(), kept.end());
    // With two old versions kept, 3 and 4 remain, each with its markup, while 1 and 2 are gone.
    // Version 5 is the current one and is not among the old versions.
    EXPECT_EQ(kept, (std::vector<std::string>{"3.markup.json", "3.pdf", "4.markup.json", "4.pdf"}));
}

TEST(Engine, AnotherFolderEndsCheckOutsAndNeverRepeatsAnId) {
    Office office;
    const fs::path other = office.root() / "other";
    test::qpdf_empty(other / "c.pdf");
    // The check-out has to exist before the change of folder, so that its end can be seen.
    play(office, {{&alice, cmd::CheckOut{"d2", 1, "a1"}, "ok:saved", {"checkout_changed d2 by Alice"}}});
    ASSERT_FALSE(office.engine().set_library_folder(other).has_value());
    // The check-out ends before the new library is announced.
    EXPECT_EQ(office.news(), (std::vector<std::string>{"checkout_changed d2 by -", "library_changed"}));
    const auto rows = std::get<resp::Documents>(std::get<Response>(office.run(vic, cmd::ListDocuments{}))).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "d3");  // not d1: a client's old d1 must not reach c.pdf
    // Alice's old id must be refused here instead of saving over a file of the new folder.
    play(office, {{&alice, cmd::SaveDocument{"d1", 1, office.pdf()}, "share.library.notFound", {}}});
    // Back to the first folder: its own ids again, and new files still above all.
    test::qpdf_empty(office.lib() / "z.pdf");
    ASSERT_FALSE(office.engine().set_library_folder(office.lib()).has_value());
    const auto back = std::get<resp::Documents>(std::get<Response>(office.run(vic, cmd::ListDocuments{}))).rows;
    ASSERT_EQ(back.size(), 3u);
    // This folder itself has used only d1 and d2, but c.pdf took d3 in the other one, so z.pdf
    // gets d4.
    EXPECT_EQ(back[2].id, "d4");
    EXPECT_EQ(back[2].name, "z.pdf");
    // Clearing: the library commands answer that there is none.
    ASSERT_FALSE(office.engine().set_library_folder(std::nullopt).has_value());
    // Clearing the folder removes it from the office book too, not only from the running engine.
    EXPECT_FALSE(office.engine().book().book().library.has_value());
    play(office, {{&vic, cmd::ListDocuments{}, "share.library.none", {}}});
}

TEST(Engine, AFolderThatCannotBeChosenChangesNothing) {
    Office office;
    // Declared with auto, this is a copy and not a reference, so it keeps the old state for the
    // comparison below.
    const auto before = office.engine().book().book();
    auto missing = office.engine().set_library_folder(office.root() / "missing");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->said.key, "share.library.missing");
    // The office book cannot be written: the book stays as it was, and so does the library.
    fs::create_directories(office.root() / "office" / "office.json.tmp" / "blocker");
    const fs::path other = office.root() / "other";
    test::qpdf_empty(other / "c.pdf");
    // The folder itself could be used, but a non-empty directory stands where the book's temporary
    // file goes, so saving the book fails.
    auto failed = office.engine().set_library_folder(other);
    ASSERT_TRUE(failed.has_value());
    // The kind is Internal because the cause is the failed write, not the choice of folder.
    EXPECT_EQ(failed->kind, CommandError::Kind::Internal);
    EXPECT_EQ(office.engine().book().book(), before);
    EXPECT_EQ(office.engine().library()->folder(), office.lib());
    office.news();
    // d1 still opens, so the first library goes on serving requests after the failed change.
    play(office, {{&vic, cmd::OpenDocument{"d1"}, "ok:document", {}}});
}

TEST(Engine, RevokedComputersAndRemovedPeopleAreDeniedEachRequest) {
    Office office;
    // The copy gets an old name and a lower role on purpose, to see whether the engine believes
    // the caller or the book.
    Actor a = alice;
    a.display_name = "stale name";
    a.role = Role::Viewer;
    // A session is named by the computer's id and the text stored when the person was created,
    // "t1" for Alice. The actor is passed by reference and brought up to date from the book, so
    // the role is Editor again afterwards.
    auto ok = office.engine().execute_for_session({10, "t1"}, a, cmd::Whoami{});
    EXPECT_EQ(std::get<resp::Whoami>(std::get<Response>(ok)).actor.display_name, "Alice");
    EXPECT_EQ(a.role, Role::Editor);
    struct Row {
        std::int64_t computer;
        std::string created;
        std::string expected;
    };
    // Computer 11 is revoked and 99 is not in the book, and both get the same answer. In the last
    // row the computer is good, but the creation text does not belong to the account with Alice's
    // id.
    for (const Row& row : std::vector<Row>{{11, "t1", "share.denied.deviceRevoked"},
                                           {99, "t1", "share.denied.deviceRevoked"},
                                           {10, "another", "share.denied.accountGone"}}) {
        Actor actor = alice;
        // The same actor is sent twice, so a first denial must not leave it in a state that lets
        // the second request through.
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(outcome(office.engine().execute_for_session({row.computer, row.created}, actor, cmd::Whoami{})),
                      row.expected);
    }
    // A password changed since the sign-in leaves the session running.
    office.engine().book().book().people[0].password_hash = "$argon2id$another";
    Actor changed = alice;
    EXPECT_EQ(outcome(office.engine().execute_for_session({10, "t1"}, changed, cmd::Whoami{})), "ok:whoami");
    // Index 1 is Bob. A suspended account gets the same answer as one that is gone.
    office.engine().book().book().people[1].suspended = true;
    Actor b = bob;
    EXPECT_EQ(outcome(office.engine().execute_for_session({10, "t2"}, b, cmd::Whoami{})), "share.denied.accountGone");
}

TEST(Engine, ListingsReuseAFreshRescanAndTheTickAnnouncesChanges) {
    Office office;
    office.news();
    test::qpdf_empty(office.lib() / "late.pdf");
    auto rows = std::get<resp::Documents>(std::get<Response>(office.run(vic, cmd::ListDocuments{}))).rows;
    EXPECT_EQ(rows.size(), 2u);  // the rescan made when the folder was chosen is less than a second old
    // The clock has not moved, so the tick rescans even though the last scan is fresh.
    office.engine().tick();
    EXPECT_EQ(office.news(), std::vector<std::string>{"library_changed"});
    // Nothing changed on disk since the last tick, so no notice is queued.
    office.engine().tick();
    EXPECT_TRUE(office.news().empty());
    rows = std::get<resp::Documents>(std::get<Response>(office.run(vic, cmd::ListDocuments{}))).rows;
    EXPECT_EQ(rows.size(), 3u);
    // A second later a listing rescans again itself.
    test::qpdf_empty(office.lib() / "later.pdf");
    // The last scan is now one second old, which is the age at which a listing stops reusing it.
    office.advance(1s);
    play(office, {{&vic, cmd::ListDocuments{}, "ok:documents", {"library_changed"}}});
}

TEST(Engine, ADiskChangeFoundDuringASaveIsAnnounced) {
    Office office;
    office.news();
    test::qpdf_empty(office.lib() / "appeared.pdf");
    // The clock stands still here as well, yet the save notices the new file. The folder's change
    // is announced before the save's own.
    play(office, {{&alice,
                   cmd::SaveDocument{"d1", 1, office.pdf()},
                   "ok:saved",
                   {"library_changed", "document_changed d1 v2 by Alice"}}});
}

TEST(Engine, CompletedWritesAreAnnouncedWhenALaterStepFails) {
    Office office;
    const fs::path state = office.lib() / ".vellumo-share";
    // The markup layer of d1 cannot be written: the check-in's new version stays and is announced.
    play(office, {{&alice, cmd::CheckOut{"d1", 1, "a1"}, "ok:saved", {"checkout_changed d1 by Alice"}}});
    // A non-empty folder stands where the temporary markup file would be written, so that write
    // must fail.
    fs::create_directories(state / "markup" / "d1.json.saving" / "x");
    // The answer is an error, but version 2 is already on disk and is announced. No markup or
    // check-out notice follows, because the command stopped before those steps.
    play(office, {{&alice,
                   cmd::CheckIn{"d1", 1, office.pdf(), {item("m")}, "a1"},
                   "share.err.internal",
                   {"document_changed d1 v2 by Alice"}}});
    EXPECT_EQ(office.engine().library()->index().docs.at("d1").version, 2u);
    // The index cannot be written: an added document is still answered and announced,
    // and a change that a rescan found is announced too.
    fs::remove(state / "index.json");
    // A non-empty folder takes the place of the index, so it cannot be written from here on.
    fs::create_directories(state / "index.json" / "x");
    // The failure shows only on standard error, so that output is captured to check the message.
    testing::internal::CaptureStderr();
    play(office, {{&alice, cmd::AddDocument{"new", office.pdf()}, "ok:saved", {"library_changed"}}});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("index.json could not be written"), std::string::npos);
    test::qpdf_empty(office.lib() / "seen.pdf");
    office.engine().tick();
    EXPECT_EQ(office.news(), std::vector<std::string>{"library_changed"});
    // The document was added as "new" and is stored with the extension .pdf.
    EXPECT_TRUE(fs::exists(office.lib() / "new.pdf"));
}

TEST(Engine, OpensWithoutTheLibraryItsBookNamesWhenThatFolderIsGone) {
    Scratch scratch;
    BookStore store = BookStore::load(scratch.path() / "office");
    set_library(store.book(), (scratch.path() / "deleted").string());
    // The engine below loads the book from disk, so the folder's name must be saved first.
    store.save();
    const auto ms = [] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    const std::uint64_t before = ms();
    testing::internal::CaptureStderr();
    // No clock is passed, so this engine runs on its default one.
    Engine engine(BookStore::load(scratch.path() / "office"), "hostbox");
    testing::internal::GetCapturedStderr();
    const std::uint64_t after = ms();
    EXPECT_FALSE(engine.has_library());
    // The book keeps the folder's name although it could not be opened; only the running engine
    // goes without.
    EXPECT_EQ(engine.book().book().library, std::optional<std::string>((scratch.path() / "deleted").string()));
    // By default the counter starts at the wall clock in milliseconds. Nothing has been announced,
    // so it must lie between the two readings taken around the constructor.
    EXPECT_GE(engine.news_counter(), before);
    EXPECT_LE(engine.news_counter(), after);
    EXPECT_TRUE(engine.notices().empty());
    EXPECT_EQ(outcome(engine.execute(engine.host_actor(), cmd::ListDocuments{})), "share.library.none");
    EXPECT_TRUE(engine.host_actor().is_host);
    // The host has id 0, apart from the people of the fixture, whose ids begin at 1.
    EXPECT_EQ(engine.host_actor().user_id, 0);
}

}  // namespace
}  // namespace vellumo::share

namespace vellumo::share {
namespace {

// A mark id or session text of 200 characters passes and one of 201 is refused as too long.
// Document ids are answered differently: one that is too long or has the wrong form is simply not
// found.
TEST(EngineMends, EveryIdAndSessionTextHasOneLimit) {
    Office office;
    const std::string long_text(201, 's');
    const std::string just(200, 's');
    play(office, {
                     {&alice, cmd::HoldMarkup{"d1", long_text, "a1"}, "share.err.tooLong", {}},
                     {&alice, cmd::HoldMarkup{"d1", "m1", long_text}, "share.err.tooLong", {}},
                     {&alice, cmd::CheckOut{"d1", 1, long_text}, "share.err.tooLong", {}},
                     {&alice, cmd::RenewCheckOut{"d1", long_text}, "share.err.tooLong", {}},
                     {&alice, cmd::ReleaseMarkup{"d1", "m1", long_text}, "share.err.tooLong", {}},
                     {&alice, cmd::OpenDocument{std::string(65, 'd')}, "share.library.notFound", {}},
                     {&alice, cmd::OpenDocument{"../d1"}, "share.library.notFound", {}},
                     {&alice, cmd::HoldMarkup{"d1", just, just}, "ok:done", {"holds_changed d1"}},
                 });
}

TEST(EngineMends, TheEngineTakesItsOwnLock) {
    Office office;
    const std::uint64_t before = office.engine().news_counter();
    // The threads call run and never play or news, because those move the fixture's own mark_,
    // which has no lock.
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t. The fixture is
    // captured by reference, so the threads must be joined before it is destroyed.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // Each thread adds ten documents under one name, and every addition has to become
                // a document of its own.
                office.run(alice, cmd::AddDocument{"t" + std::to_string(t), office.pdf()});
                office.run(vic, cmd::ListDocuments{});
                office.engine().push_notice(What{What::Kind::OfficeChanged});
                office.engine().tick();
            }
        });
    for (auto& t : threads) t.join();
    const News news = office.engine().catch_up(before);
    ASSERT_FALSE(news.start_over);
    // The notices must be numbered without a gap or a repeat, whichever thread queued them, and
    // the last number must equal the reported high mark.
    std::uint64_t expected = before + 1;
    for (const Notice& n : news.notices) EXPECT_EQ(n.seq, expected++);
    EXPECT_EQ(expected - 1, news.high);
    // The fixture's two files and the 8 times 10 added ones, so no addition was lost.
    EXPECT_EQ(office.engine().library()->index().docs.size(), 2u + 80u);
    // The spaces around the device's name are trimmed before it is stored, as the next line shows.
    EXPECT_EQ(office.engine().register_paired_device(std::nullopt, "  new one  ").size(), 24u);
    EXPECT_EQ(office.engine().with_book([](BookStore& b) { return b.book().devices.back().name; }), "new one");
    EXPECT_EQ(describe(office.engine().notices().back()), "office_changed");
}

}  // namespace
}  // namespace vellumo::share
