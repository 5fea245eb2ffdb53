// The GTK window, the WebKitGTK view, the asset scheme, the IPC endpoint, window
// events, drag and drop, and the single-instance listener.
//
// Main thread, but for Shell::emit and the reply sinks, which may be called from
// any thread and hand their work to the main loop.
#include "shell/shell.hpp"

#include "app/document_shelf.hpp"
#include "platform/base64.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "shell/bridge_script.hpp"
#include "shell/dialogs.hpp"
#include "shell/graphics.hpp"
#include "shell/ipc_guard.hpp"
#include "shell/ipc_parts.hpp"
#include "shell/sealed_memory.hpp"
#include "shell/services.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <tuple>
#include <vector>

namespace vellumo::shell {

namespace {

constexpr const char* kIpcPrefix = "/__ipc/";
// Every path of the endpoint, the parts' too, begins so.
constexpr const char* kEndpointPrefix = "/__ipc";
constexpr const char* kPartPrefix = "/__ipc-part/";
constexpr const char* kReplyPartPrefix = "/__ipc-reply/";
constexpr const char* kPartsReply = "application/x-vellumo-parts";
constexpr const char* kMappedReplyType = "application/x-vellumo-mapped";
// A reply at least this long goes to the page as sealed memory, where the web
// process extension is loaded (web_extension.cpp).
constexpr std::size_t kMappedReply = std::size_t{1} << 20;

// Under automation only, with VELLUMO_TEST_INPUT_LAG_MS set: every key, button,
// pointer move and scroll reaches the web view that many milliseconds late, in
// the order they came, as input does on a loaded machine. The window tests use
// it to show that what a person does next (a menu chosen) waits behind what
// they did before (a key pressed), while a script sent straight to the page
// overtakes both.
class InputLag {
public:
    static void install(WebKitWebView* view) {
        const char* text = g_getenv("VELLUMO_TEST_INPUT_LAG_MS");
        const guint ms = text ? static_cast<guint>(std::strtoul(text, nullptr, 10)) : 0;
        if (ms == 0) return;
        auto* lag = new InputLag{GTK_WIDGET(view), ms};
        for (const char* signal : {"key-press-event", "key-release-event", "button-press-event", "button-release-event",
                                   "motion-notify-event", "scroll-event"})
            g_signal_connect(view, signal, G_CALLBACK(on_input), lag);
        g_object_weak_ref(
            G_OBJECT(view), [](gpointer p, GObject*) { delete static_cast<InputLag*>(p); }, lag);
    }

private:
    InputLag(GtkWidget* view, guint ms) : view_(view), ms_(ms) {}
    ~InputLag() {
        for (GdkEvent* e : waiting_) gdk_event_free(e);
        for (guint id : timers_) g_source_remove(id);
    }

    static gboolean on_input(GtkWidget*, GdkEvent* event, gpointer p) {
        auto* self = static_cast<InputLag*>(p);
        if (self->replaying_) return FALSE;  // the late delivery: WebKit's own handler takes it
        // A key the page left alone comes back from WebKit, to go to the window:
        // it passes at once, or WebKit would take the next key for it.
        const auto known = std::find(self->delivered_.begin(), self->delivered_.end(), signature(event));
        if (known != self->delivered_.end()) {
            self->delivered_.erase(known);
            return FALSE;
        }
        self->waiting_.push_back(gdk_event_copy(event));
        self->timers_.push_back(g_timeout_add(self->ms_, deliver, self));
        return TRUE;
    }

    static std::tuple<int, guint32, guint> signature(const GdkEvent* e) {
        const bool key = e->type == GDK_KEY_PRESS || e->type == GDK_KEY_RELEASE;
        return {e->type, gdk_event_get_time(e), key ? e->key.hardware_keycode : 0u};
    }

    static gboolean deliver(gpointer p) {
        auto* self = static_cast<InputLag*>(p);
        self->timers_.erase(self->timers_.begin());
        GdkEvent* e = self->waiting_.front();
        self->waiting_.erase(self->waiting_.begin());
        if (e->type == GDK_KEY_PRESS || e->type == GDK_KEY_RELEASE) {
            self->delivered_.push_back(signature(e));
            if (self->delivered_.size() > 64) self->delivered_.erase(self->delivered_.begin());
        }
        self->replaying_ = true;
        gtk_widget_event(self->view_, e);
        self->replaying_ = false;
        gdk_event_free(e);
        return G_SOURCE_REMOVE;
    }

    GtkWidget* view_;
    guint ms_;
    bool replaying_ = false;
    std::vector<GdkEvent*> waiting_;
    std::vector<guint> timers_;
    std::vector<std::tuple<int, guint32, guint>> delivered_;
};

std::string random_token() {
    unsigned char raw[32];
    std::size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
        if (n <= 0) throw BuildError("the system's random source failed");
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (unsigned char c : raw) {
        t += hex[c >> 4];
        t += hex[c & 15];
    }
    return t;
}

std::string origin() { return std::string(kScheme) + "://" + kHost; }

// Wraps a buffer in GBytes without copying it; the buffer lives until the last
// reference goes (on whichever thread that is).
template <typename Buffer>
GBytes* owned_bytes(Buffer data) {
    auto* heap = new Buffer(std::move(data));
    return g_bytes_new_with_free_func(heap->data(), heap->size(), [](gpointer p) { delete static_cast<Buffer*>(p); },
                                      heap);
}

// A buffer shared with the document shelf.
struct SharedBuffer {
    std::shared_ptr<const app::Bytes> bytes;
    const std::uint8_t* data() const { return bytes->data(); }
    std::size_t size() const { return bytes->size(); }
};

// A response ready to be handed to WebKit: its body in one or more chunks
// (streamed one after the other, never joined) and its content type.
struct Prepared {
    std::vector<GBytes*> chunks;
    const char* content_type = "application/json";
    std::string document_ref;  // X-Vellumo-Ref: the shelf's name of a byte-array reply
    std::vector<std::string> base64;  // the chunks as Base64, for a script message's reply
    int memfd = -1;  // the chunks in a sealed memory file, for the web process extension

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        for (GBytes* b : chunks) g_bytes_unref(b);
        if (memfd >= 0) close(memfd);
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (GBytes* b : chunks) n += g_bytes_get_size(b);
        return n;
    }
};

void finish_prepared(WebKitURISchemeRequest* request, Prepared& body, const char* csp) {
    GInputStream* stream = g_memory_input_stream_new();
    gint64 size = 0;
    for (GBytes* b : body.chunks) {
        size += static_cast<gint64>(g_bytes_get_size(b));
        g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), b);
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_content_type(response, body.content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "Content-Type", body.content_type);
    if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp);
    if (!body.document_ref.empty()) soup_message_headers_append(headers, "X-Vellumo-Ref", body.document_ref.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

template <typename Buffer>
void finish_with(WebKitURISchemeRequest* request, Buffer data, const char* content_type, const char* csp) {
    Prepared body;
    body.chunks.push_back(owned_bytes(std::move(data)));
    body.content_type = content_type;
    finish_prepared(request, body, csp);
}

void finish_refused(WebKitURISchemeRequest* request, const char* why) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

std::string dump(const app::Json& v) { return v.dump(-1, ' ', false, app::Json::error_handler_t::replace); }

// Turns a reply into its response body. Runs on the thread that finished the
// command: the JSON text is written there, and a document in the reply is
// handed on as it is (a JSON value with byte arrays goes as two chunks, the
// framed JSON and the parts), so the window's thread copies nothing.
// Puts every document-sized byte array of a JSON reply on the shelf and names it
// beside its reference: {"$bytes":[o,l],"$ref":name}.
void shelve_parts(app::Json& v, const std::shared_ptr<const app::Bytes>& parts, int depth = 0) {
    if (depth > 16) return;
    if (v.is_object()) {
        auto ref = v.find("$bytes");
        if (v.size() == 1 && ref != v.end() && ref->is_array() && ref->size() == 2 &&
            (*ref)[0].is_number_unsigned() && (*ref)[1].is_number_unsigned()) {
            const auto off = (*ref)[0].get<std::size_t>(), len = (*ref)[1].get<std::size_t>();
            if (len >= app::kShelfMinimum && off <= parts->size() && len <= parts->size() - off)
                v["$ref"] = app::shelve_document({parts, off, len});
            return;
        }
    }
    if (v.is_structured())
        for (auto& e : v) shelve_parts(e, parts, depth + 1);
}

std::unique_ptr<Prepared> prepare_reply(app::Reply reply) {
    using Kind = app::Reply::Kind;
    auto body = std::make_unique<Prepared>();
    switch (reply.kind) {
    case Kind::Json:
        if (reply.text) {
            body->chunks.push_back(owned_bytes(std::move(*reply.text)));
        } else if (!reply.with_parts) {
            body->chunks.push_back(owned_bytes(dump(reply.value)));
        } else {
            auto parts = std::make_shared<const app::Bytes>(std::move(reply.bytes));
            shelve_parts(reply.value, parts);
            std::string text = dump(reply.value);
            const auto n = static_cast<std::uint32_t>(text.size());
            std::string head{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                             static_cast<char>(n)};
            head += text;
            body->chunks.push_back(owned_bytes(std::move(head)));
            body->chunks.push_back(owned_bytes(SharedBuffer{std::move(parts)}));
            body->content_type = "application/x-vellumo-json-bytes";
        }
        break;
    case Kind::Binary:
        body->chunks.push_back(owned_bytes(std::move(reply.bytes)));
        body->content_type = "application/octet-stream";
        break;
    case Kind::ByteArray:
        if (reply.bytes.size() >= app::kShelfMinimum) {
            auto shared = std::make_shared<const app::Bytes>(std::move(reply.bytes));
            body->document_ref = app::shelve_document({shared, 0, shared->size()});
            body->chunks.push_back(owned_bytes(SharedBuffer{std::move(shared)}));
        } else {
            body->chunks.push_back(owned_bytes(std::move(reply.bytes)));
        }
        body->content_type = "application/x-vellumo-bytes";
        break;
    case Kind::Error:
        body->chunks.push_back(owned_bytes(dump(reply.value)));
        body->content_type = "application/x-vellumo-error+json";
        break;
    }
    return body;
}

// Runs fn on the main thread: at once when called there, else from the main loop.
void run_on_main(std::function<void()> fn) {
    auto* f = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
            (*static_cast<std::function<void()>*>(d))();
            return G_SOURCE_REMOVE;
        },
        f, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

// Where a reply is delivered, on the main thread: a scheme request's response
// or a script message's reply. Released on the main thread.
class ReplyTarget {
public:
    virtual ~ReplyTarget() = default;
    // On the thread that finished the command, before finish.
    virtual void prepare(Prepared&) {}
    virtual void finish(Prepared& body) = 0;
};

// Answers a scheme request with the description of a long reply held
// elsewhere: {"id", "size", "contentType"} as `type` (and the X-Vellumo-Ref header).
void finish_described(WebKitURISchemeRequest* request, const char* type, const std::string& id, std::size_t size,
                      const Prepared& body) {
    const app::Json description{{"id", id}, {"size", size}, {"contentType", body.content_type}};
    Prepared described;
    described.chunks.push_back(owned_bytes(description.dump()));
    described.content_type = type;
    described.document_ref = body.document_ref;
    finish_prepared(request, described, nullptr);
}

// A scheme request's response. A long one, when `parts` is given, is held
// there and answered with its description, `application/x-vellumo-parts`,
// which the channel then reads in ranges.
void finish_parted(WebKitURISchemeRequest* request, const std::shared_ptr<PartStore>& parts, Prepared& body) {
    const std::size_t size = body.size();
    if (!parts || size < kPartedReply) return finish_prepared(request, body, nullptr);
    finish_described(request, kPartsReply, parts->hold(body.chunks), size, body);
}

// Long replies handed to the web process extension as sealed memory files.
struct ReplyMapper {
    WebKitWebView* view = nullptr;  // main thread; none once the window is gone
    std::string secret;             // the extension's, given at its start
    std::atomic<bool> available{false};
};

// A reply on its way to the extension: answered once the extension has it
// (`application/x-vellumo-mapped`, its description, the channel then takes
// the buffer from the extension by its id), else in parts.
struct MappedWait {
    WebKitURISchemeRequest* request;
    std::shared_ptr<PartStore> parts;
    std::shared_ptr<ReplyMapper> mapper;
    Prepared body;
    std::string id;
    std::size_t size = 0;
    ~MappedWait() { g_object_unref(request); }

    static void send(WebKitURISchemeRequest* request, std::shared_ptr<PartStore> parts,
                     std::shared_ptr<ReplyMapper> mapper, Prepared& body, std::string id) {
        auto* wait = new MappedWait{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(parts), mapper, {},
                                    std::move(id)};
        wait->body.chunks = std::move(body.chunks);
        body.chunks.clear();
        wait->body.content_type = body.content_type;
        wait->body.document_ref = body.document_ref;
        wait->size = wait->body.size();
        GUnixFDList* fds = g_unix_fd_list_new_from_array(&body.memfd, 1);  // the list owns it now
        body.memfd = -1;
        WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
            kMappedMessage,
            g_variant_new("(sst)", mapper->secret.c_str(), wait->id.c_str(), static_cast<guint64>(wait->size)), fds);
        g_object_unref(fds);
        webkit_web_view_send_message_to_page(mapper->view, message, nullptr, on_reply, wait);
    }

    static void on_reply(GObject* view, GAsyncResult* result, gpointer p) {
        std::unique_ptr<MappedWait> wait(static_cast<MappedWait*>(p));
        GError* error = nullptr;
        WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
        bool taken = false;
        if (reply) {
            GVariant* v = webkit_user_message_get_parameters(reply);
            taken = v && g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(v);
            g_object_unref(reply);
        }
        if (error) {
            // No extension in this web process: the replies go in parts from now on.
            if (g_error_matches(error, WEBKIT_USER_MESSAGE_ERROR, WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE))
                wait->mapper->available = false;
            g_error_free(error);
        }
        if (taken) return finish_described(wait->request, kMappedReplyType, wait->id, wait->size, wait->body);
        finish_parted(wait->request, wait->parts, wait->body);
    }
};

// A scheme request's response: a long one as sealed memory when `mapper` is
// given and the extension is there, else in parts when `parts` is given.
class SchemeTarget final : public ReplyTarget {
public:
    SchemeTarget(WebKitURISchemeRequest* r, std::shared_ptr<PartStore> parts, std::shared_ptr<ReplyMapper> mapper)
        : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))), parts_(std::move(parts)), mapper_(std::move(mapper)) {}
    ~SchemeTarget() override { g_object_unref(request_); }
    // The memory file is filled on the thread that finished the command.
    void prepare(Prepared& body) override {
        if (!mapper_ || !mapper_->available || body.size() < kMappedReply) return;
        std::vector<std::span<const std::byte>> pieces;
        for (GBytes* b : body.chunks) {
            gsize n = 0;
            const auto* data = static_cast<const std::byte*>(g_bytes_get_data(b, &n));
            pieces.emplace_back(data, n);
        }
        body.memfd = sealed_memory_file(pieces);
        if (body.memfd < 0)
            std::cerr << "vellumo: a reply's memory file failed (" << std::strerror(errno) << "): it goes in parts"
                      << std::endl;
    }
    void finish(Prepared& body) override {
        if (body.memfd >= 0 && mapper_->view && mapper_->available)
            return MappedWait::send(request_, parts_, mapper_, body, random_token().substr(0, 32));
        finish_parted(request_, parts_, body);
    }

private:
    WebKitURISchemeRequest* request_;
    std::shared_ptr<PartStore> parts_;
    std::shared_ptr<ReplyMapper> mapper_;
};

// The reply to a request that came as a script message:
// {status, contentType, ref, body, parts?}, the response's fields, its chunks
// as Base64 (script messages carry no typed arrays); a reply in two chunks
// (framed JSON, then the parts) gives the second as `parts`. The Base64 is
// made on the thread that finished the command.
class MessageTarget final : public ReplyTarget {
public:
    MessageTarget(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~MessageTarget() override {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    void prepare(Prepared& body) override {
        for (GBytes* chunk : body.chunks) {
            gsize size = 0;
            const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
            body.base64.push_back(platform::base64_encode(std::span<const std::uint8_t>(data, size)));
        }
    }
    void finish(Prepared& body) override {
        if (body.base64.size() != body.chunks.size()) prepare(body);
        JSCValue* answer = jsc_value_new_object(context_, nullptr, nullptr);
        auto set = [&](const char* key, JSCValue* v) {
            jsc_value_object_set_property(answer, key, v);
            g_object_unref(v);
        };
        set("status", jsc_value_new_number(context_, 200));
        set("contentType", jsc_value_new_string(context_, body.content_type));
        set("ref", body.document_ref.empty() ? jsc_value_new_null(context_)
                                             : jsc_value_new_string(context_, body.document_ref.c_str()));
        set("body", jsc_value_new_string(context_, body.base64.empty() ? "" : body.base64[0].c_str()));
        if (body.base64.size() > 1) set("parts", jsc_value_new_string(context_, body.base64[1].c_str()));
        webkit_script_message_reply_return_value(reply_, answer);
        g_object_unref(answer);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Runs fn on a thread of GLib's pool.
void run_in_thread(std::function<void()> fn) {
    GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_task_set_task_data(task, new std::function<void()>(std::move(fn)),
                         [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    g_task_run_in_thread(task, [](GTask*, gpointer, gpointer data, GCancellable*) {
        (*static_cast<std::function<void()>*>(data))();
    });
    g_object_unref(task);
}

// Below this a request's Base64 is decoded at once, on the window's thread.
constexpr std::size_t kDecodeOnMain = std::size_t{1} << 20;

// One request's way back. Whoever holds the last reference without having
// replied (a body that vanished) answers with an error, so the page's promise
// never hangs; the target is released on the main thread.
class PendingReply {
public:
    explicit PendingReply(std::unique_ptr<ReplyTarget> target) : target_(std::move(target)) {}
    ~PendingReply() {
        std::shared_ptr<ReplyTarget> target = std::move(target_);
        const bool replied = replied_;
        run_on_main([target, replied] {
            if (!replied) {
                auto body = prepare_reply(app::Reply::error("Task failed: the command ended without a reply"));
                target->finish(*body);
            }
        });
    }
    void reply(app::Reply reply) {
        if (replied_.exchange(true)) return;
        std::shared_ptr<Prepared> body = prepare_reply(std::move(reply));
        target_->prepare(*body);
        run_on_main([target = target_, body] { target->finish(*body); });
    }

private:
    std::shared_ptr<ReplyTarget> target_;
    std::atomic<bool> replied_{false};
};

app::ReplySink make_sink(std::unique_ptr<ReplyTarget> target) {
    auto pending = std::make_shared<PendingReply>(std::move(target));
    return [pending](app::Reply r) { pending->reply(std::move(r)); };
}

app::ReplySink make_sink(WebKitURISchemeRequest* request, std::shared_ptr<PartStore> parts = nullptr,
                        std::shared_ptr<ReplyMapper> mapper = nullptr) {
    return make_sink(std::make_unique<SchemeTarget>(request, std::move(parts), std::move(mapper)));
}

// The folder of the program's web process extension: beside the executable,
// or in lib/vellumo/ of an installation; none when it is not there.
std::optional<std::string> web_extensions_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    const auto bin = exe.parent_path();
    for (const auto& dir : {bin / "web-extensions", bin.parent_path() / "lib" / "vellumo" / "web-extensions"})
        if (std::filesystem::exists(dir / "libvellumo-web-extension.so", ec)) return dir.string();
    return std::nullopt;
}

std::vector<std::string> uri_list_paths(GtkSelectionData* data) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    if (!uris) return paths;
    for (gchar** u = uris; *u; ++u) {
        if (gchar* p = g_filename_from_uri(*u, nullptr, nullptr)) {
            gchar* utf8 = g_filename_display_name(p);
            paths.emplace_back(utf8);
            g_free(utf8);
            g_free(p);
        }
    }
    g_strfreev(uris);
    return paths;
}

bool is_dark_theme_name(const gchar* name) {
    if (!name) return false;
    gchar* lower = g_ascii_strdown(name, -1);
    const bool dark = std::strstr(lower, "dark") != nullptr;
    g_free(lower);
    return dark;
}

class Shell final : public app::Host, public ServiceHost {
public:
    Shell(const AppConfig& config, const Options& options, const Callbacks& callbacks)
        : config_(config), options_(options), callbacks_(callbacks), token_(random_token()),
          csp_(config.content_security_policy) {}

    ~Shell() override = default;

    void build();
    void listen_for_later_launches(platform::SingleInstance& instance);
    void stop_listening();

    // Host
    void emit(std::string_view event, const app::Json& payload) override {
        std::string script = "window.__VELLUMO_IPC__ && window.__VELLUMO_IPC__.emit(" + dump(app::Json(event)) +
                             ", " + dump(payload) + ");";
        run_on_main([this, script = std::move(script)] {
            if (view_) webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        });
    }
    void present_main_window() override {
        if (!window_) return;
        gtk_window_deiconify(GTK_WINDOW(window_));
        gtk_widget_show(window_);
        gtk_window_present(GTK_WINDOW(window_));
    }
    bool has_native_dialogs() const override { return true; }
    void choose_files(app::FileChooserRequest request, std::function<void(app::ChosenPaths)> done) override {
        run_on_main([this, request = std::move(request), done = std::move(done)]() mutable {
            dialogs_.choose_files(window(), request, std::move(done));
        });
    }
    void choose_printer(app::PrintRequest request, std::function<void(app::PrintChoice)> done) override {
        run_on_main([this, request = std::move(request), done = std::move(done)]() mutable {
            dialogs_.choose_printer(window(), request, std::move(done));
        });
    }

    // ServiceHost
    GtkWindow* window() override { return window_ ? GTK_WINDOW(window_) : nullptr; }
    void set_close_handler(bool enabled) override { close_handler_ = enabled; }
    void destroy_window() override {
        closing_approved_ = true;
        if (window_) gtk_widget_destroy(window_);
    }
    std::string window_theme() override {
        GtkSettings* s = gtk_settings_get_default();
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        g_object_get(s, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        const bool dark = prefer_dark || is_dark_theme_name(name);
        g_free(name);
        return dark ? "dark" : "light";
    }
    void set_window_theme(std::optional<std::string> theme) override {
        GtkSettings* s = gtk_settings_get_default();
        if (!original_prefer_dark_) {
            gboolean v = FALSE;
            g_object_get(s, "gtk-application-prefer-dark-theme", &v, nullptr);
            original_prefer_dark_ = v;
        }
        const gboolean dark = theme ? (*theme == "dark") : *original_prefer_dark_;
        g_object_set(s, "gtk-application-prefer-dark-theme", dark, nullptr);
    }
    void emit_event(std::string_view event, const app::Json& payload) override { emit(event, payload); }

private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
        static_cast<Shell*>(self)->handle_scheme_request(request);
    }
    void handle_scheme_request(WebKitURISchemeRequest* request);
    void handle_ipc(WebKitURISchemeRequest* request, std::string name);
    void handle_part(WebKitURISchemeRequest* request, const std::string& id);
    void handle_reply_part(WebKitURISchemeRequest* request, const std::string& id);
    static gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self);
    void dispatch(std::string name, app::Payload payload, app::ReplySink sink);
    bool request_is_ours(WebKitURISchemeRequest* request, bool ipc);

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_focus(GtkWidget*, GdkEventFocus* e, gpointer self);
    static void on_theme_notify(GObject*, GParamSpec*, gpointer self);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

    // Files dragged from outside reach the page as shell drag-and-drop events
    // with their paths instead of as the page's own drop events.
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_drag_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info,
                                      guint time, gpointer self);
    void emit_drag(const char* type, const std::vector<std::string>& paths, int x, int y);

    const AppConfig& config_;
    Options options_;
    const Callbacks& callbacks_;
    std::string token_;
    std::string csp_;
    // Large request bodies and replies in parts (main thread only).
    std::shared_ptr<PartStore> parts_ = std::make_shared<PartStore>();
    // Long replies as sealed memory, when the web process extension is there.
    std::shared_ptr<ReplyMapper> mapper_ = std::make_shared<ReplyMapper>();
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    bool close_handler_ = false;
    bool closing_approved_ = false;
    std::optional<bool> original_prefer_dark_;
    // Reads later launches' hand-overs off the main thread; stopped when the
    // main loop ends (stop_listening).
    std::unique_ptr<platform::HandoverListener> listener_;
    // The file choosers and print dialogs on screen; answered as cancelled when the window goes.
    Dialogs dialogs_;

    // Drag state: the paths of the drag over the view, once known.
    GdkDragContext* drag_ = nullptr;
    bool drag_is_files_ = false;
    bool drag_entered_ = false;
    bool drop_pending_ = false;
    guint leave_source_ = 0;
    int drag_x_ = 0, drag_y_ = 0;
};

bool Shell::request_is_ours(WebKitURISchemeRequest* request, bool ipc) {
    if (webkit_uri_scheme_request_get_web_view(request) != view_) return false;
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    const bool ours = g_strcmp0(g_uri_get_host(uri), kHost) == 0;
    g_uri_unref(uri);
    if (!ours || !ipc) return ours;
    if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) return false;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers) return false;
    const char* token = soup_message_headers_get_one(headers, "X-Vellumo-Ipc");
    if (!token || token_ != token) return false;
    const char* from = soup_message_headers_get_one(headers, "Origin");
    if (from && origin() != from) return false;
    // Only the main frame: not a sub-frame (about:blank, srcdoc or of our origin).
    return sent_by_main_frame(soup_message_headers_get_one(headers, "Referer"), webkit_web_view_get_uri(view_));
}

void Shell::handle_scheme_request(WebKitURISchemeRequest* request) {
    const std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.rfind(kEndpointPrefix, 0) == 0) {
        if (!request_is_ours(request, true)) return finish_refused(request, kRefused);
        if (path.rfind(kIpcPrefix, 0) == 0)
            return handle_ipc(request, percent_decode(path.substr(std::strlen(kIpcPrefix))));
        if (path.rfind(kPartPrefix, 0) == 0) return handle_part(request, path.substr(std::strlen(kPartPrefix)));
        if (path.rfind(kReplyPartPrefix, 0) == 0)
            return handle_reply_part(request, path.substr(std::strlen(kReplyPartPrefix)));
        return finish_refused(request, kRefused);
    }
    if (!request_is_ours(request, false)) return finish_refused(request, "not served");
    const AssetEntry* entry = config_.assets.resolve(path);
    if (!entry) {
        std::cerr << "vellumo: asset not found: " << path << std::endl;
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        return g_error_free(error);
    }
    const bool html = std::strcmp(entry->content_type, "text/html") == 0;
    finish_with(request, config_.assets.contents(*entry), entry->content_type, html ? csp_.c_str() : nullptr);
}

namespace {

const char* header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
    return h ? soup_message_headers_get_one(h, name) : nullptr;
}

std::size_t content_length(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
    const goffset length = h ? soup_message_headers_get_content_length(h) : 0;
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// "A<sep>B", two decimal numbers.
std::optional<std::pair<std::size_t, std::size_t>> number_pair(const char* text, char sep) {
    if (!text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long a = std::strtoull(text, &end, 10);
    if (end == text || *end != sep || errno) return std::nullopt;
    const char* second = end + 1;
    const unsigned long long b = std::strtoull(second, &end, 10);
    if (end == second || *end || errno || !g_ascii_isdigit(*text) || !g_ascii_isdigit(*second)) return std::nullopt;
    return std::pair<std::size_t, std::size_t>(a, b);
}

}  // namespace

void Shell::handle_ipc(WebKitURISchemeRequest* request, std::string name) {
    app::Payload payload;
    payload.kind = payload_kind(header(request, "Content-Type"));
    if (const char* staged = header(request, "X-Vellumo-Staged")) {
        // The body came before, in parts.
        auto body = parts_->claim(staged);
        if (!body) return finish_refused(request, kPartRefused);
        payload.view = std::string_view(body->data.get(), body->size);
        payload.owner = std::move(body->data);
    } else {
        // The body is read straight into one buffer sized by the announced length
        // (never copied chunk by chunk), within the request size limit.
        GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
        std::optional<std::string> body = read_request_body(in, kMaxRequestBytes, content_length(request));
        if (in) g_object_unref(in);
        if (!body) return make_sink(request)(app::Reply::error(kTooLarge));
        payload.body = std::move(*body);
    }
    // X-Vellumo-Whole: the reply in one response, however long; X-Vellumo-Parts:
    // a long reply in parts even where the extension is there (bench/ipc.py's comparisons).
    const bool whole = header(request, "X-Vellumo-Whole") != nullptr;
    const bool parted = whole || header(request, "X-Vellumo-Parts") != nullptr;
    dispatch(std::move(name), std::move(payload),
             make_sink(request, whole ? nullptr : parts_, parted ? nullptr : mapper_));
}

void Shell::handle_part(WebKitURISchemeRequest* request, const std::string& id) {
    // X-Vellumo-Part: <offset>/<total>
    const auto place = number_pair(header(request, "X-Vellumo-Part"), '/');
    if (!place) return finish_refused(request, kPartRefused);
    GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
    const char* refusal = parts_->stage(id, place->first, place->second, in);
    if (in) g_object_unref(in);
    if (refusal == kPartRefused) return finish_refused(request, kPartRefused);
    make_sink(request)(refusal ? app::Reply::error(refusal) : app::Reply::json(nullptr));
}

void Shell::handle_reply_part(WebKitURISchemeRequest* request, const std::string& id) {
    // X-Vellumo-Range: <begin>-<end>
    const auto range = number_pair(header(request, "X-Vellumo-Range"), '-');
    auto slice = range ? parts_->slice(id, range->first, range->second) : std::nullopt;
    if (!slice) return finish_refused(request, kPartRefused);
    Prepared body;
    body.chunks = std::move(*slice);
    body.content_type = "application/octet-stream";
    finish_prepared(request, body, nullptr);
}

gboolean Shell::on_ipc_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
    auto* s = static_cast<Shell*>(self);
    auto read = read_message_request(message, s->token_);
    if (const char* const* refusal = std::get_if<const char*>(&read)) {
        if (*refusal != kTooLarge) {
            webkit_script_message_reply_return_error_message(reply, *refusal);
            return TRUE;
        }
        make_sink(std::make_unique<MessageTarget>(reply, jsc_value_get_context(message)))(
            app::Reply::error(kTooLarge));
        return TRUE;
    }
    auto sink = make_sink(std::make_unique<MessageTarget>(reply, jsc_value_get_context(message)));
    auto request = std::make_shared<MessageRequest>(std::move(std::get<MessageRequest>(read)));
    std::string name = request->name;
    // A document's Base64 is decoded off the window's thread; the command is
    // then dispatched from it as any other.
    auto decoded = [s, name = std::move(name), sink](std::optional<app::Payload> payload) mutable {
        if (!payload) return sink(app::Reply::error(kRefused));
        s->dispatch(std::move(name), std::move(*payload), std::move(sink));
    };
    if (!request->base64 || request->body.size() < kDecodeOnMain) {
        decoded(message_payload(std::move(*request)));
        return TRUE;
    }
    run_in_thread([request, decoded = std::move(decoded)]() mutable {
        auto payload = std::make_shared<std::optional<app::Payload>>(message_payload(std::move(*request)));
        run_on_main([payload, decoded = std::move(decoded)]() mutable { decoded(std::move(*payload)); });
    });
    return TRUE;
}

void Shell::dispatch(std::string name, app::Payload payload, app::ReplySink sink) {
    if (name.rfind("plugin:", 0) == 0) return handle_service(*this, name, std::move(payload), std::move(sink));
    app::Request req{name, std::move(payload)};
    if (!callbacks_.invoke(std::move(req), sink)) sink(app::Reply::error(app::command_not_found(name)));
}

gboolean Shell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string ours = origin() + "/";
    if (uri && (g_str_has_prefix(uri, ours.c_str()) || g_strcmp0(uri, "about:blank") == 0 ||
                g_strcmp0(uri, "about:srcdoc") == 0))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean Shell::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    if (s->closing_approved_ || !s->close_handler_) return FALSE;
    s->emit("shell://close-requested", nullptr);
    return TRUE;
}

void Shell::on_destroy(GtkWidget*, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    s->dialogs_.cancel_all();
    s->window_ = nullptr;
    s->view_ = nullptr;
    s->mapper_->view = nullptr;
    gtk_main_quit();
}

gboolean Shell::on_focus(GtkWidget*, GdkEventFocus* e, gpointer self) {
    static_cast<Shell*>(self)->emit("shell://focus-changed", {{"focused", e->in != 0}});
    return FALSE;
}

void Shell::on_theme_notify(GObject*, GParamSpec*, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    s->emit("shell://theme-changed", {{"theme", s->window_theme()}});
}

gboolean Shell::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    // Keep editing items; drop what would navigate the one page away or open windows.
    static const WebKitContextMenuAction dropped[] = {
        WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
        WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
        WEBKIT_CONTEXT_MENU_ACTION_STOP,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
    };
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* i = items; i; i = i->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
        const auto action = webkit_context_menu_item_get_stock_action(item);
        for (auto d : dropped)
            if (action == d) webkit_context_menu_remove(menu, item);
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0;
}

void Shell::listen_for_later_launches(platform::SingleInstance& instance) {
    if (instance.outcome() != platform::SingleInstance::Outcome::Primary) return;
    // Hand-overs are read and acknowledged on the listener's thread, so a busy
    // main thread never makes a later launch give up; each one reaches
    // on_second_instance on the main thread, in the order they arrived.
    listener_ = std::make_unique<platform::HandoverListener>(instance, [this](platform::Handover h) {
        run_on_main([this, h = std::move(h)] {
            if (callbacks_.on_second_instance) callbacks_.on_second_instance(*this, h);
        });
    });
}

void Shell::stop_listening() { listener_.reset(); }

gboolean Shell::on_drag_motion(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, guint time, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    if (ctx != s->drag_) {
        s->drag_ = ctx;
        s->drag_entered_ = false;
        s->drag_is_files_ = g_list_find(gdk_drag_context_list_targets(ctx), GDK_ATOM_TO_POINTER(uri_list)) != nullptr;
        if (s->drag_is_files_) gtk_drag_get_data(widget, ctx, uri_list, time);
    }
    if (!s->drag_is_files_) return FALSE;  // text dragged inside the page: WebKit's own
    if (s->leave_source_) {
        g_source_remove(s->leave_source_);
        s->leave_source_ = 0;
    }
    s->drag_x_ = x;
    s->drag_y_ = y;
    gdk_drag_status(ctx, GDK_ACTION_COPY, time);
    if (s->drag_entered_) s->emit_drag("over", {}, x, y);
    return TRUE;
}

void Shell::on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    if (!s->drag_is_files_) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK sends "leave" just before "drop" too: report it only when no drop follows.
    if (!s->leave_source_)
        s->leave_source_ = g_idle_add(
            [](gpointer p) -> gboolean {
                auto* sh = static_cast<Shell*>(p);
                sh->leave_source_ = 0;
                if (!sh->drop_pending_) {
                    if (sh->drag_entered_) sh->emit_drag("leave", {}, 0, 0);
                    sh->drag_ = nullptr;
                    sh->drag_entered_ = false;
                }
                return G_SOURCE_REMOVE;
            },
            s);
}

gboolean Shell::on_drag_drop(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, guint time, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    if (!s->drag_is_files_) return FALSE;
    s->drop_pending_ = true;
    s->drag_x_ = x;
    s->drag_y_ = y;
    gtk_drag_get_data(widget, ctx, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

void Shell::on_drag_data_received(GtkWidget* widget, GdkDragContext* ctx, gint, gint, GtkSelectionData* data, guint,
                                  guint time, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    if (!s->drag_is_files_) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    const auto paths = uri_list_paths(data);
    if (s->drop_pending_) {
        s->drop_pending_ = false;
        s->emit_drag("drop", paths, s->drag_x_, s->drag_y_);
        gtk_drag_finish(ctx, TRUE, FALSE, time);
        s->drag_ = nullptr;
        s->drag_entered_ = false;
    } else if (!s->drag_entered_) {
        s->drag_entered_ = true;
        s->emit_drag("enter", paths, s->drag_x_, s->drag_y_);
    }
}

void Shell::emit_drag(const char* type, const std::vector<std::string>& paths, int x, int y) {
    emit("shell://drag-drop", {{"type", type}, {"paths", paths}, {"position", {{"x", x}, {"y", y}}}});
}

void Shell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, s->config_.identity.product_name.c_str());
    webkit_application_info_set_version(info, 2, 5, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) -> WebKitWebView* {
                         return static_cast<Shell*>(p)->view_;
                     }),
                     s);
}

void Shell::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    std::cerr << "vellumo: the web process ended (" << static_cast<int>(reason) << ")" << std::endl;
    // No page is left to answer a close request: let the window close.
    s->close_handler_ = false;
}

void Shell::build() {
    const auto data_dir = platform::app_data_dir();
    WebKitWebsiteDataManager* manager = nullptr;
    // The page keeps its clipboard list and saved signatures in local storage:
    // its folders are this user's alone (0700), or nothing is kept on disk.
    bool private_folders = false;
    if (data_dir) {
        try {
            platform::ensure_private_dir(*data_dir / "webview");
            platform::ensure_private_dir(*data_dir / "webview-cache");
            // The stored data's files 0600 as well (the cache's many files are left
            // as made, unreachable inside their 0700 folder).
            platform::make_tree_private(*data_dir / "webview");
            private_folders = true;
        } catch (const std::exception& e) {
            std::cerr << "vellumo: the page's storage stays in memory: " << e.what() << std::endl;
        }
    }
    if (private_folders) {
        const std::string base = (*data_dir / "webview").string();
        const std::string cache = (*data_dir / "webview-cache").string();
        manager = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                                  cache.c_str(), nullptr);
    } else {
        manager = webkit_website_data_manager_new_ephemeral();
    }
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The web process extension takes long replies as sealed memory; it heeds
    // only messages that carry the secret it is given here, at its start.
    if (const auto dir = web_extensions_dir()) {
        mapper_->secret = random_token();
        webkit_web_context_set_web_extensions_directory(context_, dir->c_str());
        webkit_web_context_set_web_extensions_initialization_user_data(context_,
                                                                       g_variant_new_string(mapper_->secret.c_str()));
        mapper_->available = true;
    }
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    webkit_web_context_register_uri_scheme(context_, kScheme, on_scheme_request, this, nullptr);
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The token stays in a world of its own: the page's scripts, and any frame
    // that can reach the top window, see only the bridge object.
    const std::string script = bridge_script(options_.automation);
    const std::string channel = channel_script(token_);
    const std::string frame_watch = frame_watch_script();
    WebKitUserScript* user_scripts[] = {
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
        webkit_user_script_new_for_world(channel.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kChannelWorld, nullptr,
                                         nullptr),
        webkit_user_script_new_for_world(frame_watch.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kChannelWorld, nullptr,
                                         nullptr),
    };
    for (WebKitUserScript* s : user_scripts) {
        webkit_user_content_manager_add_script(content, s);
        webkit_user_script_unref(s);
    }
    // The channel's other way in, kept to be measured against the endpoint
    // (bench/ipc.py; slower both ways on WebKitGTK 2.50): a script message,
    // whose handler only the channel's world sees (no page script, no frame's
    // own script), under automation only.
    if (options_.automation) {
        g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                         G_CALLBACK(on_ipc_message), this);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                                kChannelWorld);
    }

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                         "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    mapper_->view = view_;
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    const char* devtools = g_getenv("VELLUMO_DEVTOOLS");
    webkit_settings_set_enable_developer_extras(settings, devtools && g_strcmp0(devtools, "1") == 0);
    if (options_.automation) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // Compositing on a GPU only: on software OpenGL it is slower and crashes the web process.
    const std::optional<std::string> renderer = gl_renderer();
    const Acceleration preference = acceleration_preference(acceleration_preference_file());
    const bool compositing = use_compositing(preference, renderer);
    webkit_settings_set_hardware_acceleration_policy(
        settings, compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    std::cerr << "vellumo: compositing " << (compositing ? "on" : "off") << " (OpenGL: "
              << (renderer ? *renderer : std::string("none or software")) << "; preference: "
              << (preference == Acceleration::Automatic ? "automatic" : preference == Acceleration::On ? "on" : "off")
              << ")" << std::endl;

    if (options_.automation) InputLag::install(view_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
    // The page draws its own tooltips, inside the window and gone when a dialog
    // opens (web/src/components/tooltip): the view's own stay off, whenever it
    // would turn them on for a title under the pointer.
    g_signal_connect(view_, "notify::has-tooltip", G_CALLBACK(+[](GObject* view, GParamSpec*, gpointer) {
                         if (gtk_widget_get_has_tooltip(GTK_WIDGET(view)))
                             gtk_widget_set_has_tooltip(GTK_WIDGET(view), FALSE);
                     }),
                     nullptr);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    // The view asks to be closed (the automation session ends, say): close the window with it.
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                         static_cast<Shell*>(self)->destroy_window();
                     }),
                     this);
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(on_drag_leave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data_received), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), config_.window.title.c_str());
    // The sizes are logical pixels: at a scale factor of 2 the configured size
    // would be twice the screen's, so the window is fitted to the monitor's work area.
    GdkRectangle area{};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    const WindowSizes sizes = fit_to_work_area(config_.window, area.width, area.height);
    gtk_window_set_default_size(GTK_WINDOW(window_), sizes.width, sizes.height);
    GdkGeometry hints{};
    hints.min_width = sizes.min_width;
    hints.min_height = sizes.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (sizes.fills_area) gtk_window_maximize(GTK_WINDOW(window_));
    gtk_window_set_role(GTK_WINDOW(window_), config_.window.label.c_str());
    g_set_prgname(config_.identity.identifier.c_str());
    g_set_application_name(config_.identity.product_name.c_str());
    if (const AssetEntry* icon = config_.assets.find("/app-icon.png")) {
        const std::string png = config_.assets.contents(*icon);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr))
            gtk_window_set_icon(GTK_WINDOW(window_), gdk_pixbuf_loader_get_pixbuf(loader));
        g_object_unref(loader);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
    GtkSettings* gtk_settings = gtk_settings_get_default();
    g_signal_connect(gtk_settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme_notify), this);
    g_signal_connect(gtk_settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_notify), this);

    const std::string url = origin() + "/" + config_.window.page;
    webkit_web_view_load_uri(view_, url.c_str());
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

}  // namespace

int run_application(int& argc, char**& argv, const AppConfig& config, const Options& options,
                    const Callbacks& callbacks, const platform::Handover& launch) {
    // The single-instance check comes first, so a later launch ends before any window exists.
    std::optional<platform::SingleInstance> instance;
    if (auto dir = platform::instance_dir()) {
        instance = platform::SingleInstance::acquire(*dir, launch);
        if (instance->outcome() == platform::SingleInstance::Outcome::HandedOver) return 0;
    }
    if (!gtk_init_check(&argc, &argv)) throw BuildError("cannot open the display");

    auto shell = std::make_unique<Shell>(config, options, callbacks);
    shell->build();
    if (instance) shell->listen_for_later_launches(*instance);
    if (callbacks.setup) callbacks.setup(*shell);
    gtk_main();
    shell->stop_listening();
    if (callbacks.on_exit) callbacks.on_exit();
    return 0;
}

}  // namespace vellumo::shell
