// Screen effects and pop-ups: the 3D view window shrunk and grown in steps
// with the decorated surround repainted; the card-flip and scroll-unroll
// animations of menu frames; the description pop-up (menu 29), the text box
// with a head picture (menus 53 and 54) and the one-line info box (menu 30).
#pragma once
#include <cstdint>

#include "ui/bitmap.h"

constexpr int MENU_POPUP = 29;
constexpr int MENU_INFOBOX = 30;
constexpr int MENU_TEXTBOX_LARGE = 53;
constexpr int MENU_TEXTBOX_SMALL = 54;
constexpr int INFOBOX_ITEM = 242;
constexpr int MAX_VIEW_STEPS = 5;
constexpr int VIEW_STEP = 20;
// Lowest top margin of the 3D view while the chat box is shown.
constexpr int CHAT_TOP_MARGIN = 64;
constexpr int POPUP_TITLE_SIZE = 60;
constexpr int POPUP_BODY_SIZE = 1000;
constexpr int POPUP_MARGIN = 4;
constexpr int TEXTBOX_BUFFER_SIZE = 1000;
// The info box's text id while it is closed.
constexpr int INFOBOX_CLOSED_TEXT = 21;

extern int iViewSteps;
// Set by the chat box while it is shown across the top of the screen.
extern int fChatShown;
extern int fPopupOpen;
extern int iInfoBoxText;
extern int fInfoBoxRegion;

// The view window they step is the scene engine's (SceneService).

// 1 after shrinking (growing) the view one step, 0 when 5 (no) steps are in force.
int ShrinkViewStep();
int GrowViewStep();
// After the view window was reset: applies the steps in force again (a
// window that still has the margins the steps gave it keeps them).
void RestoreViewSteps();
int GetViewSteps();

// Frame animations, with the argument list of the picture zooms (the start
// point is not used).
void CardFlipOut(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height,
                 const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h);
void CardFlipIn(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height,
                const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h);
void UnrollScroll(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height,
                  const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h);
// Puts the animations into the menus' hooks.
void InstallMenuAnimations();

// The description pop-up: prepares both texts and opens menu 29 unless it
// is open already (then nothing changes).
void ShowDescriptionPopup(const char* title, const char* body);
void ShowScenePopup(const char* title, const char* body);
// Prepare one text only. Texts longer than the buffers are cut.
void SetPopupTitle(const char* title);
void SetPopupBody(const char* body);
void ReopenDescriptionPopup();
intptr_t PaintDescriptionPopup(intptr_t data1, intptr_t data2);
intptr_t PopupCloseHandler(intptr_t data1, intptr_t data2);

// After a pop-up or text box closed: full resolution again and, while the
// 3D view is live (a battle), one frame of it drawn behind.
void RestoreBattleView();

// The text box for a string-table text; the flags are ORed into the frame.
void ShowTextBox(int text_id, uint32_t frame_flags);
intptr_t PaintTextBox(intptr_t data1, intptr_t data2);
intptr_t TextBoxOkHandler(intptr_t data1, intptr_t data2);

// The info box: any click or key closes it.
void ShowInfoBox(int text_id);
intptr_t InfoBoxClickHandler(intptr_t data1, intptr_t data2);
intptr_t InfoBoxKeyHook(intptr_t data1, intptr_t data2);

namespace dv {
const char* popup_title();
const char* popup_body();
// Forgets the view steps, pop-up texts and flags (tests).
void reset_popups();
}  // namespace dv
