/*
 * Sorts lists of rows in place. Orders on raw bytes compare the fields directly. Orders that
 * ignore case build a lower-cased key once per row, sort the keyed rows and move them back.
 */
#include "text/orderings.hpp"

#include "text/conversions.hpp"

#include <algorithm>
#include <tuple>

namespace vellumo::share {

void sort_connected_peers(std::vector<ConnectedPeer>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ConnectedPeer& a, const ConnectedPeer& b) {
        return std::tie(a.person, a.device) < std::tie(b.person, b.device);
    });
}

void sort_people(std::vector<PersonSummary>& rows) {
    std::vector<std::pair<std::string, PersonSummary>> keyed;
    keyed.reserve(rows.size());
    // std::move(r) is only a cast here; the row moves inside the pair's constructor, after the key
    // has been built.
    for (auto& r : rows) keyed.emplace_back(lowercase(r.display_name), std::move(r));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].second);
}

std::string_view instance_name(std::string_view full_name) {
    // Without a dot, find gives npos and the whole name comes back. The view points into the
    // caller's string.
    return full_name.substr(0, full_name.find('.'));
}

void sort_nearby_hosts(std::vector<NearbyHost>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const NearbyHost& a, const NearbyHost& b) {
        return instance_name(a.instance) < instance_name(b.instance);
    });
}

void sort_holds(std::vector<Hold>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Hold& a, const Hold& b) { return a.item < b.item; });
}

void sort_document_rows(std::vector<DocumentRow>& rows) {
    struct Keyed {
        std::string folder, name;
        DocumentRow row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    // The braces run left to right, so both keys are read before the row is moved out; row must
    // stay the last member.
    for (auto& r : rows) keyed.push_back({lowercase(r.folder), lowercase(r.name), std::move(r)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.folder, a.name) < std::tie(b.folder, b.name);
    });
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

void sort_unique_ids(std::vector<std::string>& ids) {
    // std::unique drops only neighbouring repeats, so the sort comes first: b, a, b becomes a, b,
    // b and then a, b.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace vellumo::share
