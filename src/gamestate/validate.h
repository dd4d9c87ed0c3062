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

// Watches the fields whose writer clamps the value it is given: each realm's
// treasury, regency and court. From Start on, every write through
// SetMapField is remembered exactly as given; Check then finds any such field
// whose stored value is not the writer's clamp of the last value given, that
// is a change that went round the writer, or a writer that clamped wrongly.
// One watch at a time (it takes the field writer's watcher slot).
class ClampedFieldWatch {
 public:
  ClampedFieldWatch() = default;
  ClampedFieldWatch(const ClampedFieldWatch&) = delete;
  ClampedFieldWatch& operator=(const ClampedFieldWatch&) = delete;
  ~ClampedFieldWatch() { Stop(); }
  // Takes the stored values as the first values given.
  void Start();
  void Stop();
  bool Check(std::string* why) const;
};
