#pragma once
// What decides the text of formatted lines (see AppendFormat): each line's format, by the address
// of its string literal, and its arguments as they are given. A writer that keeps text it made
// keeps their key beside it; later it makes the key of the same lines again, without formatting
// them, and compares: equal keys give equal text. The key is exact, not a hash.
#include <algorithm>
#include <concepts>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace korvan {

class LineKey {
  public:
    // Starts a new key.
    void Clear() { size_ = 0; }
    // The key of the lines given since Clear.
    std::string_view View() const { return {data_.get(), size_}; }

    // A line: `format` must keep its text for as long as keys made with it are kept.
    template <class... Args>
    void Line(const char* format, const Args&... args) {
        Raw('F', format);
        (Arg(args), ...);
    }
    // Text written as it is.
    void Text(std::string_view text) { Sized('T', text); }

  private:
    // A buffer of its own, not a std::string: a key is made of thousands of pieces of a few bytes
    // each, and a fixed-size copy into room already there is a few instructions.
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;

    template <std::integral T>
    void Arg(T value) {
        Raw('i', static_cast<long long>(value));
    }
    void Arg(double value) { Raw('r', value); }
    void Arg(const char* text) { Sized('s', text ? text : "(null)"); }
    void Arg(const std::string& text) { Sized('s', text); }

    template <class T>
    void Raw(char tag, const T& value) {
        Reserve(1 + sizeof value);
        data_[size_] = tag;
        std::memcpy(data_.get() + size_ + 1, &value, sizeof value);
        size_ += 1 + sizeof value;
    }
    // A length before every text keeps two different sequences from giving the same key.
    void Sized(char tag, std::string_view text) {
        Raw(tag, text.size());
        Reserve(text.size());
        std::memcpy(data_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void Reserve(std::size_t more) {
        if (capacity_ - size_ >= more) return;
        const std::size_t capacity = std::max(2 * capacity_, size_ + more + 256);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
};

}  // namespace korvan
