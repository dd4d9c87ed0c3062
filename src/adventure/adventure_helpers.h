// Small helpers and values several of the adventure's files use (internal
// to src/adventure). They keep internal linkage, as each file's own copies
// had.
#pragma once
#include "platform/strtable.h"

namespace adventure {
namespace {

constexpr int MENU_GAME_ICON = 7;
// The party rows of the scenario and site screens: a dead member, one not
// taken along, one taken.
constexpr int COLOUR_DEAD = 16, COLOUR_IDLE = 151, COLOUR_TEXT = 128;

// A text of the string table, or the fallback where it has none (or only a
// placeholder starting with '~').
inline const char* text_or(int id, const char* fallback) {
  const char* t = GetString(id);
  return t && t[0] && t[0] != '~' ? t : fallback;
}

}  // namespace
}  // namespace adventure
