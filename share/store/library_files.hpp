// The files the office keeps in the library folder's hidden ".vellumo-share"
// folder: "index.json", "history/{id}.json" and "markup/{id}.json".
//
// A document id names a file only when it is 1 to 64 ASCII letters and digits (the
// library's ids are "d" and a number), so the file's name is the id itself and two
// ids never share a file; any other id is refused before a path is made.
//
// Reading: a missing file is the empty record. A file whose text is refused is
// moved aside ("{name}.damaged-{time}") and the empty record is used, with the
// refusal reported in `problem`, so the next write does not destroy it.
//
// Not thread-safe: the library's and the markup store's locks guard these files.
#pragma once

#include "records/layer.hpp"
#include "records/library.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

// "the office's markup could not be read or written: {detail}"
class MarkupFileError : public std::runtime_error {
public:
    explicit MarkupFileError(const std::string& detail);
};

bool is_file_safe_document_id(std::string_view id);

template <typename T>
struct Loaded {
    T value{};
    // Set when a damaged file was moved aside: the refusal and where the file went.
    std::optional<std::string> problem;
};

// The state folder: {library}/.vellumo-share.
std::filesystem::path state_folder(const std::filesystem::path& library);

// Markup files. An unsafe id throws MarkupFileError("invalid document id"). A file
// that exists but cannot be read throws MarkupFileError too: changes to that
// document are refused until it can be read, instead of replacing it.
std::filesystem::path markup_file(const std::filesystem::path& library, std::string_view id);
Loaded<Layer> load_layer(const std::filesystem::path& library, std::string_view id);
// Writes "{id}.json.saving" then renames it over "{id}.json"; MarkupFileError on failure.
void save_layer(const std::filesystem::path& library, std::string_view id, const Layer& layer);

// "index.json"; an unreadable or damaged index is the empty index.
Loaded<Index> load_index(const std::filesystem::path& library);
void save_index(const std::filesystem::path& library, const Index& index);  // throws std::exception

// "history/{id}.json"; std::invalid_argument for an unsafe id.
Loaded<std::vector<HistoryEntry>> load_history(const std::filesystem::path& library, std::string_view id);
void save_history(const std::filesystem::path& library, std::string_view id, const std::vector<HistoryEntry>& rows);

}  // namespace vellumo::share
