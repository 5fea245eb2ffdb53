// The fixed orders of the lists the office hands out, so that two views of one
// office show the same rows in the same places. Every sort is stable and
// ascending; "byte order" compares UTF-8 bytes, "lower-cased" compares the bytes of
// the full Unicode lower-case forms (text/conversions.hpp).
//
// Any thread; pure functions.
#pragma once

#include "protocol/actor.hpp"
#include "protocol/rows.hpp"
#include "records/arguments.hpp"
#include "records/summaries.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

// Connected computers: person, then device, byte order.
void sort_connected_peers(std::vector<ConnectedPeer>& rows);
// People: display name, lower-cased; equal names keep the book's order.
void sort_people(std::vector<PersonSummary>& rows);
// Offices found nearby: the instance name (the service instance's full name up to
// its first "."), byte order.
std::string_view instance_name(std::string_view full_name);
void sort_nearby_hosts(std::vector<NearbyHost>& rows);
// Holds: item id, byte order.
void sort_holds(std::vector<Hold>& rows);
// The library listing: folder, then name, both lower-cased; equal rows keep the
// index's (id) order.
void sort_document_rows(std::vector<DocumentRow>& rows);
// Document ids: byte order, repeats dropped.
void sort_unique_ids(std::vector<std::string>& ids);

}  // namespace vellumo::share
