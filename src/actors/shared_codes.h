// What the party members, the missiles and the horses share: the paused
// and greeting codes every machine answers alike, and the sector values a
// body's sector gives (safe for a sector outside the level).
#pragma once
#include <cstdint>

struct AvatarRecord;

// Codes 1 (stop), 2 (pause), 3 (paused idles), 4 (resume) and 13 to 19
// (the greeting rounds). False for any other code.
bool RunSharedAvatarCode(AvatarRecord* a, int code);
// The floor and ceiling heights of a sector (0 outside the level).
int32_t body_sector_floor(int32_t sector);
int32_t body_sector_ceiling(int32_t sector);
