/*
 * Hands out a document in pieces: its bytes are put on the document shelf under a name, and later
 * calls quote that name with a byte range. Each range call looks the document up afresh, checks
 * the range against its length and the size limit, and copies the slice out.
 */
#include "app/shelf_commands.hpp"

#include "app/args.hpp"
#include "app/document_shelf.hpp"
#include "platform/format.hpp"

#include <memory>

namespace vellumo::app {

namespace {

ShelvedDocument held(const std::string& name) {
    // Read again: a document being read in parts goes last on the shelf.
    auto document = find_shelved_document(name, true);
    if (!document)
        throw CommandError(
            "The document is no longer held for reading (it was read too long ago, or too many documents "
            "were read since)");
    return *document;
}

}  // namespace

bool reads_in_parts(std::size_t size) {
    return size >= kPartsMinimum && size <= kPartsMaximum;
}

Json shelve_for_reading(Bytes data) {
    // Taken before the move below empties `data`.
    const std::size_t length = data.size();
    auto buffer = std::make_shared<const Bytes>(std::move(data));
    const std::string name = shelve_document({std::move(buffer), 0, length});
    return {{"name", name}, {"length", length}};
}

Reply reply_for_reading(Bytes data, bool in_parts) {
    if (!in_parts || !reads_in_parts(data.size())) return Reply::byte_array(std::move(data));
    return Reply::json(shelve_for_reading(std::move(data)));
}

Bytes shelved_range(const std::string& name, std::uint64_t begin, std::uint64_t end) {
    const ShelvedDocument document = held(name);
    // Testing begin > end first keeps the unsigned subtraction below from wrapping, as it would
    // for 5..3. An empty range such as 7..7 passes and gives no bytes.
    if (begin > end || end > document.length)
        throw CommandError(vellumo::format("The range {}..{} is outside the document ({} bytes)", begin, end,
                                           document.length));
    if (end - begin > kRangeMaximum)
        throw CommandError(vellumo::format("The range {}..{} is too large: at most {} bytes can be read at once",
                                           begin, end, kRangeMaximum));
    const auto bytes = document.bytes().subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    // Copied, so the reply owns its bytes whatever becomes of the shelf entry.
    return Bytes(bytes.begin(), bytes.end());
}

void register_shelf_commands(CommandTable& table) {
    // Arguments are read before the body is returned; the body holds the values and no reference
    // to `a`.
    table.add("read_document_range", RunMode::Pool, [](Args& a) {
        return [name = a.text("name"), begin = a.whole("begin"), end = a.whole("end")] {
            return Reply::binary(shelved_range(name, begin, end));
        };
    });
}

}  // namespace vellumo::app
