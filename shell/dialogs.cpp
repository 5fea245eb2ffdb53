/*
 * Shows GTK file choosers and the print dialog without blocking, and passes the user's answer to a
 * callback as paths or a print choice. Each dialog shown has an entry in open_, shared with its
 * response handler. Whichever comes first, the response or cancel_all, marks the entry answered,
 * takes the dialog down and runs the callback, so a caller is answered at most once. Dialogs are
 * also fitted to the monitor's work area, at once and again shortly after. All of it belongs on
 * the GTK main loop's thread.
 */
#include "shell/dialogs.hpp"

#include "platform/text.hpp"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vellumo::shell {

// One dialog on screen and how to answer it as cancelled.
struct Dialogs::Open {
    // Stands for one reference, dropped by the response handler or by cancel_all, whichever finds
    // answered still false.
    GObject* dialog = nullptr;
    std::function<void()> cancel;  // answers the caller as cancelled, at most once
    // cancel does not test this itself: both paths check and set it before they touch the dialog,
    // so a response raised during teardown is ignored.
    bool answered = false;
};

namespace {

// "*.[pP][dD][fF]": GTK 3 file filters have no case-insensitive suffixes.
std::string any_case_pattern(const std::string& extension) {
    std::string p = "*.";
    for (char c : extension) {
        // Only letters become a pair: "mp3" gives "*.[mM][pP]3". The casts are needed because
        // these functions are undefined for a negative char.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            p += '[';
            p += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            p += ']';
        } else {
            p += c;
        }
    }
    return p;
}

void fit_to_area(GtkWindow* w, const GdkRectangle& area) {
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(w, &width, &height);
    // Cutting the size first keeps the upper bound of each clamp below from falling under its
    // lower bound. In an area 1024 wide starting at 0, a dialog 1200 wide at x = 100 shrinks to
    // 1024 and moves to 0.
    const int fitted_w = std::min(width, area.width);
    const int fitted_h = std::min(height, area.height);
    if (fitted_w != width || fitted_h != height) gtk_window_resize(w, fitted_w, fitted_h);
    // An unmapped window has no position on screen to correct yet; the later pass can move it.
    if (!gtk_widget_get_mapped(GTK_WIDGET(w))) return;
    gtk_window_get_position(w, &x, &y);
    const int nx = std::clamp(x, area.x, area.x + area.width - fitted_w);
    const int ny = std::clamp(y, area.y, area.y + area.height - fitted_h);
    if (nx != x || ny != y) gtk_window_move(w, nx, ny);
}

// One-shot timer callback that owns a reference to parent. If the window was destroyed meanwhile,
// it has no GdkWindow and the fitting returns early.
gboolean fit_again(gpointer parent) {
    fit_dialogs_to_work_area(GTK_WINDOW(parent));
    g_object_unref(parent);
    return G_SOURCE_REMOVE;
}

bool is_folder(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

std::string text_of(const char* filename) {
    return platform::lossy_utf8(filename ? filename : "");
}

// The CUPS options for what the user set in the dialog.
std::vector<std::pair<std::string, std::string>> cups_options(GtkPrintSettings* s) {
    std::vector<std::pair<std::string, std::string>> o;
    o.emplace_back("copies", std::to_string(std::max(1, gtk_print_settings_get_n_copies(s))));
    o.emplace_back("collate", gtk_print_settings_get_collate(s) ? "true" : "false");
    if (gtk_print_settings_get_reverse(s)) o.emplace_back("outputorder", "reverse");
    // The key is tested first so that a setting left unset is not sent and the printer's own
    // default applies.
    if (gtk_print_settings_has_key(s, GTK_PRINT_SETTINGS_NUMBER_UP))
        o.emplace_back("number-up", std::to_string(gtk_print_settings_get_number_up(s)));
    if (gtk_print_settings_has_key(s, GTK_PRINT_SETTINGS_DUPLEX)) {
        switch (gtk_print_settings_get_duplex(s)) {
            case GTK_PRINT_DUPLEX_SIMPLEX:
                o.emplace_back("sides", "one-sided");
                break;
            case GTK_PRINT_DUPLEX_HORIZONTAL:
                o.emplace_back("sides", "two-sided-short-edge");
                break;
            case GTK_PRINT_DUPLEX_VERTICAL:
                o.emplace_back("sides", "two-sided-long-edge");
                break;
        }
    }
    // GTK returns a new object here, freed below. The PPD name is preferred as the one the
    // printer's driver uses; GTK's own name stands in when it is null or empty.
    if (GtkPaperSize* paper = gtk_print_settings_get_paper_size(s)) {
        const char* ppd = gtk_paper_size_get_ppd_name(paper);
        o.emplace_back("media", ppd && *ppd ? ppd : gtk_paper_size_get_name(paper));
        gtk_paper_size_free(paper);
    }
    // The printer's own choices, which GTK's CUPS backend keeps as "cups-{option}".
    gtk_print_settings_foreach(
        s,
        [](const gchar* key, const gchar* value, gpointer out) {
            // key + 5 skips the prefix, so "cups-Resolution" is stored as "Resolution". The lambda
            // can capture nothing, as GTK takes a plain function pointer, so the vector arrives
            // through out.
            if (g_str_has_prefix(key, "cups-") && value)
                static_cast<std::vector<std::pair<std::string, std::string>>*>(out)->emplace_back(key + 5, value);
        },
        &o);
    return o;
}

app::PrintChoice choice_of(GtkPrintUnixDialog* dialog) {
    app::PrintChoice choice;
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
    // An untouched choice means cancelled, which is what a missing printer or missing settings
    // gives. The settings are a new reference, so this path releases them too.
    if (!printer || !settings) {
        if (settings) g_object_unref(settings);
        return choice;
    }
    choice.cancelled = false;
    choice.printer = gtk_printer_get_name(printer);
    if (gtk_printer_is_virtual(printer)) {
        // "Print to File": the file the user named, written as a PDF.
        if (const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
            if (gchar* file = g_filename_from_uri(uri, nullptr, nullptr)) {
                choice.output_file = text_of(file);
                g_free(file);
            }
        }
        // Without a usable file name there is nowhere to write, so the choice goes back to
        // cancelled.
        if (!choice.output_file) choice.cancelled = true;
    }
    if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
        gint n = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &n);
        for (gint i = 0; i < n; ++i) {
            // GTK counts pages from 0, the choice from 1: 2 to 4 becomes 3 to 5. A negative start
            // becomes page 1, and an end before the start becomes 0, which is no page number.
            const unsigned first = ranges[i].start < 0 ? 1u : static_cast<unsigned>(ranges[i].start) + 1;
            const unsigned last = ranges[i].end < ranges[i].start ? 0u : static_cast<unsigned>(ranges[i].end) + 1;
            choice.page_ranges.emplace_back(first, last);
        }
        g_free(ranges);
    }
    choice.options = cups_options(settings);
    g_object_unref(settings);
    return choice;
}

}  // namespace

void fit_dialogs_to_work_area(GtkWindow* parent) {
    if (!parent) return;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(parent));
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(parent));
    GdkMonitor* monitor = display && own ? gdk_display_get_monitor_at_window(display, own) : nullptr;
    if (!monitor) return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    if (area.width <= 0 || area.height <= 0) return;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* w = GTK_WINDOW(l->data);
        // Dialogs are recognised by being visible and transient for parent. A chooser that a
        // desktop portal shows from another process is not in this list and keeps its size.
        if (w != parent && gtk_window_get_transient_for(w) == parent && gtk_widget_get_visible(GTK_WIDGET(w)))
            fit_to_area(w, area);
    }
    g_list_free(all);
}

// Fits the dialogs now and once more when GTK has laid them out (a file
// chooser takes its remembered size when it is mapped).
static void fit_dialogs_soon(GtkWindow* parent) {
    fit_dialogs_to_work_area(parent);
    // The reference keeps parent valid until the timer fires; fit_again gives it back.
    if (parent) g_timeout_add(150, fit_again, g_object_ref(parent));
}

void Dialogs::choose_files(GtkWindow* parent, const app::FileChooserRequest& request,
                           std::function<void(app::ChosenPaths)> done) {
    using Kind = app::FileChooserRequest::Kind;
    if (!parent) return done({});
    const GtkFileChooserAction action = request.kind == Kind::SaveFile       ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.kind == Kind::ChooseFolder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                             : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(request.title.c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // The answer is read as local file names, which a remote location may not have.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.kind == Kind::OpenFiles);
    if (request.kind == Kind::SaveFile) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    // A requested folder that does not exist is ignored, and GTK picks the starting place unless a
    // folder is being chosen.
    if (request.current_folder && is_folder(*request.current_folder)) {
        gtk_file_chooser_set_current_folder(chooser, request.current_folder->c_str());
    } else if (request.kind == Kind::ChooseFolder) {
        // Left to itself a folder chooser opens on "Recent", where a typed path
        // and Return do nothing: it opens on the documents folder (or home).
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        const std::string start = documents && is_folder(documents) ? documents : g_get_home_dir();
        if (is_folder(start)) gtk_file_chooser_set_current_folder(chooser, start.c_str());
    }
    for (const auto& f : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }

    auto open = std::make_shared<Open>();
    open->dialog = G_OBJECT(native);
    // Shared because both cancel and the response handler need to call it.
    auto answer = std::make_shared<std::function<void(app::ChosenPaths)>>(std::move(done));
    open->cancel = [answer] { (*answer)({}); };
    open_.push_back(open);

    struct Link {
        Dialogs* self;
        std::shared_ptr<Open> open;
        std::shared_ptr<std::function<void(app::ChosenPaths)>> answer;
    };
    // The Link is deleted together with the connection. The plus sign turns the lambda into the
    // plain function pointer that GTK calls.
    g_signal_connect_data(
        native, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer p) {
            auto* link = static_cast<Link*>(p);
            if (link->open->answered) return;
            link->open->answered = true;
            app::ChosenPaths paths;
            if (response == GTK_RESPONSE_ACCEPT) {
                GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                for (GSList* f = files; f; f = f->next) paths.push_back(text_of(static_cast<const char*>(f->data)));
                g_slist_free_full(files, g_free);
            }
            link->self->open_.remove(link->open);
            // Copied out because the Link may go with the dialog on the next line. The callback
            // runs last, with the entry already out of open_, so it can show another dialog.
            auto answer = link->answer;
            g_object_unref(d);  // drops this connection and its Link
            (*answer)(std::move(paths));
        }),
        new Link{this, open, answer}, [](gpointer p, GClosure*) { delete static_cast<Link*>(p); }, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    fit_dialogs_soon(parent);
}

void Dialogs::choose_printer(GtkWindow* parent, const app::PrintRequest& request,
                             std::function<void(app::PrintChoice)> done) {
    if (!parent) return done({});
    GtkWidget* dialog = gtk_print_unix_dialog_new(request.title.c_str(), parent);
    GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // A dialog destroyed along with its parent sends no response; its entry stays in open_ until
    // cancel_all answers it.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // The document is a finished PDF: the dialog offers what CUPS can do with one.
    gtk_print_unix_dialog_set_manual_capabilities(
        print,
        GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                             GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_GENERATE_PDF));
    gtk_print_unix_dialog_set_has_selection(print, FALSE);
    gtk_print_unix_dialog_set_support_selection(print, FALSE);

    auto open = std::make_shared<Open>();
    open->dialog = G_OBJECT(g_object_ref(dialog));  // kept until answered, whatever destroys it first
    auto answer = std::make_shared<std::function<void(app::PrintChoice)>>(std::move(done));
    open->cancel = [answer] { (*answer)({}); };
    open_.push_back(open);

    struct Link {
        Dialogs* self;
        std::shared_ptr<Open> open;
        std::shared_ptr<std::function<void(app::PrintChoice)>> answer;
    };
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
            auto* link = static_cast<Link*>(p);
            if (link->open->answered) return;
            link->open->answered = true;
            app::PrintChoice choice;
            // Read while the dialog's widgets still exist. Any response other than OK leaves the
            // default, cancelled choice.
            if (response == GTK_RESPONSE_OK) choice = choice_of(GTK_PRINT_UNIX_DIALOG(d));
            link->self->open_.remove(link->open);
            auto answer = link->answer;
            // Destroying ends GTK's own hold on the window; the unref then drops the reference
            // taken when the dialog was opened.
            gtk_widget_destroy(GTK_WIDGET(d));
            g_object_unref(d);
            (*answer)(std::move(choice));
        }),
        new Link{this, open, answer}, [](gpointer p, GClosure*) { delete static_cast<Link*>(p); }, GConnectFlags(0));
    gtk_widget_show(dialog);
    fit_dialogs_soon(parent);
}

void Dialogs::cancel_all() {
    // The list is moved out first, so a callback that shows a new dialog adds to open_ without
    // disturbing this loop, and that dialog is not cancelled.
    auto open = std::move(open_);
    open_.clear();
    for (auto& o : open) {
        if (o->answered) continue;
        o->answered = true;
        // A native dialog is not a widget and has its own destroy call, which leaves the creator's
        // reference in place; hence the unref after it.
        if (GTK_IS_NATIVE_DIALOG(o->dialog)) {
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(o->dialog));
            g_object_unref(o->dialog);
        } else {
            gtk_widget_destroy(GTK_WIDGET(o->dialog));
            g_object_unref(o->dialog);
        }
        o->cancel();
    }
}

}  // namespace vellumo::shell
