/*
 * Gives the header's inline helpers their one shared word.
 */
#include "gamestate/rules_level.h"

// Starts at level 0 with no change marked.
int32_t lRulesLevelWord = 0;
