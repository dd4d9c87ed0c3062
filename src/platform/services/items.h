// Items and characters as the rest of the game calls them. NullItems is the
// game without them: no timed effects, no characters, items moved by another
// machine ignored.
#pragma once
#include <cstdint>

class ItemService {
 public:
  virtual ~ItemService() = default;
  // The frame task of timed item effects (its user word).
  virtual void TickTimedEffects(int32_t user) = 0;
  // Start-up: the characters (GameInit).
  virtual void InitCharacters() = 0;
  // Items moved by another machine (realm requests 0x1000 and 0x1001).
  virtual void ApplyRemoteAddItem(int v1, int v2, int v3) = 0;
  virtual void ApplyRemoteRemoveItem(int v1, int v2) = 0;
};

class NullItems : public ItemService {
 public:
  void TickTimedEffects(int32_t) override {}
  void InitCharacters() override {}
  void ApplyRemoteAddItem(int, int, int) override {}
  void ApplyRemoteRemoveItem(int, int) override {}
};

ItemService& items();
// Installs the items subsystem (nullptr: NullItems); returns the one before.
ItemService* set_items(ItemService* impl);
