#include "shell/bridge_script.hpp"

namespace vellumo::shell {

std::string bridge_script(bool automation) {
    return R"JS((() => {
  const bridge = {
    automation: )JS" + (automation ? std::string("true") : std::string("false")) + R"JS(,
    pending: [],
    onEvent: null,
    emit(name, payload) {
      if (this.onEvent) this.onEvent(name, payload);
      else this.pending.push([name, payload]);
    },
  };
  Object.defineProperty(window, "__VELLUMO_IPC__", { value: bridge, writable: false, configurable: false });
})();
)JS";
}

// Runs in its own world of the top frame: nothing here is visible to the page's
// scripts. A request is a message the top frame's page posts to its own window
// ({"__vellumoIpc": {name, contentType, body}}) with one port, on which the
// reply comes back ({status, contentType, ref, body: ArrayBuffer} or
// {failed: text}). A message whose source is another window (a sub-frame, even
// one calling the top window's postMessage) is ignored, and once the page has
// held a frame every request is refused.
std::string channel_script(const std::string& token) {
    return R"JS((() => {
  const token = ")JS" + token + R"JS(";
  const origin = location.origin;
  const post = (name, contentType, body) => fetch("/__ipc/" + encodeURIComponent(name), {
    method: "POST",
    headers: { "X-Vellumo-Ipc": token, "Content-Type": contentType },
    body,
  });
  // The interface opens no frames. A frame of the page's origin shares its
  // script realm with the top window: its scripts could call the top window's
  // own functions on its behalf. So once any frame has been seen in the
  // document, the channel answers nothing more until the page is loaded again.
  let framed = false;
  const FRAMES = "iframe, frame, object, embed";
  const sawFrame = () => framed || (framed = window.frames.length > 0 || !!document.querySelector(FRAMES));
  new MutationObserver((records) => {
    for (const r of records)
      for (const n of r.addedNodes)
        if (n.nodeType === 1 && (n.matches(FRAMES) || n.querySelector(FRAMES))) framed = true;
  }).observe(document, { childList: true, subtree: true });
  // Frames the observer cannot see (inside a shadow root) report themselves
  // from this world as they start (frame_watch_script).
  Object.defineProperty(window, "__vellumoFramed", { value: () => { framed = true; } });
  window.addEventListener("message", (e) => {
    const request = e.data && e.data.__vellumoIpc;
    if (!request || e.source !== window || e.origin !== origin || e.ports.length !== 1) return;
    e.stopImmediatePropagation();
    const port = e.ports[0];
    const { name, contentType, body } = request;
    if (sawFrame()) {
      port.postMessage({ failed: "IPC refused: the page has opened a frame" });
      return port.close();
    }
    if (typeof name !== "string" || typeof contentType !== "string") {
      port.postMessage({ failed: "malformed request" });
      return port.close();
    }
    post(name, contentType, body)
      .then(async (r) => {
        const buffer = await r.arrayBuffer();
        port.postMessage({
          status: r.status,
          contentType: r.headers.get("Content-Type"),
          ref: r.headers.get("X-Vellumo-Ref"),
          body: buffer,
        }, [buffer]);
      })
      .catch((err) => port.postMessage({ failed: err instanceof Error ? err.message : String(err) }))
      .finally(() => port.close());
  }, true);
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
    post("plugin:opener|open_url", "application/json", JSON.stringify({ url: url.href })).catch(() => {});
  });
})();
)JS";
}

// Runs in the channel's world of every frame as it starts: a sub-frame tells
// the top frame's channel that the page now holds a frame. (A frame inside a
// shadow root is neither in window.frames nor seen by a document observer.)
std::string frame_watch_script() {
    return R"JS((() => {
  if (window === window.top) return;
  try { window.top.__vellumoFramed(); } catch (e) {}
})();
)JS";
}

}  // namespace vellumo::shell
