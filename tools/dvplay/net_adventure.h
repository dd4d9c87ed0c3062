// dvplay's adventure in a network game: the player of this machine takes
// the home regent on an adventure with the first action, through the game's
// own screens, clicks and keys, while the others wait on the realm map.
#pragma once

// Called after each frame of a network game with --adventure, before the
// player's other automatic answers; true while the adventure has the frame
// (the automatic answers then stay away from its screens). At the player's
// first action the adventure-site list opens as a network game's decision
// opens it (the action bar offers no Adventure there); Start on the site
// choice, Done on the opening words (a site whose guard fights the party at
// once is entered in combat: "net adventure: a fight at once"). In the site the party finds treasure
// (rows 36, 10 twice and 1) and a potion (row 52), each added to the
// leader's inventory as a pick-up adds it (the others are told), and takes
// the quest item through the scene's pick callback as if standing at it:
// in a network game that ends the adventure at once. The report's button
// (D) brings the party back. Prints "net adventure: site S", "net
// adventure: report victory|defeat treasure T" and "net adventure: back on
// the realm map"; a step that does not come within 3000 frames sets failed
// (the reason on stderr).
bool NetAdventureFrame(bool* failed);
