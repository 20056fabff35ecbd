#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quillory {

// An answer's JSON text written piece by piece, for routes too hot to build a JSON object per
// request. Strings go through nlohmann's serializer with the error handler every answer's dump
// uses, so the text is the same, byte for byte, as a dump of the equal object. One serializer
// serves the whole answer: a dump per string would set up a 512-byte buffer and call
// localeconv() each time, and localeconv() rewrites a struct that all threads share.
class JsonText {
  public:
    JsonText()
        : serializer_(nlohmann::detail::output_adapter<char>(text_), ' ',
                      nlohmann::json::error_handler_t::replace) {}
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;

    JsonText& raw(std::string_view piece) {
        text_ += piece;
        return *this;
    }
    JsonText& string(const std::string& value) {
        string_.get_ref<std::string&>() = value;  // keeps the value's storage between strings
        serializer_.dump(string_, false, false, 0);
        return *this;
    }
    JsonText& boolean(bool value) { return raw(value ? "true" : "false"); }
    JsonText& integer(std::int64_t value) { return raw(std::to_string(value)); }

    std::string take() { return std::move(text_); }

  private:
    std::string text_;
    nlohmann::json string_ = "";
    nlohmann::detail::serializer<nlohmann::json> serializer_;
};

}  // namespace quillory
