// Dice records and the reader of line-based text files.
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
