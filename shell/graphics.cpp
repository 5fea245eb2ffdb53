/*
 * Combines a preference read from a key file with the name of the OpenGL renderer into one yes or
 * no on compositing. The name comes from a throwaway off-screen EGL context that is torn down
 * before it is returned. No state is shared and the decision does not probe by itself: the caller
 * passes both values in, so a preference of on or off makes the probe's result irrelevant.
 */
#include "shell/graphics.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace vellumo::shell {

bool is_software_renderer(std::string_view renderer) {
    std::string lower(renderer);
    // `unsigned char` matters: std::tolower is undefined for negative values, which a plain char
    // may hold. The names below must stay lower case to match.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 6> kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                               "lavapipe", "swiftshader"};
    // A renderer without a name counts as software. The rest is a substring search, as drivers add
    // details around the name.
    return lower.empty() ||
           std::any_of(kSoftware.begin(), kSoftware.end(), [&](std::string_view s) { return lower.find(s) != std::string::npos; });
}

Acceleration acceleration_preference(const std::filesystem::path& path) {
    GKeyFile* file = g_key_file_new();
    Acceleration result = Acceleration::Automatic;
    // A file that cannot be loaded leaves Automatic. Values are compared exactly, so "On" is
    // Automatic too.
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* value = g_key_file_get_string(file, "graphics", "acceleration", nullptr)) {
            std::string v(value);
            g_free(value);
            if (v == "on") result = Acceleration::On;
            else if (v == "off") result = Acceleration::Off;
        }
    }
    g_key_file_free(file);
    return result;
}

std::filesystem::path acceleration_preference_file() {
    return std::filesystem::path(g_get_user_config_dir()) / "vellumo" / "graphics.ini";
}

namespace {

bool has_render_node() {
    // With an error code, a missing /dev/dri gives an empty loop and so false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace

std::optional<std::string> gl_renderer() {
    if (!has_render_node()) return std::nullopt;
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;
    std::optional<std::string> renderer;
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                        EGL_NONE};
    const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const EGLint surface_attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds with a count of 0 when nothing matches, hence the separate check.
    if (eglBindAPI(EGL_OPENGL_ES_API) && eglChooseConfig(display, config_attributes, &config, 1, &count) &&
        count > 0) {
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
        EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attributes);
        if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE &&
            eglMakeCurrent(display, surface, surface, context)) {
            // The text belongs to OpenGL and needs the current context, so it is copied before the
            // teardown.
            if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    }
    eglTerminate(display);
    return renderer;
}

bool use_compositing(Acceleration preference, const std::optional<std::string>& renderer) {
    if (preference != Acceleration::Automatic) return preference == Acceleration::On;
    return renderer && !is_software_renderer(*renderer);
}

}  // namespace vellumo::shell
