// The realm map as a test installs it: the game's realm map
// (domain/realm_map.h) whose screens over the map and modal wait's pass
// answer as NullDomainScreen does. A test derives its recorder from it to
// watch a notice, a card or a wait on the real map.
#pragma once
#include <cstdint>

#include "domain/realm_map.h"

namespace testkit {

class RealmMapBase : public RealmMap {
 public:
  void IdleTick() override { null_.IdleTick(); }
  bool MapCovered() override { return null_.MapCovered(); }
  void ShowMainPanel() override { null_.ShowMainPanel(); }
  void ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t)) override { null_.ShowDefeatPanel(paint); }
  void ShowRealmFallenNotice(int realm) override { null_.ShowRealmFallenNotice(realm); }
  void ShowNotice(const char* text) override { null_.ShowNotice(text); }
  void ShowTitledNotice(const char* title, const char* text) override { null_.ShowTitledNotice(title, text); }
  void ShowUnitWarCard(int unit) override { null_.ShowUnitWarCard(unit); }
  void ShowUnitTypeCard(int type, int realm) override { null_.ShowUnitTypeCard(type, realm); }
  void ShowStatCard(int character, int realm) override { null_.ShowStatCard(character, realm); }
  void SetStatCardRealm(int realm) override { null_.SetStatCardRealm(realm); }
  void ShowStatCardAsSet(int character) override { null_.ShowStatCardAsSet(character); }

 private:
  NullDomainScreen null_;
};

// The realm map with nothing watched (every instance is the same map: it
// keeps its state in the game's records and globals).
inline RealmMapBase& realm_map() {
  static RealmMapBase map;
  return map;
}

}  // namespace testkit
