#include "pdf/commands.hpp"

#include "diagnostics/diagnostics.hpp"
#include "pdf/document.hpp"
#include "pdf/drawing_cost.hpp"
#include "pdf/encryption.hpp"
#include "pdf/forms.hpp"
#include "pdf/outline.hpp"
#include "pdf/page_tools.hpp"
#include "pdf/page_tree.hpp"
#include "pdf/sanitiser.hpp"
#include "pdf/security_scan.hpp"
#include "pdf/walk_budget.hpp"
#include "pdf/walk_worker.hpp"
#include "platform/atomic_file.hpp"
#include "platform/base64.hpp"
#include "platform/format.hpp"
#include "tools/commands.hpp"
#include "tools/ghostscript.hpp"
#include "tools/qpdf.hpp"
#include "tools/tool_programs.hpp"

#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

namespace vellumo::pdf {

using app::Args;
using app::CommandError;
using app::Reply;
using app::RunMode;

namespace {

// The document argument `data`, as Base64 text or bytes, decoded while the
// arguments are read (a fault answers "Failed to decode data: {}"); bytes are
// read where they arrived.
app::SharedBytes document_of(Args& a) {
    return a.document("data").view();
}

std::int64_t read_degrees(Args& a) {
    const std::int64_t d = a.signed_whole("degrees");
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        a.fail("degrees", "invalid value: integer `" + std::to_string(d) + "`, expected i32");
    return d;
}

// qpdf's rebuild, with a page tree that loops or shares nodes (which qpdf
// copies as it is) laid out again, so that the copy opens where the file did not.
// The copy keeps every page the loader reaches in qpdf's rebuild, or the repair
// is refused: it never answers fewer pages.
Bytes repair_document(std::span<const std::uint8_t> data, const std::string& name) {
    Bytes repaired = tools::qpdf_repair(tools::find_tool_program(tools::kQpdf), data, name);
    std::optional<Document> doc;
    try {
        doc.emplace(Document::load(repaired));
    } catch (const Error&) {
        return repaired;  // qpdf's copy as it is: the reader says what it cannot open
    }
    // Counted on a document of its own: the loader's walk mends the tree it
    // walks (a page listed twice becomes two), which would hide the tangle.
    std::optional<std::size_t> reachable;
    try {
        reachable = Document::borrow(repaired).pages().size();
    } catch (const Error&) {
        // A tree the loader cannot walk (a loop): the layout below is all there is.
    }
    try {
        if (!untangle_page_tree(*doc)) return repaired;
        const std::size_t kept = doc->pages().size();
        if (reachable && kept < *reachable)
            throw CommandError(vellumo::format(
                "The document could not be repaired: its page tree would keep {} of its {} pages", kept, *reachable));
        return doc->save();
    } catch (const Error& e) {
        throw CommandError(std::string("The document could not be repaired: ") + e.what());
    }
}

// The `options` record of convert_to_pdfa: {"conformance": text}; a one-element
// array holding the record is read as the record. Other members are ignored.
std::string read_conformance(Args& a) {
    app::Json v = a.value("options");
    if (v.is_array() && v.size() == 1) v = v[0];
    if (!v.is_object()) a.fail("options", "invalid type: " + Args::describe_found(v) + ", expected struct PdfaOptions");
    auto it = v.find("conformance");
    if (it == v.end()) a.fail("options", "missing field `conformance`");
    if (!it->is_string()) a.fail("options", "invalid type: " + Args::describe_found(*it) + ", expected a string");
    return it->get<std::string>();
}

// The body on a thread with a large stack (libqpdf recurses over what it reads).
template <class Body>
Reply deep(Body&& body) {
    std::optional<Reply> reply;
    run_with_large_stack([&] { reply.emplace(body()); });
    return std::move(*reply);
}

// A list of bookmarks as the window reads them: {node, title, page, count, children}.
app::Json to_json(const std::vector<OutlineEntry>& entries) {
    app::Json out = app::Json::array();
    for (const auto& e : entries)
        out.push_back({{"node", node_text(e.node)},
                       {"title", e.title},
                       {"page", e.page_index ? app::Json(*e.page_index) : app::Json(nullptr)},
                       {"count", e.count},
                       {"children", e.has_children}});
    return out;
}

// The `nodes` of read_outline_children: a list whose items are a node ("12 0")
// or null (the outline's root).
std::vector<std::optional<ObjectId>> read_outline_nodes(Args& a) {
    const app::Json v = a.value("nodes");
    if (!v.is_array()) a.fail("nodes", "invalid type: " + Args::describe_found(v) + ", expected a sequence");
    std::vector<std::optional<ObjectId>> out;
    for (const auto& item : v) {
        if (item.is_null()) {
            out.emplace_back();
            continue;
        }
        const auto id = item.is_string() ? node_of_text(item.get<std::string>()) : std::nullopt;
        if (!id)
            a.fail("nodes", "invalid value: " + Args::describe_found(item) + ", expected a bookmark such as \"12 0\"");
        out.emplace_back(id);
    }
    return out;
}

OutlineReaders& outline_readers_of(Args& a) {
    return a.context().state<OutlineReaders>();
}

}  // namespace

void register_pdf_commands(app::CommandTable& table) {
    // Every command here parses or writes a whole document: none runs on the
    // window's thread, and each body runs on a thread with a large stack.
    table.add(
        "repair_pdf", RunMode::Pool,
        [](Args& a) {
            auto data = a.shared_byte_array("data");
            return [data = std::move(data), name = a.optional_text("name").value_or(tools::kUnnamedDocument)] {
                return deep([&] { return Reply::byte_array(repair_document(data, name)); });
            };
        },
        [](const std::string& failure) { return Reply::error("Repair task failed: " + failure); });
    // The commands that go through a whole document walk it within a time
    // and memory limit, in a process of their own past a small size
    // (walk_worker.hpp), cancelled by their `workId`.
    table.add("get_pdf_info", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        return [data = std::move(data), work = tools::read_work_id(a)] {
            return bounded_walk("get_pdf_info", app::Json::object(), data, work);
        };
    });
    table.add("delete_pdf_page", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        auto page = a.whole("pageNumber");
        return [data = std::move(data), page, work = tools::read_work_id(a)] {
            return bounded_walk("delete_pdf_page", {{"pageNumber", page}}, data, work);
        };
    });
    table.add("rotate_pdf_page", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        auto page = a.whole("pageNumber");
        auto degrees = read_degrees(a);
        return [data = std::move(data), page, degrees, work = tools::read_work_id(a)] {
            return bounded_walk("rotate_pdf_page", {{"pageNumber", page}, {"degrees", degrees}}, data, work);
        };
    });
    // Ctrl+S of a document changed only by page turns: the page sends the
    // bytes it read (by their shelf name while the back end holds them) and
    // the turns, instead of writing the whole document itself and sending it.
    table.add("write_turned_pdf_file", RunMode::Pool, [](Args& a) {
        auto path = a.text("path");
        auto data = document_of(a);
        PageTurns turns{a.whole_list("rotations"), a.whole_list("provisional")};
        const bool replace_read_only = a.optional_boolean("replaceReadOnly").value_or(false);
        return [path = std::move(path), data = std::move(data), turns = std::move(turns), replace_read_only] {
            std::optional<Bytes> written;
            deep([&] {
                written = turned_document(data, turns, std::time(nullptr));
                return Reply::null();
            });
            if (!written) return Reply::json(false);
            try {
                platform::replace_file_atomically(path, *written, replace_read_only);
            } catch (const std::system_error& e) {
                throw CommandError(vellumo::format("Failed to write file: {}", e.code().message()));
            }
            return Reply::json(true);
        };
    });
    table.add("extract_pdf_pages", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        auto pages = a.whole_list("pageNumbers");
        return [data = std::move(data), pages = std::move(pages), work = tools::read_work_id(a)] {
            return bounded_walk("extract_pdf_pages", {{"pageNumbers", pages}}, data, work);
        };
    });
    table.add("merge_pdfs", RunMode::Pool, [](Args& a) {
        return [list = a.byte_array_list("pdfDataList")]() mutable -> Reply { merge_pdfs(std::move(list)); };
    });

    // Ghostscript is given only a document whose drawing it can finish in
    // time (one it cannot read goes to Ghostscript, which says why).
    table.add("convert_to_pdfa", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        auto level = read_conformance(a);
        auto work = tools::read_work_id(a);
        const std::uint64_t original_size = data.size();
        return [data = std::move(data), level = std::move(level), work = std::move(work), original_size] {
            // The drawing-cost check and the missing field appearances
            // (walk_worker.hpp's prepare_pdfa), bounded like the other walks.
            std::optional<Bytes> drawn;
            Reply prepared = bounded_walk("prepare_pdfa", app::Json::object(), data.bytes(), work);
            if (prepared.kind == Reply::Kind::ByteArray) drawn = std::move(prepared.bytes);
            const tools::WorkScope scope(work);
            try {
                const std::span<const std::uint8_t> input =
                    drawn ? std::span<const std::uint8_t>(*drawn) : std::span<const std::uint8_t>(data.bytes());
                return tools::pdfa_reply(tools::ghostscript_to_pdfa(tools::find_tool_program(tools::kGhostscript),
                                                                    level, input, original_size));
            } catch (const tools::Cancelled& e) {
                throw CommandError(e.what());
            }
        };
    });
    // The outline a level at a time (pdf/outline.hpp): open_outline {data}
    // answers {reader, items} (the first level); read_outline_children
    // {reader, nodes} the children of each node, in order; close_outline
    // {reader} lets the document go.
    table.add("open_outline", RunMode::Pool, [](Args& a) {
        return [readers = &outline_readers_of(a), data = document_of(a)]() mutable {
            return deep([&] {
                const std::string reader = readers->open(std::move(data));
                auto items = readers->children(reader, {std::nullopt});
                return Reply::json({{"reader", reader}, {"items", to_json(items.front())}});
            });
        };
    });
    table.add("read_outline_children", RunMode::Pool, [](Args& a) {
        return [readers = &outline_readers_of(a), reader = a.text("reader"), nodes = read_outline_nodes(a)] {
            return deep([&] {
                app::Json out = app::Json::array();
                for (const auto& list : readers->children(reader, nodes)) out.push_back(to_json(list));
                return Reply::json(std::move(out));
            });
        };
    });
    table.add("close_outline", RunMode::Pool, [](Args& a) {
        return [readers = &outline_readers_of(a), reader = a.text("reader")] {
            readers->close(reader);
            return Reply::null();
        };
    });
    table.add("is_pdf_encrypted", RunMode::Pool, [](Args& a) {
        return [data = document_of(a)] { return deep([&] { return Reply::json(to_json(probe_encryption(data))); }); };
    });
    table.add("decrypt_pdf", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        return [data = std::move(data), password = a.text("password"),
                name = a.optional_text("name").value_or(tools::kUnnamedDocument)] {
            return deep([&] {
                return Reply::byte_array(
                    decrypt_document(data, password, tools::find_tool_program(tools::kQpdf), name));
            });
        };
    });
    table.add("encrypt_pdf", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        auto user = a.text("userPassword");
        auto owner = a.text("ownerPassword");
        const bool print = a.boolean("allowPrinting");
        const bool copy = a.boolean("allowCopying");
        const bool modify = a.boolean("allowModification");
        return [data = std::move(data), user = std::move(user), owner = std::move(owner), print, copy, modify,
                work = tools::read_work_id(a)] {
            // The passwords go to the worker on its standard input, never in its arguments.
            const app::Json args{{"userPassword", user},
                                 {"ownerPassword", owner},
                                 {"allowPrinting", print},
                                 {"allowCopying", copy},
                                 {"allowModification", modify}};
            return bounded_walk("encrypt_pdf", args, data, work);
        };
    });
    table.add("inspect_pdf_forms", RunMode::Pool, [](Args& a) {
        return [data = document_of(a)] { return deep([&] { return Reply::json(to_json(inspect_forms(data))); }); };
    });
    table.add("scan_pdf_security", RunMode::Pool, [](Args& a) {
        auto data = document_of(a);
        return [data = std::move(data), work = tools::read_work_id(a)] {
            Reply reply = bounded_walk("scan_pdf_security", app::Json::object(), data, work);
            diagnostics::append_diagnostic("security scan", reply.value.value("risk_level", std::string()) + ": " +
                                                                reply.value.value("summary", std::string()));
            return reply;
        };
    });
    table.add("sanitize_pdf", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        return [data = std::move(data), work = tools::read_work_id(a)] {
            return bounded_walk("sanitize_pdf", app::Json::object(), data, work);
        };
    });
}

}  // namespace vellumo::pdf
