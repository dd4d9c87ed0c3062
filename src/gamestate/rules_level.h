// The game's rules-level word: the options set it, saved games keep it.
#pragma once
#include <cstdint>

// Low byte the rules level, 0x100 set while the level was changed.
extern int32_t lRulesLevelWord;
