// A byte string in the core's code page (UTF-8), with the operations the model
// code is written against: search from either end, sub-strings, strip, replace,
// case conversion. Comparison is case-sensitive and bytewise, which is how
// version tags and names are ordered.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::size_t RW_NPOS = static_cast<std::size_t>(-1);

class RWCString {
 public:
  enum stripType { leading = 1, trailing = 2, both = 3 };

  RWCString() = default;
  RWCString(const char* text) : text_(text ? text : "") {}  // NOLINT: implicit by design
  RWCString(std::string text) : text_(std::move(text)) {}   // NOLINT
  RWCString(std::string_view text) : text_(text) {}         // NOLINT
  RWCString(const char* text, std::size_t length) : text_(text, length) {}
  explicit RWCString(char c, std::size_t count = 1) : text_(count, c) {}

  std::size_t length() const { return text_.size(); }
  bool isNull() const { return text_.empty(); }
  const char* data() const { return text_.c_str(); }
  operator const char*() const { return text_.c_str(); }  // NOLINT: C-string interop
  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }

  char operator[](std::size_t i) const { return text_.at(i); }
  char& operator[](std::size_t i) { return text_.at(i); }

  // Positions of a character from the front or the back; RW_NPOS when absent.
  std::size_t first(char c) const { return text_.find(c); }
  std::size_t last(char c) const { return text_.rfind(c); }
  // Position of a sub-string at or after `start`; RW_NPOS when absent.
  std::size_t index(std::string_view pattern, std::size_t start = 0) const {
    return text_.find(pattern, start);
  }
  bool contains(std::string_view pattern) const { return text_.find(pattern) != std::string::npos; }
  bool startsWith(std::string_view prefix) const { return text_.starts_with(prefix); }

  // The sub-string of `length` bytes from `start`, clipped to the string.
  RWCString operator()(std::size_t start, std::size_t length) const;
  // The sub-string from `start` to the end.
  RWCString from(std::size_t start) const;

  RWCString strip(stripType where = trailing, char c = ' ') const;
  // Replaces `length` bytes from `start` by `with`; start == length() appends.
  RWCString& replace(std::size_t start, std::size_t length, std::string_view with);
  RWCString& append(std::string_view more) { text_.append(more); return *this; }
  RWCString& prepend(std::string_view more) { text_.insert(0, more); return *this; }
  RWCString& operator+=(std::string_view more) { return append(more); }
  RWCString& operator+=(char c) { text_.push_back(c); return *this; }
  void toUpper();
  void toLower();
  // Grows with blanks or truncates to exactly `n` bytes.
  void resize(std::size_t n) { text_.resize(n, ' '); }

  unsigned hash() const { return static_cast<unsigned>(std::hash<std::string>{}(text_)); }

  friend bool operator==(const RWCString& a, const RWCString& b) { return a.text_ == b.text_; }
  friend bool operator==(const RWCString& a, const char* b) { return a.text_ == (b ? b : ""); }
  friend auto operator<=>(const RWCString& a, const RWCString& b) { return a.text_ <=> b.text_; }
  friend RWCString operator+(const RWCString& a, std::string_view b) {
    return RWCString(a.text_ + std::string(b));
  }
  friend RWCString operator+(const char* a, const RWCString& b) {
    return RWCString(std::string(a ? a : "") + b.text_);
  }

 private:
  std::string text_;
};

RWCString toUpper(const RWCString& s);
RWCString toLower(const RWCString& s);

template <>
struct std::hash<RWCString> {
  std::size_t operator()(const RWCString& s) const { return std::hash<std::string>{}(s.str()); }
};
