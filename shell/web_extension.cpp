// The program's web process extension: long IPC replies reach the page as
// sealed memory instead of through the scheme handler's stream (which WebKit
// reads 8 KiB at a time).
//
// The shell sends the page a user message "vellumo-mapped" with (secret, id,
// size) and one memory file descriptor (sealed_memory.hpp). A message whose
// secret is not the one the shell gave this web process at start (its
// initialization user data), or whose file is not sealed or not of that size,
// is answered false and its file dropped. Otherwise the file is held under
// its id until the channel's world of the main frame takes it, once, as an
// ArrayBuffer, through `__vellumoMapped(id)`: a function that exists only in
// that world of the main frame, never in the page's own world or in a
// sub-frame. The shell tells the channel the id only in the reply to a request
// that passed its token, origin and frame checks. What nobody came for goes
// when the main frame loads a new document, or a minute after it arrived.
//
// The buffer is the engine's own, filled from the file with one read (the
// channel then copies it once more to the page, as the engine does not let a
// buffer whose bytes native code has touched be transferred). An
// ArrayBuffer over the file's memory (jsc_value_new_array_buffer) would spare
// that copy, but on WebKitGTK 2.50 the engine then turns off its primitive
// Gigacage, whose settings are read-only once the web process runs: the web
// process dies (SIGSEGV in Gigacage::disablePrimitiveGigacage).
//
// The web process's main thread.
#include "shell/bridge_script.hpp"
#include "shell/sealed_memory.hpp"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using vellumo::shell::kChannelWorld;
using vellumo::shell::kMappedMessage;

// A held file, until the channel takes it.
struct Held {
    struct File {
        int fd = -1;
        std::size_t size = 0;
        gint64 since = 0;
    };
    std::map<std::string, File> files;
    ~Held() { clear(); }
    void clear() {
        for (auto& [id, f] : files) close(f.fd);
        files.clear();
    }
    void expire() {
        const gint64 now = g_get_monotonic_time();
        for (auto i = files.begin(); i != files.end();)
            if (now - i->second.since > 60 * G_USEC_PER_SEC) {
                close(i->second.fd);
                i = files.erase(i);
            } else {
                ++i;
            }
    }
};

std::string* secret = nullptr;
WebKitScriptWorld* channel_world = nullptr;

Held& held_of(WebKitWebPage* page) {
    auto* h = static_cast<Held*>(g_object_get_data(G_OBJECT(page), "vellumo-held"));
    if (!h) {
        h = new Held;
        g_object_set_data_full(G_OBJECT(page), "vellumo-held", h, [](gpointer p) { delete static_cast<Held*>(p); });
    }
    return *h;
}

// Compares in time independent of where the texts differ.
bool same_secret(const char* given) {
    const std::size_t n = std::strlen(given);
    if (!secret || n != secret->size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(given[i] ^ (*secret)[i]);
    return diff == 0;
}

bool take_message(WebKitWebPage* page, WebKitUserMessage* message) {
    GVariant* params = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sst)")) || !fds ||
        g_unix_fd_list_get_length(fds) != 1)
        return false;
    const char* given = nullptr;
    const char* id = nullptr;
    guint64 size = 0;
    g_variant_get(params, "(&s&st)", &given, &id, &size);
    if (!same_secret(given) || !*id) return false;
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);
    if (fd < 0) return false;
    // Checked now, so the shell learns at once that the reply cannot come this way.
    if (size == 0 || fcntl(fd, F_GET_SEALS) < 0 ||
        (fcntl(fd, F_GET_SEALS) & vellumo::shell::required_seals()) != vellumo::shell::required_seals()) {
        close(fd);
        return false;
    }
    Held& held = held_of(page);
    held.expire();
    auto [at, fresh] = held.files.try_emplace(id);
    if (!fresh) close(at->second.fd);
    at->second = Held::File{fd, static_cast<std::size_t>(size), g_get_monotonic_time()};
    return true;
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), kMappedMessage) != 0) return FALSE;
    const bool ok = take_message(page, message);
    webkit_user_message_send_reply(message, webkit_user_message_new(kMappedMessage, g_variant_new_boolean(ok)));
    return TRUE;
}

// __vellumoMapped(id): the held reply (taken) in a new ArrayBuffer, or null.
JSCValue* take_buffer(const char* id, gpointer page_pointer) {
    JSCContext* context = jsc_context_get_current();
    Held& held = held_of(static_cast<WebKitWebPage*>(page_pointer));
    auto found = id ? held.files.find(id) : held.files.end();
    if (found == held.files.end()) return jsc_value_new_null(context);
    const Held::File file = found->second;
    held.files.erase(found);
    JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
    JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(file.size), G_TYPE_NONE);
    g_object_unref(constructor);
    gsize length = 0;
    void* into = buffer && jsc_value_is_array_buffer(buffer) ? jsc_value_array_buffer_get_data(buffer, &length) : nullptr;
    const bool read = into && length == file.size && vellumo::shell::read_sealed(file.fd, into, file.size);
    close(file.fd);
    if (read) return buffer;
    if (buffer) g_object_unref(buffer);
    // (A buffer too large for the engine leaves its exception in the context.)
    jsc_context_clear_exception(context);
    return jsc_value_new_null(context);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    // A new document: what the last one never took goes.
    held_of(page).clear();
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* global = jsc_context_get_global_object(context);
    // The page outlives its frames' windows: the function holds it unreferenced.
    JSCValue* take = jsc_value_new_function(context, "__vellumoMapped", G_CALLBACK(take_buffer), page, nullptr,
                                            JSC_TYPE_VALUE, 1, G_TYPE_STRING);
    jsc_value_object_define_property_data(global, "__vellumoMapped", JSC_VALUE_PROPERTY_CONFIGURABLE, take);
    g_object_unref(take);
    g_object_unref(global);
    g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                const GVariant* data) {
    // Without the shell's secret the extension does nothing: the replies go
    // through the scheme handler as before.
    auto* value = const_cast<GVariant*>(data);
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return;
    secret = new std::string(g_variant_get_string(value, nullptr));
    if (secret->empty()) return;
    // Made before the shell's scripts name the world, so they run in this one.
    channel_world = webkit_script_world_new_with_name(kChannelWorld);
    g_signal_connect(channel_world, "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
