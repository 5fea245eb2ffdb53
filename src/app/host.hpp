// What the program needs of the window shell, seen from the command layer. The
// shell implements it over GTK; the headless command runner implements it with
// no window at all.
#pragma once

#include "app/reply.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::app {

// One filter of a file chooser: a name and the file extensions it shows
// (without the dot; matched without regard to letter case).
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

// What a file or folder chooser asks the user.
struct FileChooserRequest {
    enum class Kind { OpenFile, OpenFiles, SaveFile, ChooseFolder };
    Kind kind = Kind::OpenFile;
    std::string title;
    // The folder shown first; ignored when it is not an existing folder.
    std::optional<std::string> current_folder;
    // SaveFile: the name filled in.
    std::string suggested_name;
    // The first is selected; none shows every file.
    std::vector<FileFilter> filters;
};

// The chosen paths; empty when the user cancelled.
using ChosenPaths = std::vector<std::string>;

// What the print dialog asks.
struct PrintRequest {
    std::string title;
    // Whether the dialog lets the user choose pages.
    bool page_choice = true;
};

// What the user chose in the print dialog.
struct PrintChoice {
    bool cancelled = true;
    // The printer's queue name.
    std::string printer;
    // Set for a printer that writes a file instead of printing ("Print to File"):
    // the file's path. The document is then written there as a PDF.
    std::optional<std::string> output_file;
    // The pages chosen, as ranges of 1-based page numbers, both ends included; an
    // end of 0 means "to the last page". Empty: every page.
    std::vector<std::pair<unsigned, unsigned>> page_ranges;
    // Job options in CUPS's names ("copies", "sides", "media", ...).
    std::vector<std::pair<std::string, std::string>> options;
};

class Host {
public:
    virtual ~Host() = default;

    // Emits a window event to the page. Any thread; delivered on the main thread.
    virtual void emit(std::string_view event, const Json& payload) = 0;

    // Restores the main window if minimised, shows it and gives it the focus.
    // Main thread. Does nothing when there is no window.
    virtual void present_main_window() = 0;

    // Whether this host shows native file choosers and the print dialog. When it
    // does not, the dialog and print commands answer that they are not available.
    virtual bool has_native_dialogs() const { return false; }

    // Shows a file or folder chooser over the window. Any thread. `done` is called
    // exactly once, on the main thread, with the chosen paths (empty when the user
    // cancelled or the window went away).
    virtual void choose_files(FileChooserRequest request, std::function<void(ChosenPaths)> done) {
        (void)request;
        done({});
    }

    // Shows the print dialog over the window. Any thread. `done` is called exactly
    // once, on the main thread.
    virtual void choose_printer(PrintRequest request, std::function<void(PrintChoice)> done) {
        (void)request;
        done({});
    }
};

// A Host with no window: events and window requests go nowhere.
class NoWindowHost final : public Host {
public:
    void emit(std::string_view, const Json&) override {}
    void present_main_window() override {}
};

}  // namespace vellumo::app
