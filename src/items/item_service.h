// The items subsystem as the rest of the game reaches it (ItemService of
// platform/services): the catalogue's answers, the inventories of the
// characters by handle, and the realm requests of other machines.
//
// ItemsCore is the items' service the shell installs (InstallDomainScreen),
// over the catalogue (catalogue.h), the pool and inventories (inventory.h) and
// the inventory files and realm requests (inventory_io.h). A row's handler is a
// function set per family with SetItemHandler; a row without one answers 0, and
// RebuildsItemEffects turns true once every object, magic item and power has
// its handler. What the items need of the characters (a handle's record, its
// character-table index, the priest spell levels, whether a spell may be
// memorised) comes through CharacterAccess, which the shell installs beside
// them (InstallCharacterAccess, adventure/characters.h).
//
// The pool is the one home of carried items: the character store
// (gamestate/charstore.h) opens, closes, captures and reads inventories through
// ItemService (KeepsInventories, OpenInventory, WriteInventoryBlock,
// ReadInventoryBlock), and its readers use CharacterItems; without the items
// the store keeps the saved lists as read.
#pragma once
#include "items/inventory.h"
#include "platform/services/items.h"

class ItemsCore : public ItemService {
 public:
  void TickTimedEffects(int32_t) override;
  void EndOwnerEffects(int character) override;
  // Sends EXPIRE to every running effect with the messages stifled.
  void EndAllTimedEffects() override;
  void ApplyRemoteAddItem(int v1, int v2, int v3) override;
  void ApplyRemoteRemoveItem(int v1, int v2) override;
  bool ValidInventoryItem(int row, int count) override;
  int CatalogueThingKind(int row) override;
  int CatalogueRowClass(int row) override;
  bool ThingKindScores(int kind) override;
  // True once the handlers of every object, magic item and power are in
  // place (the families that put effects into a record's slots when an item
  // arrives or is worn): only then are the slots rebuilt by reading the
  // inventories; until then the slot bytes stay as saved and the saved
  // inventories are read without a message to any handler.
  bool RebuildsItemEffects() override;
  // The inventories live in the pool once the characters answer the items
  // (CharacterAccess installed).
  bool KeepsInventories() override;
  void OpenInventory(int character, int32_t character_id) override;
  void CloseInventory(int character) override;
  void WriteInventoryBlock(int character, std::vector<uint8_t>& out) override;
  bool ReadInventoryBlock(int character, const uint8_t* data, size_t size) override;
  int AddInventoryItem(int character, int row, int count, int broadcast) override;
  // The debug line: the open inventory's owner, catalogue rows added and
  // used, the quest item's victory panel.
  int InventoryOwner() override { return inventory_owner_; }
  bool CatalogueRowExists(int row) override;
  int AddCatalogueItem(int owner, int row, int count) override;
  void UseCatalogueRow(int row, int owner) override;
  void ShowQuestVictoryPanel() override;
  // Opens the inventory screen (menu 15) of a character.
  void ShowInventory(int character) override;
  void SetInventoryPrepMode(int on) override;
  void CloseInventoryScreen() override;
  // The character whose inventory screen is open (-1 none).
  void SetInventoryOwner(int character) { inventory_owner_ = character; }
  int ItemKindAllowed(int kind) override;
  int InventoryHasCharges(int character, int row) override;
  int GetQuickSlot(int character, int slot) override;
  int QuickSlotRow(int character, int slot) override;
  void UseQuickSlot(int character, int slot) override;
  int GiveItem(int character, int row) override;
  uint32_t SendItemMessage(int character, int row, int message) override;
  // A leader's spells before a field battle.
  void ForgetSpells(int character) override;
  bool MemorizeSpell(int character, int row) override;
  // A click on a thing of an exploring scene: the right button names it,
  // the left one takes an item into the party leader's inventory.
  void PickUpItem(int button, int thing, int kind) override;
  int FindQuestGuardian() override;
  // Keys and the quest item: what the adventure party carries.
  bool PartyHasKey(int kind) override;
  // ---- timed effects and regeneration ----
  void ClearTimedEffects() override;
  void ResetRegeneration() override;
  void HoldTimedEffects(bool hold) override;

 private:
  int inventory_owner_ = -1;
};

ItemsCore& items_core();
