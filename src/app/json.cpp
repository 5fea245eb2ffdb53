#include "app/json.hpp"

#include <string>

namespace vellumo::app {

namespace {

struct TooDeep {};

}  // namespace

Json parse_json(std::string_view text, int max_depth) {
    // The callback sees the number of arrays and objects already open when a
    // new one starts.
    auto bound = [max_depth](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= max_depth)
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), bound);
    } catch (const TooDeep&) {
        throw JsonError("JSON nested deeper than " + std::to_string(max_depth) + " levels");
    } catch (const Json::exception& e) {
        throw JsonError(e.what());
    }
}

}  // namespace vellumo::app
