/*
 * Turns the arguments of the mark commands into typed values and hands them to the application's
 * MarkSession or to the covered-text functions. Each row works in two stages: the outer lambda
 * reads and checks the arguments, reporting a bad one through Args::fail, and the lambda it
 * returns does the work on the pool. Base64 decoding, image decoding and the generation check of a
 * stream id wait for the second stage, so those failures come from the body. Values travel by move
 * from the helpers into the body, whose result is wrapped in a Reply.
 */
#include "marks/commands.hpp"

#include "marks/covered_text.hpp"
#include "marks/mark_session.hpp"
#include "pdf/walk_budget.hpp"
#include "platform/base64.hpp"
#include "platform/random.hpp"

#include <array>
#include <limits>

namespace vellumo::marks {

using app::Args;
using app::CommandError;
using app::Json;
using app::Reply;
using app::RunMode;

namespace {

// A document as Base64 text or as a byte array; Base64 is decoded in the body.
struct DocumentArg {
    // Set when the argument came as text, and `bytes` is then empty; when unset, `bytes` holds the
    // document.
    std::optional<std::string> base64;
    pdf::Bytes bytes;

    // Moves a byte array out rather than copying it, so a body calls this once; that is also why
    // the bodies holding a DocumentArg are mutable.
    pdf::Bytes take() {
        if (!base64) return std::move(bytes);
        try {
            return platform::base64_decode(*base64);
        } catch (const platform::Base64Error& e) {
            throw CommandError(std::string("Failed to decode data: ") + e.what());
        }
    }
};

DocumentArg document_arg(Args& a, std::string_view key) {
    Json v = a.value(key);
    if (v.is_string()) return DocumentArg{v.get<std::string>(), {}};
    return DocumentArg{std::nullopt, a.byte_array(key)};
}

// Both numbers are held to 32 bits here; the tighter limit on the generation waits for stream_id.
// So [12, 70000] passes as an argument and is refused in the body. The lines after each check rely
// on fail not returning.
std::optional<std::pair<std::uint64_t, std::uint64_t>> stream_arg(Args& a) {
    auto v = a.optional_value("streamId");
    if (!v) return std::nullopt;
    if (!v->is_array())
        a.fail("streamId", "invalid type: " + Args::describe_found(*v) + ", expected a tuple of size 2");
    if (v->size() != 2)
        a.fail("streamId", "invalid length " + std::to_string(v->size()) + ", expected a tuple of size 2");
    std::uint64_t n[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const Json& e = (*v)[i];
        // A whole number may be held as signed or unsigned JSON; a signed one passes as long as it
        // is not negative.
        if (!e.is_number_unsigned() && !(e.is_number_integer() && e.get<std::int64_t>() >= 0))
            a.fail("streamId", "invalid type: " + Args::describe_found(e) + ", expected u32");
        n[i] = e.get<std::uint64_t>();
        if (n[i] > 4294967295u)
            a.fail("streamId", "invalid value: integer `" + std::to_string(n[i]) + "`, expected u32");
    }
    return std::pair{n[0], n[1]};
}

// The stream a streamId names; a generation past 65535 names no object.
std::optional<ObjectId> stream_id(const std::optional<std::pair<std::uint64_t, std::uint64_t>>& s) {
    // No stream id means the marks are in the page's own content.
    if (!s) return std::nullopt;
    // Checked before the cast to 16 bits, which would wrap: generation 65536 would become 0 and
    // name a different object.
    if (s->second > 65535)
        throw CommandError("Could not find that element's container: no object " + std::to_string(s->first) + " " +
                           std::to_string(s->second));
    return ObjectId{static_cast<std::uint32_t>(s->first), static_cast<std::uint16_t>(s->second)};
}

// The length must be exactly n, so callers index the result without checking it again. Whole
// numbers are accepted and converted to double.
std::vector<double> numbers_arg(Args& a, std::string_view key, std::size_t n) {
    Json v = a.value(key);
    if (!v.is_array())
        a.fail(key, "invalid type: " + Args::describe_found(v) + ", expected an array of length " + std::to_string(n));
    if (v.size() != n)
        a.fail(key,
               "invalid length " + std::to_string(v.size()) + ", expected an array of length " + std::to_string(n));
    std::vector<double> out;
    for (const auto& e : v) {
        if (!e.is_number()) a.fail(key, "invalid type: " + Args::describe_found(e) + ", expected f64");
        out.push_back(e.get<double>());
    }
    return out;
}

Matrix matrix_arg(Args& a, std::string_view key) {
    auto v = numbers_arg(a, key, 6);
    return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Each pair is the first and last operation index of one mark. Only the shape is checked here; an
// empty list, a backwards pair and an index past the content are refused in
// copy_marks_to_page_body.
std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_arg(Args& a) {
    Json v = a.value("marks");
    if (!v.is_array()) a.fail("marks", "invalid type: " + Args::describe_found(v) + ", expected a sequence");
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& r : v) {
        if (!r.is_array() || r.size() != 2)
            a.fail("marks", "invalid type: " + Args::describe_found(r) + ", expected a tuple of size 2");
        for (const auto& e : r)
            if (!e.is_number_unsigned() && !(e.is_number_integer() && e.get<std::int64_t>() >= 0))
                a.fail("marks", "invalid type: " + Args::describe_found(e) + ", expected u64");
        out.emplace_back(r[0].get<std::uint64_t>(), r[1].get<std::uint64_t>());
    }
    return out;
}

// The bodies keep the address of this reference, so the session must outlive the work queued on
// the pool.
MarkSession& session_of(Args& a) {
    return a.context().state<MarkSession>();
}

}  // namespace

// The Args object is read only in the outer lambdas; the returned bodies capture values and the
// session's address, never `a`. Keep it so when adding a row, because the body runs later.
void register_marks_commands(app::CommandTable& table) {
    table.add("open_mark_session", RunMode::Pool, [](Args& a) {
        return [s = &session_of(a), data = document_arg(a, "data")]() mutable {
            pdf::Bytes bytes = data.take();
            // The session reads the marks of every page it is asked for: a
            // document past the budget is refused before it is held.
            pdf::check_walk_budget(bytes);
            // The reply hands this id to the caller, who sends it back as `session` in the later
            // commands.
            const std::string id = platform::random_uuid_v4();
            s->store(std::move(bytes), id);
            return Reply::json(id);
        };
    });
    table.add("restore_mark_session", RunMode::Pool, [](Args& a) {
        auto* s = &session_of(a);
        auto id = a.text("session");
        return [s, id = std::move(id), data = document_arg(a, "data")]() mutable {
            pdf::Bytes bytes = data.take();
            // Runs after take(), so data that does not decode leaves the held session as it was.
            // The document is then stored under the caller's own id instead of a new one.
            s->close_if_current(id);
            s->store(std::move(bytes), id);
            return Reply::null();
        };
    });
    table.add("close_mark_session", RunMode::Pool, [](Args& a) {
        return [s = &session_of(a), id = a.text("session")] {
            s->close_if_current(id);
            return Reply::null();
        };
    });
    // Takes the characters under the text editors' covers out of the pages'
    // content: the new file as a binary reply, or with `write` false what
    // would be done, page by page.
    table.add("remove_covered_text", RunMode::Pool, [](Args& a) {
        auto covers = covers_arg(a);
        const bool write = a.boolean("write");
        return [data = document_arg(a, "data"), covers = std::move(covers), write]() mutable {
            if (write) return Reply::binary(without_covered_text(data.take(), covers));
            return Reply::json(covered_text_report(data.take(), covers));
        };
    });
    table.add("read_page_marks", RunMode::Pool, [](Args& a) {
        auto* s = &session_of(a);
        auto id = a.text("session");
        return [s, id = std::move(id), page = a.whole("pageIndex")] { return Reply::json(to_json(s->read(id, page))); };
    });
    table.add("edit_page_marks", RunMode::Pool, [](Args& a) {
        auto* s = &session_of(a);
        auto id = a.text("session");
        auto page = a.whole("pageIndex");
        std::vector<PageEdit> edits;
        // A malformed edit list surfaces as std::invalid_argument and is reported as a failure of
        // the `edits` argument, before there is a body to run.
        try {
            edits = read_page_edits(a.value("edits"));
        } catch (const std::invalid_argument& e) {
            a.fail("edits", e.what());
        }
        auto stream = stream_arg(a);
        return [s, id = std::move(id), page, edits = std::move(edits), stream] {
            return Reply::binary(s->edit(id, page, stream_id(stream), edits));
        };
    });
    table.add("copy_marks_to_page", RunMode::Pool, [](Args& a) {
        // The order of these reads decides which of several bad arguments is reported.
        auto* s = &session_of(a);
        auto id = a.text("session");
        auto source = a.whole("sourcePageIndex");
        auto stream = stream_arg(a);
        auto ranges = ranges_arg(a);
        auto destination = a.whole("destinationPageIndex");
        auto offset = matrix_arg(a, "offset");
        return [s, id = std::move(id), source, stream, ranges = std::move(ranges), destination, offset] {
            return Reply::binary(s->copy(id, source, stream_id(stream), ranges, destination, offset));
        };
    });
    table.add("replace_page_image", RunMode::Pool, [](Args& a) {
        auto* s = &session_of(a);
        auto id = a.text("session");
        auto page = a.whole("pageIndex");
        auto stream = stream_arg(a);
        auto name = a.text("name");
        MarkSession::Placement p;
        p.op_start = a.whole("opStart");
        p.op_end = a.whole("opEnd");
        // numbers_arg has fixed the length at four, so the copy writes exactly four values into
        // p.bbox.
        auto box = numbers_arg(a, "bbox", 4);
        std::copy(box.begin(), box.end(), p.bbox);
        p.ctm = matrix_arg(a, "ctm");
        p.keep_aspect = a.boolean("keepAspect");
        // Only the wire form is read here. The image itself is decoded in the body, ahead of the
        // session call, so a decoding that throws leaves the session untouched.
        NewImageWire wire;
        try {
            wire = read_new_image_wire(a.value("image"));
        } catch (const std::invalid_argument& e) {
            a.fail("image", e.what());
        }
        return [s, id = std::move(id), page, stream, name = std::move(name), p, wire = std::move(wire)] {
            const NewImage image = decode_new_image(wire);
            return Reply::binary(s->replace_image(id, page, stream_id(stream), name, p, image));
        };
    });
}

}  // namespace vellumo::marks
