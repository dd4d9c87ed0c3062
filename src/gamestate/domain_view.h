// The realm map's view and panel state that the turn's rules set and read:
// the view's zoom and panel width, the redraw words, the collection's
// reveal, the join prompt, the timed action window and the move orders.
// The realm map (domain/domain_screen.h) draws from it.
#pragma once
#include <cstdint>

constexpr int MAP_W = 1920;
constexpr int MAP_H = 2234;
constexpr int ZOOM_ONE = 256;
constexpr int ZOOM_MIN = 128;
constexpr int ZOOM_MAX_ADMIN = 1097;
constexpr int ZOOM_MAX_MAP = 990;
constexpr int GLIDE_SPEED_MAX = 61;
constexpr int PANEL_SPEED_MAX = 183;
constexpr int INFO_BOX_TICKS = 80;

// ---- view state ----
extern int32_t iViewCentreX, iViewCentreY;
extern int32_t iMapOriginX, iMapOriginY;
extern int32_t iMapZoom, iMapZoomTarget, iMapZoomMax;
extern int32_t iScrollTargetX, iScrollTargetY;
extern int32_t iGlideSpeedX, iGlideSpeedY;
extern int32_t iKeySpeedX, iKeySpeedY;
extern int32_t iPanelWidth, iPanelWidthTarget, iPanelSpeed;
extern int32_t fDomainRedraw;
// Set by a scenario screen's launch (adventure or battle): the next InitDomainTurn
// clears it and leaves the screen down, so that the scene runs.
extern int32_t fScenarioLaunched;
extern int32_t fPanelRepaint;
extern int16_t iSelectedUnit, iInfoUnit, iInfoHolding, iInfoProvince, iArrivedUnit;
extern uint8_t iPickedProvince;
extern int32_t iUnitHitCursor;
extern int32_t iPendingSound;
extern int16_t iStartCountdown;
extern int32_t fFirstStart;
extern int32_t fGameOver;
extern int32_t fRealmChosen;
extern int32_t fGameInProgress;
extern int32_t fSeeHidden;
extern int32_t fMapReloaded;
extern int32_t fSmallMap;
extern int32_t fRealmFilter;
extern int32_t ShowHoldingKind[122];
extern int32_t TaxRevealCount;
extern int32_t AdminButtonLit[8];
// Join prompt: two home stacks that met.
extern int16_t JoinPromptUnits[2];
extern int16_t JoinPromptPoint[2];
extern int32_t fJoinPromptOpen;
// Side panel's pressed flag and its point (the press flash).
extern int16_t fPanelPressed;
extern int16_t PanelPressPoint[2];

// ---- timed action window ----
extern int32_t iActionTimeLimit;
extern const int32_t ActionTimeTable[3];
extern int32_t tRoundStart, tRoundPause, iRoundBar;
extern int32_t tPaintStart, tPaintTotal, nPaints;
extern int16_t fStatusRefresh;

extern const int8_t UnitSoundKind[93];
extern const uint8_t UnitAnimKind[30];

// The realm-map move orders (the realm AI's mover fills these).
extern int32_t TargetUnit, TargetProvince;
