// Dice records, the reader of line-based text files and the numbers of
// their lines.
#pragma once
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
struct DiceRecord {
  int8_t count;
  int8_t sides;
  int8_t bonus;
};
#pragma pack(pop)
static_assert(sizeof(DiceRecord) == 3, "DiceRecord is 3 bytes in tables and files");

int16_t DiceRoll(const DiceRecord& dice);
int16_t DiceAverage(const DiceRecord& dice);

// Reads the next line that is neither blank nor a "#" comment, with white
// space trimmed at both ends; returns its length, or -1 at the end of the
// file. A line longer than size - 1 comes back in pieces.
int ReadNonBlankLine(FILE* stream, char* buffer, int size);

// The same over any source of raw lines: next(buffer, size) fills buffer
// as fgets does and answers false at the end.
template <typename NextRaw>
int NextNonBlankLine(char* buffer, int size, NextRaw&& next);

// A raw line trimmed in place at both ends: its length, or -1 when it is
// blank or a "#" comment.
int TrimNonBlankLine(char* buffer);

template <typename NextRaw>
int NextNonBlankLine(char* buffer, int size, NextRaw&& next) {
  if (!buffer || size < 2) {
    if (buffer && size > 0) buffer[0] = '\0';
    return -1;
  }
  for (;;) {
    if (!next(buffer, size)) {
      buffer[0] = '\0';
      return -1;
    }
    if (const int len = TrimNonBlankLine(buffer); len >= 0) return len;
  }
}

// Reads a decimal number at p as "%ld" of scanf does: white space skipped,
// an optional sign, then digits; a value beyond the range of long is held
// at its end. True with p past the digits and the value in out; false (p
// and out unchanged) when no digit follows.
bool ScanLong(const char*& p, long& out);

// Skips white space at p.
void SkipSpace(const char*& p);
