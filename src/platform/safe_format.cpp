/*
 * Scans the format once from left to right, building the result in a string. Each conversion is
 * parsed and matched against the next unused value, then its specification is rebuilt from the
 * parsed pieces, so snprintf sees only checked flags, sizes and letters. The buffer version
 * formats through the string version and then cuts the result.
 */
#include "platform/safe_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string SafeFormat(std::string_view f, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(f.size() + 16);
  std::vector<const FormatArg*> list;
  for (const FormatArg& a : args) list.push_back(&a);
  size_t next = 0;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse a conversion; on any surprise copy the "%" and go on after it.
    size_t j = i + 1;
    std::string flags;
    while (j < f.size() && std::strchr("-+ #0", f[j]) && flags.size() < 5) flags += f[j++];
    std::string width;
    while (j < f.size() && is_digit(f[j]) && width.size() < 4) width += f[j++];
    std::string prec;
    bool has_prec = false;
    if (j < f.size() && f[j] == '.') {
      has_prec = true;
      ++j;
      while (j < f.size() && is_digit(f[j]) && prec.size() < 4) prec += f[j++];
    }
    while (j < f.size() && std::strchr("hlzjt", f[j])) ++j;
    // The loops above read up to four digits so that a fourth can be noticed and refused here.
    const bool sizes_ok = width.size() <= 3 && prec.size() <= 3;
    const char conv = j < f.size() ? f[j] : '\0';
    FormatArg::Kind want;
    bool known = true;
    // strchr also finds the terminating null, so an ended format has to be ruled out separately.
    if (std::strchr("diuxXoc", conv) && conv)
      want = FormatArg::Kind::Int;
    else if (conv == 's')
      want = FormatArg::Kind::Text;
    else if (conv && std::strchr("feg", conv))
      want = FormatArg::Kind::Real;
    else
      known = false;
    // A mismatch does not use up the value: "%s %d" with the single integer 5 gives "%s 5".
    if (!known || !sizes_ok || next >= list.size() || list[next]->kind() != want) {
      out += '%';
      ++i;
      continue;
    }
    const FormatArg& a = *list[next++];
    std::string spec = "%" + flags + width + (has_prec ? "." + prec : "");
    char buf[1100];
    int n = 0;
    switch (want) {
      case FormatArg::Kind::Int:
        if (conv == 'c') {
          n = std::snprintf(buf, sizeof buf, (spec + "c").c_str(),
                            static_cast<int>(static_cast<unsigned char>(a.integer())));
        } else {
          // The length letters were dropped in parsing; "ll" matches the long long passed, so
          // "%hd" with 70000 prints 70000.
          n = std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), a.integer());
        }
        break;
      case FormatArg::Kind::Text:
        n = std::snprintf(buf, sizeof buf, (spec + "s").c_str(), a.text());
        // snprintf returns the length it needed. Widths end at 999, so here the text itself
        // overflows the buffer and is added directly; -1 keeps the cut copy from being added as
        // well.
        if (n >= static_cast<int>(sizeof buf)) {
          // A long text: no width or precision can make it longer than this.
          const size_t limit = !has_prec ? std::string::npos : prec.empty() ? 0 : std::stoul(prec);
          out += std::string(a.text()).substr(0, limit);
          n = -1;
        }
        break;
      case FormatArg::Kind::Real: n = std::snprintf(buf, sizeof buf, (spec + conv).c_str(), a.real()); break;
    }
    // A real can outgrow the buffer: 1e308 with "%.999f" needs 1309 characters and is cut to 1099.
    if (n > 0) out.append(buf, static_cast<size_t>(std::min<int>(n, static_cast<int>(sizeof buf) - 1)));
    i = j + 1;
  }
  return out;
}

size_t SafeFormat(char* out, size_t size, std::string_view format, std::initializer_list<FormatArg> args) {
  std::string s = SafeFormat(format, args);
  if (size == 0) return 0;
  // Size 0 has returned already, so size - 1 cannot wrap.
  const size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return n;
}

}  // namespace dv
