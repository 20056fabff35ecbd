// Member locations from nlohmann's SAX parser: an input iterator that shares how far the parser
// has read tells where each event ends.

#include "platform/io/json_locate.hpp"

#include <iterator>
#include <optional>
#include <string>

#include "platform/io/json_file.hpp"

namespace mb {
namespace {

// Reads the text and records the furthest byte read. The parser reads a string's closing quote
// and nothing after it before it reports the string.
class TrackedIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    TrackedIterator& operator++() {
        *furthest_ = ++at_;
        return *this;
    }
    TrackedIterator operator++(int) {
        TrackedIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedIterator& other) const { return at_ == other.at_; }

  private:
    const char* at_;
    const char** furthest_;
};

class MemberFinder : public nlohmann::json_sax<Json> {
  public:
    MemberFinder(std::string_view text, std::string_view key, const char** furthest)
        : text_(text), key_(key), furthest_(furthest) {}
    std::vector<TextSpan> spans;

    bool key(string_t& name) override {
        key_end_ = name == key_ ? std::optional<std::size_t>(offset()) : std::nullopt;
        return true;
    }
    bool string(string_t&) override {
        if (key_end_) {
            // Only white space and the colon lie between the key and its value.
            spans.push_back({text_.find('"', *key_end_), offset()});
        }
        return other();
    }
    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t) override { return other(); }
    bool number_unsigned(number_unsigned_t) override { return other(); }
    bool number_float(number_float_t, const string_t&) override { return other(); }
    bool binary(binary_t&) override { return other(); }
    bool start_object(std::size_t) override { return other(); }
    bool end_object() override { return other(); }
    bool start_array(std::size_t) override { return other(); }
    bool end_array() override { return other(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    // The start of a value of the key that the text ended (or broke) inside of, if any.
    std::optional<std::size_t> open_value() const {
        if (!key_end_) return std::nullopt;
        const std::size_t quote = text_.find('"', *key_end_);
        if (quote == std::string_view::npos) return std::nullopt;
        return quote;
    }

  private:
    bool other() {
        key_end_.reset();
        return true;
    }
    std::size_t offset() const { return static_cast<std::size_t>(*furthest_ - text_.data()); }

    std::string_view text_;
    std::string_view key_;
    const char** furthest_;
    std::optional<std::size_t> key_end_;
};

enum class TextEnd { whole_value, anywhere };

std::vector<TextSpan> string_members(std::string_view text, std::string_view key, TextEnd end) {
    // The parser stops at a NUL as if the text ended there; JSON never holds a raw one.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        if (end == TextEnd::whole_value) return {};
        text = text.substr(0, nul);
    }
    const char* furthest = text.data();
    MemberFinder finder(text, key, &furthest);
    try {
        const bool parsed =
            Json::sax_parse(TrackedIterator(text.data(), &furthest),
                            TrackedIterator(text.data() + text.size(), &furthest), &finder);
        if (!parsed) {
            if (end == TextEnd::whole_value) return {};
            if (const std::optional<std::size_t> open = finder.open_value())
                finder.spans.push_back({*open, text.size()});
        }
    } catch (...) {
        return {};  // only allocation failures get here
    }
    return std::move(finder.spans);
}

}  // namespace

std::vector<TextSpan> json_string_members(std::string_view text, std::string_view key) {
    return string_members(text, key, TextEnd::whole_value);
}

std::vector<TextSpan> json_string_members_of_prefix(std::string_view text, std::string_view key) {
    return string_members(text, key, TextEnd::anywhere);
}

}  // namespace mb
