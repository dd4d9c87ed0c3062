// The one formatter for texts that come from data, files or other players.
// Such a text is never handed to printf as a format: SafeFormat fills only
// the conversions the caller supplies values for, in order, and copies every
// other "%" as it stands ("%%" gives "%").
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dv {

class FormatArg {
 public:
  enum class Kind : uint8_t { Int, Text, Real };
  FormatArg(int v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}
  FormatArg(double v) : kind_(Kind::Real), d_(v) {}
  FormatArg(const char* s) : kind_(Kind::Text), s_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::Text), s_(s.c_str()) {}

  Kind kind() const { return kind_; }
  long long integer() const { return i_; }
  double real() const { return d_; }
  const char* text() const { return s_ ? s_ : "(null)"; }

 private:
  Kind kind_;
  long long i_ = 0;
  double d_ = 0;
  const char* s_ = nullptr;
};

// Formats `format` with the values. A conversion (flags "-+ #0", a width and
// a precision of at most three digits each, length letters h, l, ll, z, j, t,
// and one of d i u x X o c s f e g) takes the next unused value when its kind
// fits (integers for d i u x X o c, a text for s, a number for f e g);
// otherwise, and for anything else after "%", the characters are copied.
std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args = {});
// The same into a buffer of `size` bytes (cut to fit, always terminated when
// size > 0); returns the length written.
size_t SafeFormat(char* out, size_t size, std::string_view format, std::initializer_list<FormatArg> args = {});

}  // namespace dv
