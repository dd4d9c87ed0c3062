// The inventory screen (menu 15): one character's inventory as a panel with
// five class tabs, a six-row list, a description box, six quick-slot boxes
// and three action buttons; a preparation mode (spells memorised and
// forgotten with + and -) and a give mode (an item on its way to another
// character).
//
// The screen places its items itself (the menu table holds only the frame) and
// is opened through ItemService::ShowInventory; it flips to the statistics card
// through DomainScreen::ShowStatCardAsSet. SetInventoryPrepMode(0) comes from
// every realm-map panel set-up (SetDomainPanelMode); a scene's
// end closes the screen through ItemService::CloseInventoryScreen (a unit on
// its way in a give goes back to its giver). In an adventure its Use puts the
// item in the use slot (6) and hands it to the combat mode
// (AdventureService::UseMemberQuickSlot).
#pragma once
#include <string>
#include <cstdint>

constexpr int MENU_INVENTORY = 15;
constexpr int INVENTORY_ROWS = 6;

struct InventoryPanelState {
  int16_t topRow;
  int16_t selectedRow;
  uint8_t tab;  // 0 objects, 1 magic items, 2 spells, 3 realm spells, 4 powers
  int16_t character;
  int16_t giveTopRow;
  int16_t giveSelection;
};
extern InventoryPanelState InventoryPanel;
extern int32_t InventoryPrepMode;
extern int32_t InventoryGiveMode;

// Opens the screen of a character (handle in the data word's low 16 bits;
// a non-zero high half closes the statistics card first). A handle that
// names no character record opens nothing.
intptr_t ShowInventory(intptr_t word, intptr_t data);
intptr_t PaintInventoryScreen(intptr_t word, intptr_t data);
intptr_t CloseInventory(intptr_t word, intptr_t data);
// Closes the screen from outside (a scene's end): a unit on its way to
// another character goes back to its giver, the give and preparation modes
// end.
void CloseInventoryScreen();
intptr_t InventoryStatCardButton(intptr_t word, intptr_t data);
intptr_t SelectInventoryTab(intptr_t word, intptr_t tab);
intptr_t ScrollInventoryList(intptr_t word, intptr_t delta);
intptr_t SelectInventoryRow(intptr_t word, intptr_t k);
intptr_t InventoryPlusClick(intptr_t word, intptr_t k);
intptr_t InventoryMinusClick(intptr_t word, intptr_t k);
intptr_t InventoryUseButton(intptr_t word, intptr_t data);
intptr_t InventoryDropButton(intptr_t word, intptr_t data);
intptr_t InventoryGiveButton(intptr_t word, intptr_t data);
intptr_t AssignQuickSlot(intptr_t word, intptr_t n);
// The inventory flips over to the statistics card of its character.
void InventoryToStatCard();

// The icon of an item row ("UI\INVNICON\<stem>_A.PCX", "_B" when selected),
// the blank icon when the row's picture is missing, drawn scaled to w x h at
// (x, y) with colour 0 left out.
void DrawItemIcon(int row, bool selected, int x, int y, int w, int h);

// The list of the open tab: the number of records listed and the pool
// index of list index n (-1 when there is none).
int InventoryListCount();
int InventoryListRecord(int n);
// The text the description box shows (empty for none).
const char* InventoryDescriptionText();
// The name column of list index n outside the spells of preparation mode:
// "* " for a worn item, the item's name, " (n)" with the charges left of a
// charged item (empty when there is no such record).
std::string InventoryRowName(int n);
// The recipients of give mode (character handles), as listed, and the name
// shown for recipient n (empty past the list).
int InventoryRecipientCount();
std::string InventoryRecipientName(int n);
