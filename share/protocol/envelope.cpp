/*
 * Converts the messages of a sharing connection to JSON text and back. Plain records go through a
 * static form; the choices go through a tag list whose positions match the variant's alternatives,
 * and then through the form of the alternative chosen. Requests and replies nest the codecs for
 * commands, responses and errors. The serialize and parse functions at the end wrap these codecs
 * for a whole message body.
 */
#include "protocol/envelope.hpp"

#include <array>

namespace vellumo::share {

namespace {

using namespace greeting;
using namespace welcome;

const RecordForm<Hello>& hello_form() {
    static const RecordForm<Hello> f{"struct Hello",
                                     {field<&Hello::protocol>("protocol"), field<&Hello::server>("server"),
                                      field<&Hello::office>("office"), field<&Hello::pairing_open>("pairing_open")}};
    return f;
}

// The closing false, here and in the other forms named "struct variant", allows the object form
// only. Hello, Request and Reply leave it out and can be read as arrays too.
const RecordForm<Pair>& pair_form() {
    static const RecordForm<Pair> f{"struct variant Greeting::Pair",
                                    {field<&Pair::device_name>("device_name"), field<&Pair::nonce>("nonce"),
                                     field<&Pair::proof>("proof"), field<&Pair::replaces>("replaces", Presence::Optional)},
                                    false};
    return f;
}

const RecordForm<Authenticate>& authenticate_form() {
    static const RecordForm<Authenticate> f{
        "struct variant Greeting::Authenticate",
        {field<&Authenticate::device_token>("device_token"), field<&Authenticate::login>("login"),
         field<&Authenticate::password>("password")},
        false};
    return f;
}

const RecordForm<Paired>& paired_form() {
    static const RecordForm<Paired> f{
        "struct variant Welcome::Paired", {field<&Paired::device_token>("device_token"), field<&Paired::proof>("proof")},
        false};
    return f;
}

const RecordForm<Authenticated>& authenticated_form() {
    static const RecordForm<Authenticated> f{
        "struct variant Welcome::Authenticated", {field<&Authenticated::actor>("actor")}, false};
    return f;
}

const RecordForm<Refused>& refused_form() {
    static const RecordForm<Refused> f{
        "struct variant Welcome::Refused", {field<&Refused::reason>("reason"), field<&Refused::said>("said")}, false};
    return f;
}

const RecordForm<Request>& request_form() {
    static const RecordForm<Request> f{"struct Request",
                                       {field<&Request::id>("id"), field<&Request::command>("command")}};
    return f;
}

// The result field is handled by Codec<ReplyResult> below, which adds the "Ok" or "Err" layer.
const RecordForm<Reply>& reply_form() {
    static const RecordForm<Reply> f{"struct Reply", {field<&Reply::id>("id"), field<&Reply::result>("result")}};
    return f;
}

// These two lists follow the order of the alternatives in Greeting and Welcome. The writers index
// them with index(), and the readers compare the found position with fixed numbers, so a
// reordering has to be made in the variant, the list and the reader together.
constexpr std::array<std::string_view, 2> kGreetingTags = {"pair", "authenticate"};
constexpr std::array<std::string_view, 3> kWelcomeTags = {"paired", "authenticated", "refused"};
// Only the reader uses this list. The writer spells out both keys itself, so a renamed key must be
// changed there as well.
constexpr std::array<std::string_view, 2> kResultTags = {"Ok", "Err"};

const AdjacentForm kGreeting{"Greeting", "greeting", "args", kGreetingTags};
const AdjacentForm kWelcome{"Welcome", "welcome", "args", kWelcomeTags};

// Both greetings carry arguments, so the answer is empty for either tag and a greeting without
// "args" is refused instead of being filled with defaults.
auto no_unit = [](std::size_t) { return std::optional<Greeting>{}; };

template <typename T>
std::string write_one(const T& value) {
    std::string out;
    Writer w(out);
    Codec<T>::write(w, value);
    return out;
}

// T appears only in the return type and cannot be deduced, so callers have to name it, unlike with
// write_one.
template <typename T>
T parse_one(std::string_view body) {
    return read_text(body, [](Cursor& c) { return Codec<T>::read(c); });
}

}  // namespace

// The protocol number is only read here, not compared with kProtocolVersion; that is up to the
// caller.
Hello Codec<Hello>::read(Cursor& c) { return read_record(c, hello_form()); }
void Codec<Hello>::write(Writer& w, const Hello& h) { write_record(w, hello_form(), h); }

Greeting Codec<Greeting>::read(Cursor& c) {
    return read_adjacent<Greeting>(
        c, kGreeting,
        [](Cursor& content, std::size_t tag) -> Greeting {
            // The list has two tags, so a position other than 0 means "authenticate". A third
            // greeting would need its own test here, or it would be read as an Authenticate.
            if (tag == 0) return read_record(content, pair_form());
            return read_record(content, authenticate_form());
        },
        no_unit);
}

void Codec<Greeting>::write(Writer& w, const Greeting& g) {
    w.begin_object();
    w.key("greeting");
    w.string(kGreetingTags[g.index()]);
    // Written unconditionally, because each greeting has an argument record.
    w.key("args");
    // Not being a Pair leaves only Authenticate. With a third alternative, std::get would throw
    // std::bad_variant_access for it.
    if (const auto* p = std::get_if<Pair>(&g))
        write_record(w, pair_form(), *p);
    else
        write_record(w, authenticate_form(), std::get<Authenticate>(g));
    w.end_object();
}

Welcome Codec<Welcome>::read(Cursor& c) {
    return read_adjacent<Welcome>(
        c, kWelcome,
        [](Cursor& content, std::size_t tag) -> Welcome {
            // The numbers are positions in kWelcomeTags: "paired" is 0, "authenticated" is 1, and
            // "refused", at 2, falls through to the last return.
            if (tag == 0) return read_record(content, paired_form());
            if (tag == 1) return read_record(content, authenticated_form());
            return read_record(content, refused_form());
        },
        [](std::size_t) { return std::optional<Welcome>{}; });
}

void Codec<Welcome>::write(Writer& w, const Welcome& v) {
    w.begin_object();
    w.key("welcome");
    w.string(kWelcomeTags[v.index()]);
    w.key("args");
    // The same three cases as in the reader, chosen by type here; a new alternative needs a branch
    // in both.
    if (const auto* p = std::get_if<Paired>(&v))
        write_record(w, paired_form(), *p);
    else if (const auto* a = std::get_if<Authenticated>(&v))
        write_record(w, authenticated_form(), *a);
    else
        write_record(w, refused_form(), std::get<Refused>(v));
    w.end_object();
}

Request Codec<Request>::read(Cursor& c) { return read_record(c, request_form()); }
void Codec<Request>::write(Writer& w, const Request& r) { write_record(w, request_form(), r); }

ReplyResult Codec<ReplyResult>::read(Cursor& c) {
    // The stated return type lets the two branches return different types, each converted to the
    // variant. Position 0 is "Ok" and leads to a Response, position 1 is "Err" and leads to a
    // CommandError.
    return read_one_key<ReplyResult>(c, kResultTags, [](Cursor& value, std::size_t tag) -> ReplyResult {
        if (tag == 0) return Codec<Response>::read(value);
        return Codec<CommandError>::read(value);
    });
}

// Writes an object with exactly one key, as the reader requires. A denied command gives
// {"Err":{"error":"denied","said":...,"message":...}}.
void Codec<ReplyResult>::write(Writer& w, const ReplyResult& r) {
    w.begin_object();
    if (const auto* ok = std::get_if<Response>(&r)) {
        w.key("Ok");
        Codec<Response>::write(w, *ok);
    } else {
        w.key("Err");
        Codec<CommandError>::write(w, std::get<CommandError>(r));
    }
    w.end_object();
}

Reply Codec<Reply>::read(Cursor& c) { return read_record(c, reply_form()); }
void Codec<Reply>::write(Writer& w, const Reply& r) { write_record(w, reply_form(), r); }

std::string serialize_hello(const Hello& v) { return write_one(v); }
// For an Authenticate the text holds the device token, login and password in readable form, so it
// must stay out of logs.
std::string serialize_greeting(const Greeting& v) { return write_one(v); }
std::string serialize_welcome(const Welcome& v) { return write_one(v); }
std::string serialize_request(const Request& v) { return write_one(v); }
std::string serialize_reply(const Reply& v) { return write_one(v); }

Hello parse_hello(std::string_view body) { return parse_one<Hello>(body); }
Greeting parse_greeting(std::string_view body) { return parse_one<Greeting>(body); }
Welcome parse_welcome(std::string_view body) { return parse_one<Welcome>(body); }
Request parse_request(std::string_view body) { return parse_one<Request>(body); }
// An id of 0 gets no special treatment here; the caller has to tell pushed news from the answer to
// a request.
Reply parse_reply(std::string_view body) { return parse_one<Reply>(body); }

}  // namespace vellumo::share
