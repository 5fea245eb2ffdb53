#include "shell/bridge_script.hpp"

namespace vellumo::shell {

std::string bridge_script(const std::string& token, bool automation) {
    return R"JS((() => {
  const token = ")JS" + token + R"JS(";
  const bridge = {
    token,
    automation: )JS" + (automation ? std::string("true") : std::string("false")) + R"JS(,
    pending: [],
    onEvent: null,
    emit(name, payload) {
      if (this.onEvent) this.onEvent(name, payload);
      else this.pending.push([name, payload]);
    },
  };
  Object.defineProperty(window, "__VELLUMO_IPC__", { value: bridge, writable: false, configurable: false });
  // A click with the primary button on a web, mail or telephone link that asks
  // for a new window (or with Ctrl or Shift held) opens it outside the program,
  // unless the page handled the click itself.
  window.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.composedPath().find((el) => el instanceof Element && el.tagName === "A" && el.href);
    if (!a) return;
    let url;
    try { url = new URL(a.href, location.href); } catch { return; }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    if (a.target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    e.preventDefault();
    fetch("/__ipc/" + encodeURIComponent("plugin:opener|open_url"), {
      method: "POST",
      headers: { "X-Vellumo-Ipc": token, "Content-Type": "application/json" },
      body: JSON.stringify({ url: url.href }),
    }).catch(() => {});
  });
})();
)JS";
}

}  // namespace vellumo::shell
