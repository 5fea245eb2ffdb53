/*
 * Builds the JavaScript that links the page to the shell, as source text with a few C++ values
 * spliced in. The page posts a request with a port to its own window; the channel script checks
 * it, sends it on by fetch or as a script message, and returns the reply on that port. Events go
 * the other way, through the bridge object's emit. The frame watch script and the channel script
 * share one flag, which stops the channel once a frame has appeared. They must therefore run in
 * the same script world, the channel in the top frame.
 */
#include "shell/bridge_script.hpp"

#include "shell/ipc_parts.hpp"

namespace vellumo::shell {

// Events can arrive before the page is ready for them. Until onEvent is set, emit stores each one
// in pending as a [name, payload] pair, in order of arrival; afterwards it calls onEvent directly.
// Setting onEvent replays nothing, and nothing here empties the list, so the page has to read
// pending itself when it installs its handler, or the early events stay there unseen.
std::string bridge_script(bool automation) {
    // The flag is spliced in as a bare true or false, so the page sees a boolean and not a text,
    // which would be truthy even for "false". The property can be neither reassigned nor
    // redefined, yet the object behind it is not frozen: the page still has to assign onEvent on
    // it. The outer function keeps the name bridge out of the page's globals. The raw string ends
    // only at its JS delimiter, so quotes and parentheses need no escaping.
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
// ({"__vellumoIpc": {name, contentType, body, via?}}) with one port, on which the
// reply comes back ({status, contentType, ref, body: ArrayBuffer} or
// {failed: text}). A message whose source is another window (a sub-frame, even
// one calling the top window's postMessage) is ignored, and once the page has
// held a frame every request is refused.
std::string channel_script(const std::string& token) {
    // The token lands inside a quoted JavaScript string unescaped, so it must contain no quote,
    // backslash or line break. kPartedReply is spliced in as a plain number, kMessageHandler as a
    // property name. spans cuts a size into at most 8 ranges of equal step, the last one possibly
    // shorter: 10 MiB needs ceil(10 / 4) = 3 ranges of up to 3495254 bytes, while 64 MiB would
    // need 16 and gets 8 of 8 MiB. Size 0 gives no ranges. A text body is never split, whatever
    // its length, and "whole" also keeps a byte body in one piece.
    return R"JS((() => {
  const token = ")JS" + token + R"JS(";
  const origin = location.origin;
  const call = (path, headers, body) => fetch(path, {
    method: "POST",
    headers: { "X-Vellumo-Ipc": token, ...headers },
    body,
  });
  const post = (name, contentType, body, headers) =>
    call("/__ipc/" + encodeURIComponent(name), { "Content-Type": contentType, ...headers }, body);
  const answer = async (r) => ({
    status: r.status,
    contentType: r.headers.get("Content-Type"),
    ref: r.headers.get("X-Vellumo-Ref"),
    body: await r.arrayBuffer(),
  });
  // WebKit carries one scheme request or response at a pace of its own but
  // several side by side: a body of PARTED bytes or more goes as parts, sent
  // together and staged by the shell until the request names them; a reply as
  // long is described instead ("application/x-vellumo-parts") and read in
  // ranges, together, into one buffer. Where the program's web process
  // extension is loaded, a long reply comes as sealed memory instead: the
  // shell hands it to the extension, then describes it
  // ("application/x-vellumo-mapped"), and the buffer over it is taken by its
  // id from the extension's function, which exists in this world of the top
  // frame only. `via` says which way a reply came (for the tests).
  const PARTED = )JS" + std::to_string(kPartedReply) + R"JS(, PART = 4 << 20, PARTS = 8;
  const spans = (size) => {
    const step = Math.ceil(size / Math.min(PARTS, Math.ceil(size / PART)));
    const out = [];
    for (let b = 0; b < size; b += step) out.push([b, Math.min(size, b + step)]);
    return out;
  };
  const fetched = async (name, contentType, body, whole, parted) => {
    const headers = whole ? { "X-Vellumo-Whole": "1" } : parted ? { "X-Vellumo-Parts": "1" } : {};
    if (!whole && typeof body !== "string" && body.byteLength >= PARTED) {
      const bytes = body instanceof Uint8Array ? body : new Uint8Array(body);
      const id = crypto.randomUUID();
      const staged = await Promise.all(spans(bytes.byteLength).map(([b, e]) =>
        call("/__ipc-part/" + id, { "Content-Type": "application/octet-stream", "X-Vellumo-Part": b + "/" + bytes.byteLength },
             bytes.subarray(b, e)).then(answer)));
      // A part refused by the shell's limit: its error is the request's answer.
      const refused = staged.find((r) => !String(r.contentType).startsWith("application/json"));
      if (refused) return refused;
      headers["X-Vellumo-Staged"] = id;
      body = "";
    }
    const r = await answer(await post(name, contentType, body, headers));
    if (String(r.contentType).startsWith("application/x-vellumo-mapped")) {
      const { id, size, contentType: type } = JSON.parse(new TextDecoder().decode(r.body));
      const take = globalThis.__vellumoMapped;
      const mapped = typeof take === "function" ? take(id) : null;
      if (!mapped || mapped.byteLength !== size) throw new Error("IPC reply lost on its way");
      return { status: r.status, contentType: type, ref: r.ref, body: mapped, via: "mapped" };
    }
    if (!String(r.contentType).startsWith("application/x-vellumo-parts")) return r;
    const { id, size, contentType: type } = JSON.parse(new TextDecoder().decode(r.body));
    const into = new Uint8Array(size);
    await Promise.all(spans(size).map(async ([b, e]) => {
      const part = await (await call("/__ipc-reply/" + id, { "X-Vellumo-Range": b + "-" + e })).arrayBuffer();
      if (part.byteLength !== e - b) throw new Error("IPC reply part cut short");
      into.set(new Uint8Array(part), b);
    }));
    return { status: r.status, contentType: type, ref: r.ref, body: into.buffer, via: "parts" };
  };
  // The other way, measured by bench/ipc.py and slower in both directions:
  // a script message, whose handler exists in this world only and only under
  // automation. Script messages carry texts, not typed arrays: bytes go both
  // ways as Base64, which the engine encodes and decodes natively.
  const handler = window.webkit && window.webkit.messageHandlers.)JS" + std::string(kMessageHandler) + R"JS(;
  const sent = (name, contentType, body) => {
    if (!handler) return Promise.reject(new Error("IPC refused"));
    const base64 = typeof body !== "string";
    if (base64) body = (body instanceof Uint8Array ? body : new Uint8Array(body)).toBase64();
    return handler.postMessage({ token, name, contentType, body, base64 }).then((r) => {
      // A JSON reply's parts come apart from its framed JSON.
      const head = Uint8Array.fromBase64(r.body);
      const parts = Uint8Array.fromBase64(typeof r.parts === "string" ? r.parts : "");
      const joined = new Uint8Array(head.byteLength + parts.byteLength);
      joined.set(head);
      joined.set(parts, head.byteLength);
      return { status: r.status, contentType: r.contentType, ref: r.ref, body: joined.buffer };
    });
  };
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
    const { name, contentType, body, via } = request;
    if (sawFrame()) {
      port.postMessage({ failed: "IPC refused: the page has opened a frame" });
      return port.close();
    }
    if (typeof name !== "string" || typeof contentType !== "string") {
      port.postMessage({ failed: "malformed request" });
      return port.close();
    }
    (via === "message" ? sent : fetched)(name, contentType, body, via === "whole", via === "parts")
      // A buffer the extension filled cannot be handed over (the engine pins a
      // buffer whose bytes native code has touched): its one copy is made
      // here, a buffer of the engine's own that is then handed over, not
      // cloned by the post (which would copy it twice: into the message and
      // out of it).
      .then((r) => {
        if (r.via === "mapped") r.body = r.body.slice(0);
        port.postMessage(r, [r.body]);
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
    post("plugin:opener|open_url", "application/json", JSON.stringify({ url: url.href }), {}).catch(() => {});
  });
})();
)JS";
}

// Runs in the channel's world of every frame as it starts: a sub-frame tells
// the top frame's channel that the page now holds a frame. (A frame inside a
// shadow root is neither in window.frames nor seen by a document observer.)
std::string frame_watch_script() {
    // The top frame leaves at once, since it would otherwise report itself and shut its own
    // channel. A nested frame reports straight to the outermost window, not through its parents.
    // The function called there is defined by channel_script and only sets its flag to true, so
    // repeated reports change nothing, and the flag lasts until the page is loaded again. The call
    // throws if that function is absent or cannot be reached from this frame; the error is
    // dropped, and only the channel's own checks can then notice the frame.
    return R"JS((() => {
  if (window === window.top) return;
  try { window.top.__vellumoFramed(); } catch (e) {}
})();
)JS";
}

}  // namespace vellumo::shell
