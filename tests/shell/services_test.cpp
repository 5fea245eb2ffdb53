#include "shell/services.hpp"
#include "shell/ipc_guard.hpp"
#include "shell/ipc_parts.hpp"

#include <gtest/gtest.h>

using namespace vellumo::shell;

TEST(Services, CapabilityGrantsOnlyTheListedCommands) {
    for (const char* granted : {"plugin:window|set_title", "plugin:window|theme", "plugin:window|set_theme",
                                "plugin:window|close", "plugin:window|destroy", "plugin:dialog|message",
                                "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:opener|open_url"})
        EXPECT_TRUE(capability_allows(granted)) << granted;
    for (const char* refused : {"plugin:process|exit", "plugin:shell|execute", "plugin:window|set_title ",
                                "plugin:Window|set_title", "plugin:fs|read_file"})
        EXPECT_FALSE(capability_allows(refused)) << refused;
    EXPECT_EQ(capability_refusal("plugin:shell|execute"), "shell.execute not allowed by the window's capability");
}

TEST(Services, OpenerOpensOnlyWebMailAndTelephoneAddresses) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/x", true}, {"http://example.org", true}, {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:a@b.c", true},          {"tel:+3212345", true},      {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},  {"vellumo://localhost/", false}, {"https://", false},
        {"ftp://x", false},              {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}

// The IPC endpoint's guards: the body's size limit and the main-frame check.
TEST(IpcGuard, BodyLimitAndMainFrame) {
    const std::string text(3000000, 'x');
    GInputStream* in = g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr);
    EXPECT_EQ(vellumo::shell::read_request_body(in, text.size()), text);
    g_object_unref(in);
    in = g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr);
    EXPECT_FALSE(vellumo::shell::read_request_body(in, text.size() - 1).has_value());
    g_object_unref(in);
    EXPECT_EQ(vellumo::shell::read_request_body(nullptr), "");

    using vellumo::shell::sent_by_main_frame;
    const char* page = "vellumo://localhost/index.html#viewer";
    EXPECT_TRUE(sent_by_main_frame("vellumo://localhost/index.html", page));
    for (const char* other : {"vellumo://localhost/app-icon.png", "about:blank", "", "vellumo://localhost/index.htm"})
        EXPECT_FALSE(sent_by_main_frame(other, page)) << other;
    EXPECT_FALSE(sent_by_main_frame(nullptr, page));
    EXPECT_FALSE(sent_by_main_frame("vellumo://localhost/index.html", nullptr));
}

// The script message way in: only a message of the channel's shape with this
// run's token is read, and a body past the limit (counted as the bytes its
// Base64 stands for) is answered with the limit's text.
TEST(IpcGuard, ScriptMessages) {
    JSCContext* context = jsc_context_new();
    const std::string token = "t0k3n";
    struct Case {
        const char* message;  // a JS expression
        std::size_t limit;
        const char* refusal;  // nullptr: read
    };
    const Case cases[] = {
        {"({token: 't0k3n', name: 'get_app_version', contentType: 'application/json', body: '{}'})", 16, nullptr},
        {"({token: 't0k3n', name: 'x', contentType: 'application/octet-stream', body: 'AQID', base64: true})", 3,
         nullptr},
        {"({token: 't0k3n', name: 'x', contentType: 'application/octet-stream', body: 'AQID', base64: true})", 2,
         kTooLarge},
        {"({token: 't0k3n', name: 'x', contentType: 'application/octet-stream', body: 'AQI=', base64: true})", 2,
         nullptr},
        {"({token: 't0k3n', name: 'x', contentType: 'application/json', body: '{\"a\":1}'})", 6, kTooLarge},
        {"({token: 'other', name: 'x', contentType: 'application/json', body: '{}'})", 16, kRefused},
        {"({name: 'x', contentType: 'application/json', body: '{}'})", 16, kRefused},
        {"({token: '', name: 'x', contentType: 'application/json', body: '{}'})", 16, kRefused},
        {"({token: 't0k3n', name: 'x', body: '{}'})", 16, kRefused},
        {"({token: 't0k3n', name: 'x', contentType: 'application/octet-stream', body: new Uint8Array(3)})", 16,
         kRefused},
        {"'t0k3n'", 16, kRefused},
    };
    for (const auto& c : cases) {
        JSCValue* message = jsc_context_evaluate(context, c.message, -1);
        auto read = read_message_request(message, token, c.limit);
        g_object_unref(message);
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<const char*>(read)) << c.message;
            EXPECT_STREQ(std::get<const char*>(read), c.refusal) << c.message;
        } else {
            EXPECT_TRUE(std::holds_alternative<MessageRequest>(read)) << c.message;
        }
    }
    // The same token in another run's channel is refused: the token is compared whole.
    JSCValue* message = jsc_context_evaluate(
        context, "({token: 't0k3n', name: 'x', contentType: 'application/x-vellumo-args', body: 'AAAAAnt9Bw==', base64: true})",
        -1);
    EXPECT_EQ(std::get<const char*>(read_message_request(message, "t0k3n!")), std::string(kRefused));
    auto read = read_message_request(message, token);
    g_object_unref(message);
    auto payload = message_payload(std::get<MessageRequest>(std::move(read)));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->kind, vellumo::app::Payload::Kind::JsonWithBinary);
    EXPECT_EQ(payload->text(), std::string("\0\0\0\2{}\7", 7));
    MessageRequest broken{"x", vellumo::app::Payload::Kind::Raw, "A===", true};
    EXPECT_FALSE(message_payload(std::move(broken)).has_value());
    g_object_unref(context);
}

namespace {

GInputStream* stream_of(const std::string& text) {
    return g_memory_input_stream_new_from_data(g_memdup2(text.data(), text.size()), static_cast<gssize>(text.size()),
                                               g_free);
}

// Stages `text` as the part at `offset` of a body of `total` bytes.
const char* stage(PartStore& store, const std::string& id, std::size_t offset, std::size_t total,
                  const std::string& text) {
    GInputStream* in = stream_of(text);
    const char* refusal = store.stage(id, offset, total, in);
    g_object_unref(in);
    return refusal;
}

std::string joined(const std::vector<GBytes*>& chunks) {
    std::string out;
    for (GBytes* b : chunks) {
        gsize n = 0;
        const auto* d = static_cast<const char*>(g_bytes_get_data(b, &n));
        out.append(d, n);
        g_bytes_unref(b);
    }
    return out;
}

}  // namespace

// A request body in parts: its parts in any order make the body, claimed once;
// a body past the limit is refused with the limit's text before any part is
// read; a part that does not fit is refused and spoils the body.
TEST(IpcParts, StagedBodies) {
    PartStore store(10);
    EXPECT_EQ(stage(store, "a", 6, 10, "ghij"), nullptr);
    EXPECT_FALSE(store.claim("a").has_value());  // incomplete
    EXPECT_EQ(stage(store, "a", 0, 10, "abcdef"), nullptr);
    auto body = store.claim("a");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(std::string(body->data.get(), body->size), "abcdefghij");
    EXPECT_FALSE(store.claim("a").has_value());  // taken

    struct Case {
        const char* label;
        std::size_t offset, total;
        std::string text;
        const char* refusal;
    };
    const Case cases[] = {
        {"past the limit", 0, 11, "x", kTooLarge},
        {"running past the body's end", 8, 10, "xyz", kPartRefused},
        {"beginning past the body's end", 11, 10, "", kPartRefused},
        {"of another total", 2, 9, "x", kPartRefused},
        {"more bytes than the body has left", 0, 10, "abcdefghi", kPartRefused},
    };
    for (const auto& c : cases) {
        const std::string id = c.label;
        EXPECT_EQ(stage(store, id, 0, 10, "01"), nullptr) << c.label;
        EXPECT_EQ(stage(store, id, c.offset, c.total, c.text), c.refusal) << c.label;
        // Refused by the limit, the body keeps what it had; else it is gone, and
        // completing it does not make it claimable.
        EXPECT_EQ(stage(store, id, 2, 10, "23456789"), nullptr) << c.label;
        EXPECT_EQ(store.claim(id).has_value(), c.refusal == kTooLarge) << c.label;
    }
    EXPECT_EQ(stage(store, "d", 0, 0, ""), nullptr);
    EXPECT_EQ(store.claim("d")->size, 0u);
}

// A reply held in chunks is read in ranges across them; a range outside it, or
// of a reply not held, is refused; it is let go once all of it has been read.
TEST(IpcParts, HeldReplies) {
    PartStore store;
    GBytes* head = g_bytes_new("0123", 4);
    GBytes* parts = g_bytes_new("456789", 6);
    const std::string id = store.hold({head, parts});
    g_bytes_unref(head);
    g_bytes_unref(parts);
    EXPECT_NE(store.hold({}), id);
    EXPECT_FALSE(store.slice(id, 0, 11).has_value());
    EXPECT_FALSE(store.slice(id, 5, 4).has_value());
    EXPECT_FALSE(store.slice("no-such", 0, 1).has_value());
    EXPECT_EQ(joined(*store.slice(id, 6, 10)), "6789");
    EXPECT_EQ(joined(*store.slice(id, 2, 6)), "2345");
    EXPECT_EQ(joined(*store.slice(id, 0, 2)), "01");
    EXPECT_FALSE(store.slice(id, 0, 2).has_value());  // read whole: let go
}
