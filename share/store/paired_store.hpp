// The remembered hosts of this computer: "paired.json" in the data folder's
// "share" folder (records/paired.hpp), with each device token protected by the
// SecretBox whose key is "share/device-tokens.key".
//
// Loaded on first use and kept for the run. Changes are made one at a time under
// the store's lock (read the kept list, change it, write the file, replace the
// list), so no change is lost to another. A token that cannot be unprotected
// leaves its host in the list marked as needing pairing again (its stored value is
// written back unchanged); the others keep working. A plain token (a file written
// before tokens were protected) is read and written back protected at once. A
// damaged file is moved aside and reported once (load_problem) instead of being
// replaced silently by the next write. A file that exists but cannot be read is
// never written over: each change reads it again first and, while it stays
// unreadable, keeps the change in memory only and answers a warning.
//
// Any thread.
#pragma once

#include "protocol/said.hpp"
#include "records/paired.hpp"
#include "store/secret_box.hpp"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::share {

struct RememberedHost {
    PairedHost host;  // host.device_token: the plain token (empty when needs_pairing)
    bool needs_pairing = false;
    std::string stored_token;  // the value in the file, kept for a token that did not open

    bool operator==(const RememberedHost&) const = default;
};

class PairedStore {
public:
    // `share_dir`: the data folder's "share" folder.
    explicit PairedStore(std::filesystem::path share_dir);

    std::filesystem::path file() const { return dir_ / "paired.json"; }

    // A copy of the kept list (loaded on first use; never fails).
    std::vector<RememberedHost> hosts();

    // What went wrong when the file was read (a damaged file set aside, an unreadable
    // file), once; none otherwise.
    std::optional<std::string> take_load_problem();

    // The changes. Each returns none when the file was written, else the warning to
    // show beside the otherwise successful answer ("share.err.internal" with the
    // failure as "detail"); the kept list holds the change either way.
    std::optional<Said> forget(const std::string& fingerprint);
    std::optional<Said> remember_pairing(PairedHost host);
    // After a successful connection: the address it used and the office's name now.
    std::optional<Said> connected(const std::string& fingerprint, std::optional<std::string> address,
                                  const std::string& office);

    // One change of the list, under the lock, then the write.
    std::optional<Said> change(const std::function<void(std::vector<RememberedHost>&)>& edit);

private:
    void load_locked();
    std::optional<Said> write_locked(const std::vector<RememberedHost>& list);

    std::filesystem::path dir_;
    SecretBox box_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::vector<RememberedHost> list_;
    std::optional<std::string> problem_;
    std::optional<std::string> unreadable_;  // why the file could not be read
};

}  // namespace vellumo::share
