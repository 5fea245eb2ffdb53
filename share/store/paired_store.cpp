/*
 * Keeps the list of remembered hosts in memory and mirrors it to paired.json. hosts,
 * take_load_problem and change take the mutex and then call load_locked, which fills list_ and
 * opens the tokens. forget, remember_pairing and connected are edits passed to change, which
 * applies them to a copy, writes it through write_locked and makes it the kept list. Tokens that
 * opened are plain in list_ and are protected again at each write.
 */
#include "store/paired_store.hpp"

#include "store/private_file.hpp"

#include <algorithm>

namespace vellumo::share {

namespace fs = std::filesystem;

// box_ is built from dir_, so dir_ must stay declared before box_ in the class: members are
// initialised in declaration order.
PairedStore::PairedStore(fs::path share_dir) : dir_(std::move(share_dir)), box_(dir_ / "device-tokens.key") {}

void PairedStore::load_locked() {
    if (loaded_) return;
    // Set before the read, so a failed load is not tried again by each hosts() call; change clears
    // it to ask for another read.
    loaded_ = true;
    std::optional<std::string> text;
    try {
        text = read_file_if_present(file());
    } catch (const std::exception& e) {
        // Never written over: the other hosts' pairings in it would be lost.
        unreadable_ = std::string("paired.json could not be read: ") + e.what();
        problem_ = *unreadable_;
        return;
    }
    if (!text) return;
    std::vector<PairedHost> hosts;
    try {
        hosts = parse_paired_hosts(*text);
    } catch (const FormError& e) {
        std::string problem = std::string("paired.json is damaged: ") + e.what();
        try {
            problem += "; it was moved to " + set_aside_damaged(file()).string();
        } catch (const std::exception& moved) {
            problem += std::string("; it could not be moved aside: ") + moved.what();
        }
        problem_ = problem;
        return;
    }
    bool plain_found = false;
    for (auto& h : hosts) {
        RememberedHost r;
        // Copied before the token is opened, as write_locked needs the file's own text for a host
        // whose token stays shut.
        r.stored_token = h.device_token;
        if (is_protected(h.device_token)) {
            if (auto token = box_.unprotect(h.device_token, h.fingerprint)) {
                h.device_token = std::move(*token);
            } else {
                h.device_token.clear();
                r.needs_pairing = true;
            }
        } else {
            plain_found = true;
        }
        r.host = std::move(h);
        list_.push_back(std::move(r));
    }
    // A plain token must not stay in the file a moment longer than needed.
    if (plain_found) {
        if (auto warning = write_locked(list_))
            problem_ = "paired.json: " + warning->params["detail"].get<std::string>();
    }
}

std::optional<Said> PairedStore::write_locked(const std::vector<RememberedHost>& list) {
    try {
        std::vector<PairedHost> out;
        out.reserve(list.size());
        for (const auto& r : list) {
            PairedHost h = r.host;
            // A host that needs pairing has an empty plain token. Protecting that would replace a
            // value that could still open once its key is back, so the stored text is written
            // instead.
            h.device_token = r.needs_pairing ? r.stored_token : box_.protect(r.host.device_token, r.host.fingerprint);
            out.push_back(std::move(h));
        }
        write_private_file(file(), "paired.json.tmp", serialize_paired_hosts(out));
        return std::nullopt;
    } catch (const std::exception& e) {
        return said_with_str(said("share.err.internal"), "detail",
                             std::string("the remembered hosts could not be saved: ") + e.what());
    }
}

std::vector<RememberedHost> PairedStore::hosts() {
    std::lock_guard lock(mutex_);
    load_locked();
    return list_;
}

std::optional<std::string> PairedStore::take_load_problem() {
    std::lock_guard lock(mutex_);
    load_locked();
    return std::exchange(problem_, std::nullopt);
}

// edit runs with mutex_ held, and the mutex is not recursive, so it must not call the store. It
// works on a copy, so a throw from it leaves list_ as it was loaded.
std::optional<Said> PairedStore::change(const std::function<void(std::vector<RememberedHost>&)>& edit) {
    std::lock_guard lock(mutex_);
    if (unreadable_) {
        // Perhaps readable again (its mode restored): read it before any change.
        loaded_ = false;
        unreadable_.reset();
        // load_locked appends to list_, so it has to start empty or hosts could appear twice.
        list_.clear();
    }
    load_locked();
    std::vector<RememberedHost> next = list_;
    edit(next);
    if (unreadable_) {
        list_ = std::move(next);
        return said_with_str(said("share.err.internal"), "detail",
                             "the remembered hosts could not be saved: " + *unreadable_ + "; it was left as it is");
    }
    auto warning = write_locked(next);
    list_ = std::move(next);
    return warning;
}

std::optional<Said> PairedStore::forget(const std::string& fingerprint) {
    return change([&](std::vector<RememberedHost>& list) {
        std::erase_if(list, [&](const RememberedHost& r) { return r.host.fingerprint == fingerprint; });
    });
}

std::optional<Said> PairedStore::remember_pairing(PairedHost host) {
    return change([&](std::vector<RememberedHost>& list) {
        // The old entry goes first, so a host paired again has one entry, at the end of the list,
        // with needs_pairing false.
        std::erase_if(list, [&](const RememberedHost& r) { return r.host.fingerprint == host.fingerprint; });
        list.push_back(RememberedHost{host, false, {}});
    });
}

std::optional<Said> PairedStore::connected(const std::string& fingerprint, std::optional<std::string> address,
                                           const std::string& office) {
    return change([&](std::vector<RememberedHost>& list) {
        for (auto& r : list)
            if (r.host.fingerprint == fingerprint) {
                // An address of none replaces the old one too. For an unknown fingerprint nothing
                // matches, yet change still writes the file.
                r.host.address = address;
                r.host.office = office;
            }
    });
}

}  // namespace vellumo::share
