// What the memory pool needs of the resource table (private to platform).
#pragma once
#include <cstdint>

#include "platform/resfile.h"

namespace dv::res {
// True for a handle with the resource bit and no error bit whose slot lies
// inside the table; gives the slot.
bool resolve(MemHandle h, int* slot);
int16_t slot_mem(int slot);
uint8_t slot_flags(int slot);
void set_slot_flags(int slot, uint8_t flags);
// The type callbacks of a slot (defaults when the type has none).
void unload(int slot, MemHandle h);
void release(int slot, MemHandle h);
int relock(int slot, MemHandle h);
// The slot whose loaded block is h, or -1.
int owner_of(MemHandle h);
}  // namespace dv::res
