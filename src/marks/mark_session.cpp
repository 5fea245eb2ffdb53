/*
 * Serves the mark-editing commands on one parsed document, held in a single slot and reached by
 * session identifier. Each command is a short body run by `guarded`, which takes the lock, matches
 * the identifier and decides what becomes of the slot when the body throws. Changing bodies answer
 * the whole saved file, which is also kept in the slot to go back to when a later change fails.
 * `store` must have filled the slot under the same identifier first.
 */
#include "marks/mark_session.hpp"

#include "app/reply.hpp"

namespace vellumo::marks {

using app::CommandError;

namespace {

const char kNotOpen[] = "That editing session is no longer open.";

pdf::Document load(pdf::Bytes bytes) {
    try {
        return pdf::Document::load(std::move(bytes));
    } catch (const pdf::LoadError& e) {
        throw CommandError(std::string("Failed to load PDF: ") + e.what());
    }
}

// Streams the edit did not touch keep their stored bytes (the edit stores
// what it writes compressed itself).
pdf::Bytes save(const pdf::Document& d) {
    try {
        return d.save_keeping_streams();
    } catch (const pdf::SaveError& e) {
        throw CommandError(std::string("Failed to save document: ") + e.what());
    }
}

}  // namespace

// The index counts from zero and the message from one: index 3 of a three-page document is refused
// as page 4.
Object page_for_index(const pdf::Document& d, std::uint64_t index) {
    std::vector<Object> pages;
    try {
        pages = d.pages();
    } catch (const pdf::Error&) {
        // A page tree that cannot be read has no page at any index.
    }
    if (index >= pages.size()) throw CommandError("Page " + std::to_string(index + 1) + " is not in this document.");
    return pages[index];
}

void MarkSession::store(pdf::Bytes bytes, const std::string& id) {
    // Parsed before the lock is taken, so a slow load holds no other command up. The empty last
    // field tells `guarded` that the document's own source is still the file to go back to.
    pdf::Document document = load(std::move(bytes));
    std::lock_guard lock(mutex_);
    slot_.reset();
    slot_.emplace(Open{id, std::move(document), {}});
}

void MarkSession::close_if_current(const std::string& id) {
    std::lock_guard lock(mutex_);
    // A late close from an earlier session finds another identifier here and leaves the newer
    // session open.
    if (slot_ && slot_->id == id) slot_.reset();
}

std::optional<std::string> MarkSession::current() const {
    std::lock_guard lock(mutex_);
    return slot_ ? std::optional<std::string>(slot_->id) : std::nullopt;
}

// Runs `body(open)` under the lock for the session `id`. A changing body
// answers the new file, which becomes the bytes the window holds; when it
// fails, the document is loaded again from the bytes the window still holds.
template <typename Body>
auto MarkSession::guarded(const std::string& id, bool changes, Body body) {
    std::lock_guard lock(mutex_);
    if (!slot_ || slot_->id != id) throw CommandError(kNotOpen);
    try {
        // The body's return type picks the branch: a file is recorded in the slot, while a result
        // such as PageMarks is passed straight back.
        if constexpr (std::is_same_v<decltype(body(*slot_)), pdf::Bytes>) {
            pdf::Bytes answer = body(*slot_);
            slot_->bytes = answer;
            return answer;
        } else {
            return body(*slot_);
        }
    } catch (const CommandError&) {
        if (changes) {
            try {
                if (slot_->bytes.empty())
                    slot_->document = pdf::Document::load(slot_->document.source());
                else
                    slot_->document = pdf::Document::load(std::move(slot_->bytes));
                // The document was just loaded from these bytes, so its source is now the copy to
                // go back to and the field returns to its empty meaning.
                slot_->bytes.clear();
            } catch (...) {
                // Without a document that matches the window's file the session cannot go on; the
                // first error is still the one thrown below.
                slot_.reset();
            }
        }
        throw;
    } catch (...) {
        // Anything but a CommandError leaves the document in an unknown state, so the session
        // ends, even after a read.
        slot_.reset();
        throw;
    }
}

PageMarks MarkSession::read(const std::string& id, std::uint64_t page_index) {
    return guarded(id, false, [&](Open& o) {
        const Object page = page_for_index(o.document, page_index);
        return read_page_marks_body(o.document, page);
    });
}

pdf::Bytes MarkSession::edit(const std::string& id, std::uint64_t page_index, const std::optional<ObjectId>& stream,
                             const std::vector<PageEdit>& edits) {
    return guarded(id, true, [&](Open& o) {
        const Object page = page_for_index(o.document, page_index);
        apply_page_edits(o.document, page, stream, edits);
        return save(o.document);
    });
}

pdf::Bytes MarkSession::copy(const std::string& id, std::uint64_t source_index, const std::optional<ObjectId>& stream,
                             const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                             std::uint64_t destination_index, const Matrix& offset) {
    return guarded(id, true, [&](Open& o) {
        const Object source = page_for_index(o.document, source_index);
        const Object destination = page_for_index(o.document, destination_index);
        copy_marks_to_page_body(o.document, source, stream, ranges, destination, offset);
        return save(o.document);
    });
}

pdf::Bytes MarkSession::replace_image(const std::string& id, std::uint64_t page_index,
                                      const std::optional<ObjectId>& stream, const std::string& name,
                                      const Placement& placement, const NewImage& image) {
    return guarded(id, true, [&](Open& o) {
        const Object page = page_for_index(o.document, page_index);
        replace_xobject_image(o.document, page, stream, name, image);
        if (placement.keep_aspect) {
            // Without a fitting matrix the new picture keeps the old placement. The fitting runs
            // in the same body as the replacement, so its failure takes back both.
            if (auto m = fitting_matrix(image.width, image.height, placement.bbox)) {
                PageEdit fit;
                fit.kind = PageEdit::Kind::Transform;
                fit.op_start = placement.op_start;
                fit.op_end = placement.op_end;
                fit.matrix = *m;
                fit.ctm = placement.ctm;
                apply_page_edits(o.document, page, stream, {fit});
            }
        }
        return save(o.document);
    });
}

}  // namespace vellumo::marks
