/*
 * Defines the shared state of the realm map's view, side panel, join prompt and timed action
 * window, each with the value it holds before the turn's code first writes it. The one piece of
 * code is a start-up initialiser that fills a lookup table.
 */
#include "gamestate/domain_view.h"

#include <initializer_list>

int32_t iViewCentreX = 1100, iViewCentreY = 1664;
int32_t iMapOriginX = 0, iMapOriginY = 0;
int32_t iMapZoom = ZOOM_ONE, iMapZoomTarget = 0, iMapZoomMax = ZOOM_MAX_ADMIN;
int32_t iScrollTargetX = 0, iScrollTargetY = 0;
int32_t iGlideSpeedX = 0, iGlideSpeedY = 0;
int32_t iKeySpeedX = 0, iKeySpeedY = 0;
int32_t iPanelWidth = 192, iPanelWidthTarget = 192, iPanelSpeed = 0;
int32_t fDomainRedraw = 1;
int32_t fPanelRepaint = 0;
// iArrivedUnit is 0 while no landed stack waits: the march stores the landing unit's number and
// zeroes it again before checking the arrival, so unit 0 cannot be reported.
int16_t iSelectedUnit = -1, iInfoUnit = 0, iInfoHolding = 0, iInfoProvince = 0, iArrivedUnit = 0;
uint8_t iPickedProvince = 0;
int32_t iUnitHitCursor = 0;
int32_t iPendingSound = 0;
int16_t iStartCountdown = -1;
int32_t fFirstStart = 1;
int32_t fGameOver = 0;
int32_t fRealmChosen = 0;
int32_t fGameInProgress = 0;
int32_t fSeeHidden = 0;
int32_t fMapReloaded = 0;
int32_t fSmallMap = 0;
int32_t fRealmFilter = 0;
int32_t ShowHoldingKind[122] = {};
namespace {
// The bool only gives the lambda something to initialise, so that the thirteen listed entries
// become 1 at start-up.
const bool g_kinds_set = [] {
  for (int k : {93, 94, 95, 96, 97, 98, 115, 116, 117, 118, 119, 120, 121}) ShowHoldingKind[k] = 1;
  return true;
}();
}  // namespace
int32_t TaxRevealCount = 0;
int32_t AdminButtonLit[8] = {};
int16_t JoinPromptUnits[2] = {0, 0};
int16_t JoinPromptPoint[2] = {0, 0};
int32_t fJoinPromptOpen = 0;
int16_t fPanelPressed = 0;
int16_t PanelPressPoint[2] = {0, 0};
int32_t iActionTimeLimit = 3;
const int32_t ActionTimeTable[3] = {2160, 4320, 6480};
int32_t tRoundStart = 0, tRoundPause = 0, iRoundBar = 0;
int32_t tPaintStart = 0, tPaintTotal = 0, nPaints = 0;
int16_t fStatusRefresh = 0;
int32_t TargetUnit = 0, TargetProvince = 0;

// Signed because some entries are -1. The last block repeats an earlier one 33 places on: entries
// 45 and 78 both hold 6, so change them together.
const int8_t UnitSoundKind[93] = {
    0, 0, 0, 1, 2, 0, 2, 1, 0, 1, 3, 3, 3, 3, 4, 1, 2, 4, 17, 17, 18, 18, 18, 24, 24, -1, 20, -1, -1, -1,
    // 30..62
    3, 3, 4, 4, 4, 4, 4, 5, 3, 4, 4, 0, 3, 3, 4, 6, 8, 9, 6, 7, 7, 9, 4, 4, 9, 17, 17, 17, 18, 18, 22, 27, 23,
    // 63..92: the values of 30..59
    3, 3, 4, 4, 4, 4, 4, 5, 3, 4, 4, 0, 3, 3, 4, 6, 8, 9, 6, 7, 7, 9, 4, 4, 9, 17, 17, 17, 18, 18};

const uint8_t UnitAnimKind[30] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2,
                                  1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 0, 1, 2, 0, 0};
