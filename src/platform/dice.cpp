/*
 * Rolls and averages dice records and parses line-based text. ReadNonBlankLine feeds fgets to
 * NextNonBlankLine, which runs TrimNonBlankLine on each raw line until one has content. SkipSpace
 * and ScanLong move a pointer through text and share is_space with the trimming.
 */
#include "platform/dice.h"

#include <climits>
#include <cstring>

#include "platform/random.h"

int16_t DiceRoll(const DiceRecord& dice) {
  int32_t total = dice.bonus;
  // With 6 sides and a random value of 16384, 98304 >> 15 is 3, so the die shows 4.
  for (int i = 0; i < dice.count; ++i) total += ((dice.sides * game_rand()) >> 15) + 1;
  return static_cast<int16_t>(total);
}

int16_t DiceAverage(const DiceRecord& dice) {
  // Computed in 32 bits and clamped to 16, so large dice cannot overflow.
  int32_t v = (int32_t(dice.count) * 16 * (int32_t(dice.sides) + 1)) / 32 + dice.bonus;
  if (v > INT16_MAX) v = INT16_MAX;
  if (v < INT16_MIN) v = INT16_MIN;
  return static_cast<int16_t>(v);
}

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

int TrimNonBlankLine(char* buffer) {
  size_t start = 0;
  size_t len = std::strlen(buffer);
  while (start < len && is_space(buffer[start])) ++start;
  // The extra byte moves the closing NUL along with the text.
  if (start) std::memmove(buffer, buffer + start, len - start + 1);
  len -= start;
  // Leading space is already gone, so an indented "#" starts a comment too.
  if (len == 0 || buffer[0] == '#') return -1;
  while (len > 0 && is_space(buffer[len - 1])) buffer[--len] = '\0';
  return static_cast<int>(len);
}

int ReadNonBlankLine(FILE* stream, char* buffer, int size) {
  if (!stream) {
    if (buffer && size > 0) buffer[0] = '\0';
    return -1;
  }
  return NextNonBlankLine(buffer, size, [stream](char* b, int n) { return std::fgets(b, n, stream) != nullptr; });
}

void SkipSpace(const char*& p) {
  while (is_space(*p)) ++p;
}

bool ScanLong(const char*& p, long& out) {
  const char* q = p;
  SkipSpace(q);
  const bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  if (*q < '0' || *q > '9') return false;
  // The magnitude, held at one past the largest long (the smallest's).
  constexpr unsigned long kHeld = static_cast<unsigned long>(LONG_MAX) + 1;
  unsigned long m = 0;
  for (; *q >= '0' && *q <= '9'; ++q) {
    const unsigned d = static_cast<unsigned>(*q - '0');
    // Testing before multiplying keeps m from wrapping; once at kHeld it stays there through
    // further digits.
    m = m > (kHeld - d) / 10 ? kHeld : m * 10 + d;
  }
  if (negative)
    out = m >= kHeld ? LONG_MIN : -static_cast<long>(m);
  else
    out = m >= kHeld ? LONG_MAX : static_cast<long>(m);
  p = q;
  return true;
}
