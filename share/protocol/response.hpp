// Response: the office's successful answer to one command.
//
// Written {"response":"saved","args":{...row...}}, or {"response":"done"} with no
// "args". Read as an adjacently tagged choice "Response" (tag "response", content
// "args"), with the same object and array rules as a Command (see command.hpp):
//   whoami (an Actor), office (an OfficeInfo), news (a News), documents ([DocumentRow]),
//   document {"document": DocumentRow, "bytes": Base64}, saved (a DocumentRow),
//   markup (a MarkupState), mark_item (a MarkItem), history ([HistoryEntry]),
//   version {"version": u64, "bytes": Base64}, done (null or no args).
// The records of document and version are objects only ("struct variant
// Response::Document", "struct variant Response::Version"); the first key of theirs
// missing is reported first. The carried records take their own forms.
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"
#include "protocol/actor.hpp"
#include "protocol/notice.hpp"
#include "protocol/rows.hpp"

#include <variant>
#include <vector>

namespace vellumo::share {

namespace resp {
struct Whoami {
    Actor actor;
    bool operator==(const Whoami&) const = default;
};
struct Office {
    OfficeInfo office;
    bool operator==(const Office&) const = default;
};
struct NewsBatch {
    News news;
    bool operator==(const NewsBatch&) const = default;
};
struct Documents {
    std::vector<DocumentRow> rows;
    bool operator==(const Documents&) const = default;
};
struct Document {
    DocumentRow document;
    Bytes bytes;
    bool operator==(const Document&) const = default;
};
struct Saved {
    DocumentRow row;
    bool operator==(const Saved&) const = default;
};
struct Markup {
    MarkupState state;
    bool operator==(const Markup&) const = default;
};
struct Item {
    MarkItem item;
    bool operator==(const Item&) const = default;
};
struct History {
    std::vector<HistoryEntry> entries;
    bool operator==(const History&) const = default;
};
struct Version {
    std::uint64_t version = 0;
    Bytes bytes;
    bool operator==(const Version&) const = default;
};
struct Done {
    bool operator==(const Done&) const = default;
};
}  // namespace resp

// The variants in declaration order.
using Response = std::variant<resp::Whoami, resp::Office, resp::NewsBatch, resp::Documents, resp::Document,
                              resp::Saved, resp::Markup, resp::Item, resp::History, resp::Version, resp::Done>;

// "whoami", "office", "news", ...
std::string_view response_tag(const Response& response);

template <>
struct Codec<Response> {
    static Response read(Cursor& c);
    static void write(Writer& w, const Response& response);
};

std::string serialize_response(const Response& response);

}  // namespace vellumo::share
