// The realm subsystem as the rest of the game reaches it (RealmService): the
// computer realms' administration, the mover and the entry test, the action
// phase's walks and the home realm's action menu.
#pragma once

class RealmService;

// The realm subsystem's service (installed by the shell).
RealmService& RealmAIService();
