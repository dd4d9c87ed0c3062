// The statistics card (menu 14, or menu 37 over the realm map for a
// character of another realm): one character as a character sheet, with its
// portrait animation in the colours of the realm it serves.
#pragma once
#include <cstdint>

constexpr int MENU_STAT_CARD = 14;
constexpr int MENU_STAT_CARD_OTHER = 37;
constexpr int CHARACTER_RECORD_BYTES = 173;

// The realm whose colours the next card uses.
void SetStatCardRealm(int realm);
// Opens the card of a character id (negative: a character of another
// realm), or of the record a stats handle holds when one is given (-1:
// none; the card then loads the character's record by its id). False when
// no record of the character can be had.
bool ShowStatCard(int id, int handle = -1);
intptr_t PaintStatCard(intptr_t, intptr_t);
intptr_t CloseStatCard(intptr_t, intptr_t);

// The text of row `item` (6..20) as the card shows it, for a record and
// its regent row (0 for none): the values' mark-up and all.
const char* StatCardRowText(const uint8_t* record, int regent_row, int item);
// The open card's character id (0 when closed or opened on a handle alone).
int StatCardCharacter();
// The record the open card shows.
const uint8_t* StatCardRecord();

namespace dv {
void reset_stat_card_state();
}
