// The realms' administration at the start of a domain turn: income, upkeep,
// regency, the difficulty bonus and bankruptcy of every realm the computer
// runs, and the new RealmOrder in which every realm acts this turn.
#pragma once

void DoNPCAdmin();
