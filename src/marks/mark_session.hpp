// The mark-editing session: one slot for the whole application holding the
// document that the object-editing tool edits, parsed once, under the session
// identifier handed to the window.
//
// Every guarded operation checks that the slot holds the very identifier it is
// given ("That editing session is no longer open." otherwise) and holds the
// lock until it ends, so the mark-editing commands are served one at a time.
//
// The window and the session never disagree: the slot keeps, beside the parsed
// document, the bytes of the file the window holds (the bytes it opened with,
// then each answer). A change that fails once the document has been touched
// (a refused fitting after a picture replacement, a failed save, a failed
// placement of a copy) loads those bytes again, so the document is as it was
// before the command. An internal fault (an exception that is not one of the
// commands' own failures) empties the slot; the window then opens a new
// session, as it does whenever a session is no longer open.
//
// Threading: any thread; the lock guards the slot. The commands run these on
// the blocking pool, so waiting for the lock or for a whole-file save never
// holds a runtime worker.
#pragma once

#include "marks/copy_marks.hpp"
#include "marks/page_edits.hpp"
#include "marks/picture.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::marks {

class MarkSession {
public:
    MarkSession() = default;
    MarkSession(const MarkSession&) = delete;
    MarkSession& operator=(const MarkSession&) = delete;

    // Loads the bytes (outside the lock) and puts them in the slot under `id`,
    // replacing whatever it held. Throws CommandError "Failed to load PDF: {}"
    // leaving the slot as it was.
    void store(pdf::Bytes bytes, const std::string& id);
    // Empties the slot when it holds `id`; otherwise nothing.
    void close_if_current(const std::string& id);

    PageMarks read(const std::string& id, std::uint64_t page_index);
    pdf::Bytes edit(const std::string& id, std::uint64_t page_index, const std::optional<ObjectId>& stream,
                    const std::vector<PageEdit>& edits);
    pdf::Bytes copy(const std::string& id, std::uint64_t source_index, const std::optional<ObjectId>& stream,
                    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                    std::uint64_t destination_index, const Matrix& offset);
    struct Placement {
        std::uint64_t op_start = 0, op_end = 0;
        double bbox[4] = {0, 0, 0, 0};
        Matrix ctm;
        bool keep_aspect = false;
    };
    pdf::Bytes replace_image(const std::string& id, std::uint64_t page_index, const std::optional<ObjectId>& stream,
                             const std::string& name, const Placement& placement, const NewImage& image);

    // Whether a session is open (for tests and diagnostics).
    std::optional<std::string> current() const;

private:
    struct Open {
        std::string id;
        pdf::Document document;
        // The file the window holds when it is not the one the document was
        // loaded from (after a change); empty until then.
        pdf::Bytes bytes;
    };

    template <typename Body>
    auto guarded(const std::string& id, bool changes, Body body);

    mutable std::mutex mutex_;
    std::optional<Open> slot_;
};

// "Page {} is not in this document." with the one-based number.
Object page_for_index(const pdf::Document& d, std::uint64_t index);

}  // namespace vellumo::marks
