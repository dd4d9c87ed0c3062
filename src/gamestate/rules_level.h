// The game's rules-level word: the options set it, saved games keep it.
#pragma once
#include <cstdint>

// The rules level (0..2) in the low byte; the mark that the level changed
// since the realm map last laid out its action bar in the bit above. Read
// and change it through the helpers below; only whole-word copies (saved
// games, the network start data) touch it directly.
extern int32_t lRulesLevelWord;
constexpr int32_t RULES_LEVEL_MASK = 0xFF;
constexpr int32_t RULES_LAYOUT_CHANGED = 0x100;

inline int RulesLevel() { return lRulesLevelWord & RULES_LEVEL_MASK; }
inline bool RulesLayoutChanged() { return (lRulesLevelWord & RULES_LAYOUT_CHANGED) != 0; }
// A new rules level, marked as changed.
inline void SetRulesLevel(int32_t level) { lRulesLevelWord = level | RULES_LAYOUT_CHANGED; }
inline void MarkRulesLayoutChanged() { lRulesLevelWord |= RULES_LAYOUT_CHANGED; }
// The layout has followed the level: only the level stays.
inline void ClearRulesLayoutChange() { lRulesLevelWord &= RULES_LEVEL_MASK; }
