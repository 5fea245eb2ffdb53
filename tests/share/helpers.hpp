// Shared helpers of the sharing forms tests: read a form on one path and give back
// either "OK" or the refusal text.
#pragma once

#include "forms/record.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vellumo::share::test {

// The refusal of reading `text` as T on the text path (with its place), or "OK".
template <typename T>
std::string text_refusal(std::string_view text) {
    try {
        read_text(text, [](Cursor& c) { return Codec<T>::read(c); });
        return "OK";
    } catch (const FormError& e) {
        return e.what();
    }
}

// The same without the place.
template <typename T>
std::string text_refusal_bare(std::string_view text) {
    try {
        read_text(text, [](Cursor& c) { return Codec<T>::read(c); });
        return "OK";
    } catch (const FormError& e) {
        return e.text();
    }
}

template <typename T>
T read_json(std::string_view text) {
    return read_text(text, [](Cursor& c) { return Codec<T>::read(c); });
}

// The refusal on the argument path, the argument given as JSON text.
template <typename T>
std::string argument_refusal(std::string_view json) {
    try {
        read_argument(nlohmann::ordered_json::parse(json), [](Cursor& c) { return Codec<T>::read(c); });
        return "OK";
    } catch (const FormError& e) {
        return e.what();
    }
}

template <typename T>
T read_arg(std::string_view json) {
    return read_argument(nlohmann::ordered_json::parse(json), [](Cursor& c) { return Codec<T>::read(c); });
}

// The refusal on the buffered path, the value captured from JSON text first.
template <typename T>
std::string buffered_refusal(std::string_view json) {
    try {
        const Buffered held = read_text(json, [](Cursor& c) { return c.capture(); });
        read_buffered(held, [](Cursor& c) { return Codec<T>::read(c); });
        return "OK";
    } catch (const FormError& e) {
        return e.text();
    }
}

template <typename T>
T read_held(std::string_view json) {
    const Buffered held = read_text(json, [](Cursor& c) { return c.capture(); });
    return read_buffered(held, [](Cursor& c) { return Codec<T>::read(c); });
}

template <typename T>
std::string write_json(const T& value) {
    std::string out;
    Writer w(out);
    Codec<T>::write(w, value);
    return out;
}

}  // namespace vellumo::share::test
