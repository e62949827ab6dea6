#pragma once
// What decides the text of formatted lines (see AppendFormat): each line's format, by the address
// of its string literal, and its arguments as they are given. A writer that keeps text it made
// records its key beside it; later it checks the same lines against that key, piece by piece and
// without formatting or copying anything, to tell whether the kept text is still right. Equal keys
// give equal text; the key is exact, not a hash.
#include <concepts>
#include <cstring>
#include <string>
#include <string_view>

namespace korvan {

class LineKey {
  public:
    // Starts recording into `key`, emptied first.
    void Record(std::string& key) {
        key.clear();
        record_ = &key;
    }
    // Starts checking against `key`, which must not change until Matched is asked.
    void Check(std::string_view key) {
        record_ = nullptr;
        rest_ = key;
        differs_ = false;
    }
    // While checking: every piece so far was as recorded, and nothing recorded is left over.
    bool Matched() const { return !differs_ && rest_.empty(); }

    // A line: `format` must keep its text for as long as keys made with it are kept.
    template <class... Args>
    void Line(const char* format, const Args&... args) {
        Raw('F', format);
        (Arg(args), ...);
    }
    // Text written as it is.
    void Text(std::string_view text) { Sized('T', text); }

  private:
    std::string* record_ = nullptr;
    std::string_view rest_;  // what is left of the key being checked
    bool differs_ = false;

    template <std::integral T>
    void Arg(T value) {
        Raw('i', static_cast<long long>(value));
    }
    void Arg(double value) { Raw('r', value); }
    void Arg(const char* text) { Sized('s', text ? text : "(null)"); }
    void Arg(const std::string& text) { Sized('s', text); }

    // A tag and a value's bytes. Checking compares a fixed number of bytes, which the compiler
    // does without a library call: most of a key is made of these.
    template <class T>
    void Raw(char tag, const T& value) {
        char bytes[1 + sizeof value];
        bytes[0] = tag;
        std::memcpy(bytes + 1, &value, sizeof value);
        if (record_) {
            record_->append(bytes, sizeof bytes);
        } else if (!differs_) {
            differs_ = rest_.size() < sizeof bytes || std::memcmp(rest_.data(), bytes, sizeof bytes) != 0;
            if (!differs_) rest_.remove_prefix(sizeof bytes);
        }
    }
    // A length before every text keeps two different sequences from giving the same key.
    void Sized(char tag, std::string_view text) {
        Raw(tag, text.size());
        if (record_) {
            record_->append(text);
        } else if (!differs_) {
            differs_ = !rest_.starts_with(text);
            if (!differs_) rest_.remove_prefix(text.size());
        }
    }
};

}  // namespace korvan
