/*
 * Turns records into JSON files in the state folder and back. A load builds its path, reads the
 * text and hands it to a deserializer; a save serializes first and then calls write_private_file.
 * The loads share load_or_set_aside and differ in what a failed read becomes: an exception for
 * markup, an empty value with a filled problem for the index and history.
 */
#include "store/library_files.hpp"

#include "store/private_file.hpp"

namespace vellumo::share {

namespace fs = std::filesystem;

MarkupFileError::MarkupFileError(const std::string& detail)
    : std::runtime_error("the office's markup could not be read or written: " + detail) {}

// Plain ASCII ranges keep the locale out of the answer. As '.' and '/' are refused, an id cannot
// lead out of its folder: "d12" passes, "../d1" fails at its first character.
bool is_file_safe_document_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (const char ch : id) {
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum) return false;
    }
    return true;
}

namespace {

// Only a FormError from parse counts as damage. Failures of the read itself pass through to the
// caller, which decides what they mean.
template <typename T, typename Parse>
Loaded<T> load_or_set_aside(const fs::path& path, Parse&& parse) {
    Loaded<T> out;
    const std::optional<std::string> text = read_file_if_present(path);
    if (!text) return out;
    try {
        out.value = parse(*text);
    } catch (const FormError& e) {
        std::string problem = path.filename().string() + " is damaged: " + e.what();
        // A failed move is added to the problem text instead of thrown, so the caller still gets
        // the parser's refusal.
        try {
            problem += "; it was moved to " + set_aside_damaged(path).string();
        } catch (const std::exception& moved) {
            problem += std::string("; it could not be moved aside: ") + moved.what();
        }
        out.problem = problem;
    }
    return out;
}

fs::path history_file(const fs::path& library, std::string_view id) {
    if (!is_file_safe_document_id(id)) throw std::invalid_argument("invalid document id");
    return state_folder(library) / "history" / (std::string(id) + ".json");
}

}  // namespace

fs::path state_folder(const fs::path& library) {
    return library / ".vellumo-share";
}

fs::path markup_file(const fs::path& library, std::string_view id) {
    if (!is_file_safe_document_id(id)) throw MarkupFileError("invalid document id");
    return state_folder(library) / "markup" / (std::string(id) + ".json");
}

Loaded<Layer> load_layer(const fs::path& library, std::string_view id) {
    const fs::path path = markup_file(library, id);
    try {
        return load_or_set_aside<Layer>(path, deserialize_layer);
    } catch (const MarkupFileError&) {
        // Passed on as it is, since the handler below would put the message prefix in front a
        // second time.
        throw;
    } catch (const std::exception& e) {
        throw MarkupFileError(e.what());
    }
}

void save_layer(const fs::path& library, std::string_view id, const Layer& layer) {
    const fs::path path = markup_file(library, id);
    // Serialized before the file is touched and outside the try, so a failure here keeps its own
    // type and the old markup stays.
    const std::string text = serialize_layer(layer);
    try {
        write_private_file(path, std::string(id) + ".json.saving", text);
    } catch (const std::exception& e) {
        throw MarkupFileError(e.what());
    }
}

Loaded<Index> load_index(const fs::path& library) {
    try {
        return load_or_set_aside<Index>(state_folder(library) / "index.json", deserialize_index);
    } catch (const std::exception& e) {
        Loaded<Index> out;
        out.problem = std::string("index.json could not be read: ") + e.what();
        return out;
    }
}

void save_index(const fs::path& library, const Index& index) {
    const std::string text = serialize_index(index);
    write_private_file(state_folder(library) / "index.json", "index.json.tmp", text);
}

Loaded<std::vector<HistoryEntry>> load_history(const fs::path& library, std::string_view id) {
    // Outside the try, so an unsafe id reaches the caller as invalid_argument and is not turned
    // into a problem.
    const fs::path path = history_file(library, id);
    try {
        return load_or_set_aside<std::vector<HistoryEntry>>(path, deserialize_history);
    } catch (const std::exception& e) {
        Loaded<std::vector<HistoryEntry>> out;
        out.problem = path.filename().string() + " could not be read: " + e.what();
        return out;
    }
}

void save_history(const fs::path& library, std::string_view id, const std::vector<HistoryEntry>& rows) {
    const fs::path path = history_file(library, id);
    const std::string text = serialize_history(rows);
    write_private_file(path, std::string(id) + ".json.tmp", text);
}

}  // namespace vellumo::share
