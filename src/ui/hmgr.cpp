/*
 * Turns slot changes into the pressed flag of the menu's items through SetItemPressed; nothing is
 * painted here, so the new look shows when the menu is next drawn. Highlight fills a slot, and
 * Subdue, Tick or Clear empties it and lifts the flag.
 */
#include "ui/hmgr.h"

#include "platform/log.h"
#include "ui/menu.h"

namespace {
// The menu number a handler's data word carries in its high 16 bits.
int menu_of(intptr_t button) { return static_cast<int>((button >> 16) & 0xFFFF); }
// The cast keeps the sign: low bits 0xFFFF give -1, the mark of a free slot.
int16_t id_of(intptr_t button) { return static_cast<int16_t>(button & 0xFFFF); }
}  // namespace

HighlightList::HighlightList(int menu) : menu_(static_cast<int8_t>(menu)) {
  for (Slot& s : slots_) s = {-1, 0};
}

int HighlightList::Contains(intptr_t button) const {
  const int16_t id = id_of(button);
  if (id == -1) return 0;
  for (const Slot& s : slots_)
    if (s.button == id) return 1;
  return 0;
}

void HighlightList::Highlight(intptr_t button, int count) {
  const int m = menu_of(button);
  if (m != 0 && m != menu_) fatal_error("mismatched menuIDs in %s(%li)", "hmgr", 44L);
  for (Slot& s : slots_) {
    if (s.button != -1) continue;
    s.button = id_of(button);
    s.count = static_cast<int16_t>(count);
    SetItemPressed(menu_, s.button, 1);
    return;
  }
}

void HighlightList::Subdue(intptr_t button) {
  const int m = menu_of(button);
  if (m != 0 && m != menu_) fatal_error("mismatched menuIDs in %s(%li)", "hmgr", 69L);
  const int16_t id = id_of(button);
  // Without this, -1 would match a free slot.
  if (id == -1) return;
  for (Slot& s : slots_) {
    if (s.button != id) continue;
    s = {-1, 0};
    SetItemPressed(menu_, id, 0);
    return;
  }
}

void HighlightList::Tick() {
  for (Slot& s : slots_) {
    if (s.button == -1) continue;
    // Tested before counting down, so a count of 2 goes to 1, then 0, and the third call releases.
    if (s.count == 0) {
      const int16_t id = s.button;
      s = {-1, 0};
      SetItemPressed(menu_, id, 0);
      // Slots after this one are not counted down in this call.
      return;
    }
    if (s.count > 0) --s.count;
  }
}

void HighlightList::Clear() {
  for (Slot& s : slots_) {
    if (s.button != -1) SetItemPressed(menu_, s.button, 0);
    s = {-1, 0};
  }
}
