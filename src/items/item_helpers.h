// Small helpers several of the items' files use (internal to src/items).
// They keep internal linkage, as each file's own copies had.
#pragma once
#include <cstdint>
#include <string>

#include "platform/strtable.h"

namespace {

constexpr int PARTY_SLOTS = 4;

// A text of the string table, empty when it has none.
inline std::string text_of(int32_t id) {
  const char* t = GetString(id);
  return t ? t : "";
}

}  // namespace
