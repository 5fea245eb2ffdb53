#include "shell/services.hpp"
#include "shell/ipc_guard.hpp"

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
