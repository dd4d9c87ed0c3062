// A check of the whole game state, for tests, the saved-game reader and the
// receivers of network data.
#pragma once
#include <string>

struct ValidateOptions {
  // Also the rules the game keeps during play but a file may break without
  // harm: stacks no longer than iStackLimit, live units with an icon 1..92
  // and a head with a province, every live holding in exactly one province
  // chain, neighbour links going both ways.
  bool strict = false;
};

// True when every index stored in the records lies in range, every stack
// chain and holding chain ends without a loop, each stack member is reached
// from exactly one head and no holding lies in two province chains. On
// failure, why (when given) names the first fault found.
bool ValidateGameState(std::string* why, const ValidateOptions& options = {});
