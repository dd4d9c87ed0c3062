// The realm map as a test installs it: the game's realm map
// (domain/realm_map.h) whose screens over the map and modal wait's pass
// answer as NullDomainScreen does. A test derives its recorder from it to
// watch a notice, a card or a wait on the real map.
#pragma once
#include <cstdint>

#include "domain/realm_map.h"
#include "platform/services/domain_screen.h"

namespace testkit {

class RealmMapBase : public NoScreensOverTheMap<RealmMap> {};

// The realm map with nothing watched (every instance is the same map: it
// keeps its state in the game's records and globals).
inline RealmMapBase& realm_map() {
  static RealmMapBase map;
  return map;
}

}  // namespace testkit
