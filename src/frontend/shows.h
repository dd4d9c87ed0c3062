// The full-screen shows: the opening movie and its title picture, the battle
// and adventure intros of the realm map's idle cycle, the villain's cut
// scenes with their story panel, the credit pages, the keep-playing screen
// after a victory and the credits panel. Each one draws straight into the
// back buffer and waits in its own loop (timers serviced, window messages
// pumped), so the rest of the game stands still; a missing or damaged movie,
// picture or story file is skipped and the show goes on with what follows.
#pragma once
#include <cstdint>

void PlayIntro();
void PlayBattleIntro();
void PlayAdventureIntro();
// n 1..3; another n shows the story panel with an empty text.
void PlayCutScene(int n);
// The story panel with "TEXT\<file>" of the language folder (null: empty).
void ShowTextPanel(const char* file);
void ShowCredits();
// received: the victory of another player came over the network.
void ShowKeepPlaying(int received);
intptr_t ShowCreditsPanel(intptr_t, intptr_t);
// The victory panel (menu 34) and the defeat panel (menu 35): the caller's
// report paints the frame, its finish handler answers the button (data 1,
// key "D"); every sound stops and the panel's music (112, 118) plays on,
// nothing replacing it, then the panel opens. The button's text is the
// caller's.
void ShowVictoryPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t));
void ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t));

// Turns the shows off (true) or on: off, each returns at once, as in the
// automatic play of dvplay, where nobody answers them.
void SetShowsOff(bool off);

// The idle cycle's next show: the battle intro, the intro, the adventure
// intro in turn.
void PlayNextIdleShow();

// Waits up to `ticks` (below 0: without end) for input: 0 when the time ran
// out, 1 a click, 2 Esc, 3 another key, -1 the program is quitting.
int WaitForShowInput(int ticks);
