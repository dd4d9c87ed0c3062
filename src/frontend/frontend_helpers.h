// Small helpers and values several of the front end's files use (internal
// to src/frontend). They keep internal linkage, as each file's own copies
// had.
#pragma once
#include "domain/domain_draw.h"
#include "platform/services/net_session.h"
#include "platform/strtable.h"

namespace {

// Key codes of the keys the menus bind.
constexpr int VK_BACK = 0x08, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20;

inline bool multiplayer() { return net_session().IsMultiPlayerGame(); }

// A text of the string table, empty where it has none.
inline const char* text(int id) {
  const char* s = GetString(id);
  return s ? s : "";
}

// A text of the domain's tables, empty where they have none.
inline const char* card_text(int id) { return DomainText(id, ""); }

}  // namespace
