// Every subsystem's interface, for the shell that installs them and the
// tests that record through them.
#pragma once
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"

// Puts every slot back to its null implementation (tests, and the shell's
// reset).
void reset_services();
