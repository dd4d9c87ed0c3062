// What the domain screen's files share: the sounds of the map's clicks, the
// scroll sound's state, the view last drawn, and the small helpers every
// part of the screen calls.
#pragma once
#include <cstdint>

#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "platform/input.h"

namespace domainscreen {

constexpr int SOUND_SCROLL = 50250;
constexpr int SOUND_FOREIGN = 32363;

extern int16_t g_scroll_sound_on;
extern int32_t g_scroll_sound_tag;
extern int32_t g_last_view[3];  // the origin and zoom the map was last drawn at

inline void set_pending_sound(int id) { iPendingSound = id; }
inline int key_held(int vk) { return is_key_down(vk); }

// Shows the information box until the clear timer's tick, ticks from now.
void arm_clear_timer(int ticks);

}  // namespace domainscreen
