"""A drag source for the end-to-end tests: a small GTK window at a given place
whose one button drags the given files (as text/uri-list), like a file manager.
Prints "ready" once it is shown; ends when the drag has ended."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
uris = [GLib.filename_to_uri(p, None) for p in sys.argv[3:]]

window = Gtk.Window(title="Vellumo drag source")
window.set_default_size(200, 120)
window.move(x, y)
button = Gtk.Button(label="drag me")
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                       Gdk.DragAction.COPY)
button.connect("drag-data-get", lambda w, ctx, data, info, time: data.set_uris(uris))
button.connect("drag-end", lambda *a: GLib.timeout_add(200, Gtk.main_quit))
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
GLib.idle_add(lambda: print("ready", flush=True) and False)
Gtk.main()
