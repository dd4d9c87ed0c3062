// Small helpers several of the battle's files use (internal to src/battle).
// They keep internal linkage, as each file's own copies had.
#pragma once
#include <string>

#include "actors/avatars.h"
#include "platform/strtable.h"

namespace {

// A text of the string table, or the fallback where it has none.
inline std::string text(int id, const char* fallback = "") {
  const char* s = GetString(static_cast<TextId>(id));
  return s ? std::string(s) : std::string(fallback);
}

// A pick handler that does nothing.
inline void nothing_picked(AvatarRecord*) {}

}  // namespace
