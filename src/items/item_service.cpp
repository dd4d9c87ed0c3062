/*
 * Thin service layer that lets the rest of the program reach inventories, the item catalogue and
 * timed effects by character handle and catalogue row. Calls about one character's items mostly
 * look up the inventory with CharacterInventoryOf, then pass it to the free function of the same
 * name; with no inventory they do nothing or return a neutral value such as 0, -1 or false.
 * Catalogue questions check the row against ITEM_ROWS before indexing. Saving and loading go
 * through WriteInventoryBlock and ReadInventoryBlock, which must agree on the byte form of an
 * empty list.
 */
#include "items/item_service.h"

#include "platform/services/adventures.h"

#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "items/effects.h"
#include "items/inventory_io.h"
#include "items/inventory_screen.h"
#include "items/pick_up.h"
#include "engine3d/things.h"
#include "platform/log.h"
#include "ui/popups.h"

// The function-local static runs InstallItemEffects once, on the first call, before any caller
// gets the object.
ItemsCore& items_core() {
  static ItemsCore core = [] {
    InstallItemEffects();
    return ItemsCore{};
  }();
  return core;
}

void ItemsCore::TickTimedEffects(int32_t) { ::TickTimedEffects(); }
// The leading :: is essential: without it the name would find this member and recurse without end.
void ItemsCore::EndOwnerEffects(int character) { ::EndOwnerEffects(character); }
void ItemsCore::ClearTimedEffects() { ::ClearTimedEffects(); }
void ItemsCore::ResetRegeneration() { ::ResetRegeneration(); }
void ItemsCore::HoldTimedEffects(bool hold) { ::HoldTimedEffects(hold); }
void ItemsCore::EndAllTimedEffects() {
  StifleMessages = 1;
  ::EndAllTimedEffects();
  StifleMessages = 0;
}

void ItemsCore::ApplyRemoteAddItem(int v1, int v2, int v3) { ::ApplyRemoteAddItem(v1, v2, v3); }
void ItemsCore::ApplyRemoteRemoveItem(int v1, int v2) { ::ApplyRemoteRemoveItem(v1, v2); }

// Row 0 is refused here, although CatalogueRowExists accepts it.
bool ItemsCore::ValidInventoryItem(int row, int) { return row >= 1 && row < ITEM_ROWS; }

int ItemsCore::CatalogueThingKind(int row) {
  if (row < 0 || row >= ITEM_ROWS) return 0;
  return ItemCatalogue[row].thingKind;
}

int ItemsCore::CatalogueRowClass(int row) { return ::CatalogueRowClass(row); }

bool ItemsCore::ThingKindScores(int kind) {
  if (!TTypes || kind < 0 || kind >= TTYPE_ROWS) return false;
  return (TTypes[kind].flagD & 0x02) != 0;
}

// Kinds below 150 and 409 to 422 are refused in every scene; the others need a current scene of
// non-zero kind. So 408 can pass where 409 cannot.
int ItemsCore::ItemKindAllowed(int kind) {
  if (kind < 150 || (kind >= 409 && kind <= 422)) return 0;
  const SCENE* s = current_scene();
  return s && s->kind != 0 ? 1 : 0;
}

int ItemsCore::InventoryHasCharges(int character, int row) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::InventoryHasCharges(inv, row) : 0;
}

int ItemsCore::GetQuickSlot(int character, int slot) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::GetQuickSlot(inv, slot) : -1;
}

int ItemsCore::QuickSlotRow(int character, int slot) {
  // The unqualified GetQuickSlot is the member, which takes a handle; its -1 for a missing
  // inventory goes straight into ItemInstanceOf.
  const ItemInstance* it = ItemInstanceOf(GetQuickSlot(character, slot));
  return it ? it->row : -1;
}

void ItemsCore::UseQuickSlot(int character, int slot) {
  if (Inventory* inv = CharacterInventoryOf(character)) ::UseQuickSlot(inv, slot);
}

int ItemsCore::GiveItem(int character, int row) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::GiveItem(inv, row) : 0;
}

uint32_t ItemsCore::SendItemMessage(int character, int row, int message) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::SendItemMessage(inv, row, message) : 0;
}

void ItemsCore::ForgetSpells(int character) {
  if (Inventory* inv = CharacterInventoryOf(character)) ::ForgetSpells(inv, character);
}

bool ItemsCore::MemorizeSpell(int character, int row) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv && ::MemorizeSpell(inv, row, character) == 1;
}

void ItemsCore::PickUpItem(int button, int thing, int) { PickUpThing(button, thing); }

void ItemsCore::ShowQuestVictoryPanel() { OpenQuestItemPanel(); }

bool ItemsCore::PartyHasKey(int kind) { return adventures().PartyCarriesThing(kind) != 0; }

// Returns the lowest index among linked things of a matching kind, or -1 when there is none or the
// thing table is absent.
int ItemsCore::FindQuestGuardian() {
  if (!mythings) return -1;
  for (int i = 0; i < MAX_THINGS; ++i) {
    const ThingRecord& t = mythings[i];
    if (!t.linked()) continue;
    if ((t.kind >= 566 && t.kind <= 572) || t.kind == 137) return i;
  }
  return -1;
}

bool ItemsCore::KeepsInventories() { return GetCharacterAccess().record != nullptr; }

// One non-spell row that names a handler RowHandler cannot resolve makes the whole answer false.
// Spell rows are exempt, and row 0 is not examined.
bool ItemsCore::RebuildsItemEffects() {
  if (!KeepsInventories()) return false;
  for (int row = 1; row < ITEM_ROWS; ++row) {
    const int cls = ::CatalogueRowClass(row);
    if (cls == ITEM_SPELL || cls == ITEM_REALM_SPELL) continue;
    if (ItemCatalogue[row].handlerName[0] != '\0' && !RowHandler(row)) return false;
  }
  return true;
}

void ItemsCore::OpenInventory(int character, int32_t character_id) {
  if (Inventory* inv = CharacterInventoryOf(character)) InitInventory(inv, character, character_id);
}

void ItemsCore::CloseInventory(int character) {
  if (Inventory* inv = CharacterInventoryOf(character)) {
    ClearInventory(inv);
    // The bound is inclusive, so the use slot is emptied along with the quick slots before it.
    for (int s = 0; s <= USE_SLOT; ++s) inv->set_slot(s, NoItem);
  }
  if (character == inventory_owner_) inventory_owner_ = -1;
}

void ItemsCore::WriteInventoryBlock(int character, std::vector<uint8_t>& out) {
  if (Inventory* inv = CharacterInventoryOf(character)) {
    ::WriteInventory(inv, out);
  } else {
    // Four zero bytes stand for an empty list; ReadInventoryBlock tests these same four bytes to
    // see whether a block holds items.
    for (int i = 0; i < 4; ++i) out.push_back(0);
  }
}

bool ItemsCore::ReadInventoryBlock(int character, const uint8_t* data, size_t size) {
  Inventory* inv = CharacterInventoryOf(character);
  if (!inv) return false;
  std::string why;
  // Whether the items' effects come back with them: asked only of a block
  // that holds items (the question walks the whole catalogue, and the
  // characters' empty lists at start are more than a hundred).
  const bool holds_items = data && size >= 4 && (data[0] | data[1] | data[2] | data[3]) != 0;
  if (::ReadInventory(inv, data, size, &why, holds_items && RebuildsItemEffects()) == 0) {
    LogLineF("inventory of character %d not read: %s", inv->characterId(), why.c_str());
    return false;
  }
  return true;
}

int ItemsCore::AddInventoryItem(int character, int row, int count, int broadcast) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::AddItem(inv, row, count, broadcast) : 0;
}

bool ItemsCore::CatalogueRowExists(int row) { return row >= 0 && row < ITEM_ROWS; }

int ItemsCore::AddCatalogueItem(int owner, int row, int count) {
  Inventory* inv = CharacterInventoryOf(owner);
  if (!inv) return 0;
  // The old value is put back afterwards, so a caller that was already stifling messages stays
  // that way.
  const int old = StifleMessages;
  StifleMessages = 1;
  // A count outside 0..32767 would stand in the list as a worn item.
  const int r = ::AddItem(inv, row, count < 0 ? 0 : count > 32767 ? 32767 : count, 1);
  StifleMessages = old;
  return r;
}

void ItemsCore::UseCatalogueRow(int row, int owner) {
  if (row < 0 || row >= ITEM_ROWS) return;
  // The handler's first word carries the owner in the low 16 bits and the row above them: owner 5
  // with row 3 gives 0x00030005.
  if (ItemHandler h = RowHandler(row))
    h(static_cast<uint32_t>(owner & 0xFFFF) | static_cast<uint32_t>(row) << 16, ItemCatalogue[row].argument, ITEM_USE);
}

// The mask keeps the high half zero, since a non-zero one would ask for the statistics card to be
// closed first.
void ItemsCore::ShowInventory(int character) { ::ShowInventory(0, character & 0xFFFF); }
void ItemsCore::SetInventoryPrepMode(int on) { InventoryPrepMode = on ? 1 : 0; }
void ItemsCore::CloseInventoryScreen() { ::CloseInventoryScreen(); }
