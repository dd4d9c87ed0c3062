// Highlight lists: up to 10 buttons of one menu kept drawn pressed, either
// until they are released or for a number of Tick calls (one a frame).
#pragma once
#include <cstdint>

constexpr int HIGHLIGHT_SLOTS = 10;

class HighlightList {
 public:
  explicit HighlightList(int menu);
  // 1 when a slot holds that button id (the low 16 bits); 0 otherwise and
  // for -1.
  int Contains(intptr_t button) const;
  // Puts the button into the first free slot with its count (-1: until
  // released) and draws it pressed; a full list ignores it. A menu number in
  // the high 16 bits must be 0 or this list's menu.
  void Highlight(intptr_t button, int count);
  // Frees the first slot holding the button and draws it released.
  void Subdue(intptr_t button);
  // Counts the held slots down; releases at most one button whose count
  // reached 0 per call.
  void Tick();
  // Releases every held button.
  void Clear();

  struct Slot {
    int16_t button;  // -1 free
    int16_t count;   // Tick calls left, -1 until released
  };
  const Slot& slot(int i) const { return slots_[i]; }
  int menu() const { return menu_; }

 private:
  Slot slots_[HIGHLIGHT_SLOTS];
  int8_t menu_;
};
