// Small helpers several of the actors' files use (internal to src/actors).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"

// A time stamp that is never reached: nothing is due.
constexpr uint32_t NO_TIME = 0xFFFFFFFFu;

// A flying kind (the top bit of its row's first flags); a kind without a
// row does not fly.
inline bool flier_kind(int kind) {
  const uint8_t* r = ttype_row(kind);
  return r && (r[offsetof(ThingKindRecord, flagA)] & 0x80);
}
