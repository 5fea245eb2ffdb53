// The native file choosers and the print dialog of the window (GTK's
// GtkFileChooserNative, which goes through the desktop portal where one is in
// use, and GtkPrintUnixDialog).
//
// Main thread only. Each dialog answers its callback exactly once: with what the
// user chose, or as cancelled when the user cancels or the window goes away.
#pragma once

#include "app/host.hpp"

#include <functional>
#include <list>
#include <memory>

typedef struct _GtkWindow GtkWindow;

namespace vellumo::shell {

// Fits the dialogs shown over `parent` (a file chooser's own window among
// them) to the work area of the parent's monitor: none larger than it, none
// reaching past its edges. GTK sizes its file chooser by the font and its
// remembered size, which on a small or scaled screen puts the buttons off it.
void fit_dialogs_to_work_area(GtkWindow* parent);

class Dialogs {
public:
    Dialogs() = default;
    ~Dialogs() { cancel_all(); }
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    void choose_files(GtkWindow* parent, const app::FileChooserRequest& request,
                      std::function<void(app::ChosenPaths)> done);
    void choose_printer(GtkWindow* parent, const app::PrintRequest& request,
                        std::function<void(app::PrintChoice)> done);

    // Closes every open dialog, answering each as cancelled.
    void cancel_all();

    struct Open;

private:
    std::list<std::shared_ptr<Open>> open_;
};

}  // namespace vellumo::shell
