// The domain turn's phase machine and the domain screen: phases and their
// transitions, the start of turn with its autosave, takeovers, the realm
// AI's waits, picking, selection and move orders, the view's glide and zoom,
// and the timed action window.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/domain_phases.h"
#include "gamestate/rules_level.h"
#include "gamestate/arrival.h"
#include "gamestate/charstore.h"
#include "domain/admin_panel.h"
#include "domain/advisors.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/province_rules.h"
#include "gamestate/march.h"
#include "gamestate/domain_dice.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/savegame.h"
#include "gamestate/tutorial_pages.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "platform/services/scenes.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "platform/services/sound.h"
#include "platform/services/domain_screen.h"
#include "gamestate/units.h"
#include "gamestate/validate.h"
#include "gamestate/world.h"
#include "gamestate/province_plan.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "platform/view_random.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "testkit/service_bases.h"

namespace {

// Records what the domain turn asks of the services above it (the realm
// map's screens and modal pass, the realm AI, the network session, the
// sound) and otherwise answers as the null ones do.
struct Recorder {
  int admins = 0, npc_actions = 0, reports = 0;
  std::vector<int> sounds;
  bool may_enter = true;
  int defeats = 0;
  intptr_t (*defeat_paint)(intptr_t, intptr_t) = nullptr;
  // A network game's sync points, met at once.
  bool network = false;
  std::vector<int> syncs;
  // A modal wait's pass, when a test stands in for the player; without one
  // nobody answers the join prompt.
  std::function<void()> idle;

  struct Map : testkit::DomainScreenBase {
    Recorder& r;
    explicit Map(Recorder& rec) : r(rec) {}
    void ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t)) override {
      ++r.defeats;
      r.defeat_paint = paint;
    }
    void IdleTick() override {
      if (r.idle)
        r.idle();
      else
        DeclineJoinPrompt();
    }
  } map{*this};
  struct RealmAI : testkit::RealmBase {
    Recorder& r;
    explicit RealmAI(Recorder& rec) : r(rec) {}
    bool DoNPCAdmin() override {
      ++r.admins;
      return RealmBase::DoNPCAdmin();
    }
    int DoNPCAction() override {
      ++r.npc_actions;
      return RealmBase::DoNPCAction();
    }
    int CanEnterProvince(int, int, int) override { return r.may_enter ? 1 : 0; }
  } realm_ai{*this};
  struct Net : testkit::NetSessionBase {
    Recorder& r;
    explicit Net(Recorder& rec) : r(rec) {}
    bool IsMultiPlayerGame() override { return r.network; }
    void StartSync(int point) override { r.syncs.push_back(point); }
  } net{*this};
  struct Sounds : testkit::SoundBase {
    Recorder& r;
    explicit Sounds(Recorder& rec) : r(rec) {}
    int32_t play(int32_t id, int32_t, int32_t) override {
      r.sounds.push_back(id);
      return 1;
    }
  } sound{*this};

  void Install() {
    set_domain_screen(&map);
    set_realm_actions(&realm_ai);
    set_net_session(&net);
    set_sound(&sound);
  }
};

class DomainTurn : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    // The turn report reads its texts.
    copy_from_demo({"strdat.dat"});
    reset_services();
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    LoadInitialGame();
    ResetSavedTurnWords();
    ClearEventQueue();
    rec.Install();
    lRulesLevelWord = 0;
    HomeRealm = 1;
    ActingRegent = static_cast<int32_t>(realm[1].regent());
    if (ActingRegent == 0) ActingRegent = 1;
    cntModalMenus = 0;
  }
  void TearDown() override {
    reset_services();
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    cntModalMenus = 0;
    TempInstall::TearDown();
  }
  // One painter call as the frame makes it once the panel has narrowed and
  // the start-up countdown is over.
  int Paint() {
    iPanelWidth = iPanelWidthTarget;
    iStartCountdown = 0;
    return DomainScreenPaint();
  }
  Recorder rec;
};

TEST_F(DomainTurn, AWholeTurnGoesRoundOnceWithTheTurnRaisedOnce) {
  iDomainPhase = DOMAIN_PHASE_START_TURN;
  const int turn = iTurn;
  std::vector<int> phases = {iDomainPhase};
  for (int i = 0; i < 20 && !(phases.size() > 1 && iDomainPhase == DOMAIN_PHASE_START_TURN); ++i) {
    Paint();
    if (phases.back() != iDomainPhase) phases.push_back(iDomainPhase);
    // The player reads the report and leaves the chamber.
    if (AdvisorsOpen()) {
      ++rec.reports;
      AdvisorButton(11, 0);
      phases.push_back(iDomainPhase);
    }
  }
  // 10 -> 0 -> 1 -> 8 -> 9 (the report) -> 10
  EXPECT_EQ(phases, (std::vector<int>{10, 0, 1, 8, 9, 10}));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(rec.admins, 1);
  EXPECT_EQ(rec.npc_actions, 3);
  EXPECT_EQ(rec.reports, 1);
  EXPECT_EQ(ActionTurn, 4);
  // The start of turn left its autosave, which reads back.
  std::string why;
  EXPECT_EQ(LoadGameFromFile(AUTOSAVE_NAME, &why), SaveStatus::Ok) << why;
}

// At rules level 0 the administration ends itself on its first paint, in a
// tutorial game too, whose pages for the administration are the higher
// levels' lessons: the turn does not wait in the administration for them.
TEST_F(DomainTurn, AtRulesLevelZeroTheAdministrationEndsItselfInATutorialToo) {
  for (int turn : {3, 7}) {  // turns whose administration has pages
    SCOPED_TRACE(turn);
    fTutorialGame = 1;
    iTurn = turn;
    fStartActions = 0;
    iDomainPhase = DOMAIN_PHASE_START_TURN;
    Paint();
    ASSERT_EQ(iDomainPhase, DOMAIN_PHASE_ADMIN);
    ASSERT_TRUE(HasTutorialPage(iTutorialStage + iTurn * 5, 0));
    Paint();
    EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);
    EXPECT_EQ(fStartActions, 1);
  }
}

TEST_F(DomainTurn, ClosingTheMidTurnAdvisorsResetsTheTurnWithoutRerunningEvents) {
  iDomainPhase = DOMAIN_PHASE_MAP;
  ActionTurn = 3;
  OpenAdvisorsMidTurn(0, 0);
  EXPECT_TRUE(AdvisorsOpen());
  AdvisorButton(11, 0);  // leaving the chamber goes on in phase 11
  EXPECT_FALSE(AdvisorsOpen());
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_RESUME);
  Paint();
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_ADMIN);
  EXPECT_EQ(ActionTurn, 1);
  EXPECT_EQ(iPanelWidthTarget, 192);
  EXPECT_EQ(rec.admins, 0);
}

// A network game's chat box stands over the map; the chamber hides it (it
// was painted again over the chamber whenever a line came in, under the
// advisors' buttons) and its frames leave it hidden. The map's frame shows
// it again once the chamber is left (seen in two windowed games).
TEST_F(DomainTurn, TheChamberHidesANetworkGamesChatBox) {
  struct ChatBox : testkit::FrontEndBase {
    int shown = 0;
    void ShowChatBox() override { shown = 1; }
    void HideChatBox() override { shown = 0; }
    int ChatBoxShown() override { return shown; }
  } box;
  FrontEndScreens* before = set_front_end(&box);
  rec.network = true;
  iDomainPhase = DOMAIN_PHASE_MAP;
  ActionTurn = 3;
  box.ShowChatBox();
  OpenAdvisorsMidTurn(0, 0);
  ASSERT_TRUE(AdvisorsOpen());
  EXPECT_EQ(box.shown, 0);
  DomainScreenFrame();
  EXPECT_EQ(box.shown, 0) << "the chamber's frames keep it hidden";
  AdvisorButton(11, 0);
  EXPECT_FALSE(AdvisorsOpen());
  set_front_end(before);
}

TEST_F(DomainTurn, TakeoversOnlyAtRulesLevelsZeroAndOneOutsideATutorial) {
  int p = 0;
  for (int q = 1; q <= LAST_PROVINCE && !p; ++q)
    if (province[q].owner() != 0 && static_cast<int>(province[q].owner()) != 1) p = q;
  ASSERT_NE(p, 0);
  const int former = static_cast<int>(province[p].owner());
  struct Case {
    int rules, tutorial;
    bool taken;
  };
  for (const Case c : {Case{0, 0, true}, Case{1, 0, true}, Case{2, 0, false}, Case{0, 1, false}}) {
    LoadInitialGame();
    HomeRealm = 1;
    province[p].set_realm2(1);
    lRulesLevelWord = c.rules;
    fTutorialGame = c.tutorial;
    RealmStatus[1][2] = 0x41;
    EnterActionPhase();
    EXPECT_EQ(static_cast<int>(province[p].owner()), c.taken ? 1 : former) << c.rules << "/" << c.tutorial;
    EXPECT_EQ(province[p].realm2(), c.taken ? 0u : 1u);
    // A relation at war is unfriendly once the action phase begins.
    EXPECT_EQ(RealmStatus[1][2], 2);
  }
}

TEST_F(DomainTurn, AFailedAutosaveKeepsTheOldOne) {
  ASSERT_TRUE(AutosaveTurn());
  const std::vector<uint8_t> before = testkit::read_file(path("savegame/current.sav"));
  ASSERT_FALSE(before.empty());
  ++iTurn;
  // The temporary file cannot be made: the write fails part way.
  ASSERT_EQ(testkit::run("mkdir -p '" + path("savegame/current.sav.tmp~") + "'"), 0);
  EXPECT_FALSE(AutosaveTurn());
  EXPECT_EQ(testkit::read_file(path("savegame/current.sav")), before);
}

TEST_F(DomainTurn, TheRealmAIWaitsForMenusPanelCountdownAndGameOver) {
  iDomainPhase = DOMAIN_PHASE_MAP;
  iPanelWidthTarget = 144;
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"modal menu", [] { cntModalMenus = 1; }},
      {"panel narrowing", [] { iPanelWidth = 192; }},
      {"countdown", [] { iStartCountdown = 2; }},
      {"game over", [] { fGameOver = 1; }},
  };
  for (const Case& c : cases) {
    iPanelWidth = 144;
    iStartCountdown = 0;
    cntModalMenus = 0;
    fGameOver = 0;
    c.set();
    rec.npc_actions = 0;
    DomainScreenPaint();
    EXPECT_EQ(rec.npc_actions, 0) << c.what;
  }
  cntModalMenus = 0;
  fGameOver = 0;
  Paint();
  EXPECT_EQ(rec.npc_actions, 1);
}

// The start-up's last countdown step copies the regards, so the first turn
// report compares against the game as it began, not against nothing.
TEST_F(DomainTurn, TheStartUpTakesTheRegardSnapshot) {
  for (int a = 0; a < REALM_COUNT; ++a)
    for (int b = 0; b < MATRIX_COLUMNS; ++b) {
      RealmReaction[a][b] = static_cast<uint8_t>((a * 7 + b * 3) % 150);
      RegardSnapshot[a][b] = 0;
    }
  fFirstStart = 0;
  fGameOver = 1;
  iStartCountdown = 1;
  DomainScreenFrame();
  EXPECT_EQ(iStartCountdown, 0);
  EXPECT_EQ(0, std::memcmp(RegardSnapshot, RealmReaction, sizeof RegardSnapshot));
}

TEST_F(DomainTurn, ActionsNeedingFreeRecordsAreWithdrawnWhenTheTablesFill) {
  ActingRegent = static_cast<int32_t>(realm[HomeRealm].regent());
  ASSERT_NE(ActingRegent, 0);
  PlacesInUse = 10;
  RecomputeActionEnabled();
  EXPECT_EQ(ActionEnabled[ACTION_CREATE_HOLDING], 1);
  EXPECT_EQ(ActionEnabled[ACTION_RECRUIT], 1);
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() == 0) units[u].set_Realm(40);
  PlacesInUse = 990;
  RecomputeActionEnabled();
  EXPECT_EQ(ActionEnabled[ACTION_CREATE_HOLDING], 0);
  EXPECT_EQ(ActionEnabled[ACTION_RECRUIT], 0);
  EXPECT_EQ(ActionEnabled[ACTION_MUSTER], 0);
}

TEST_F(DomainTurn, NoRealmMeansOnlyThePanelBackground) {
  HomeRealm = 0;
  iDomainPhase = DOMAIN_PHASE_START_TURN;
  EXPECT_EQ(Paint(), 0);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_START_TURN);
  EXPECT_EQ(rec.admins, 0);
}

TEST_F(DomainTurn, TheTimedWindowEndsOnlyWithinItsGraceAfterRunningOut) {
  iActionTimeLimit = 0;
  tPaintTotal = 0;
  nPaints = 0;
  tRoundStart = 1000;
  const int32_t len = ActionWindowLength();
  EXPECT_EQ(len, 2160);
  EXPECT_FALSE(ActionWindowRanOut(1000 + len));
  EXPECT_TRUE(ActionWindowRanOut(1000 + len + 1));
  EXPECT_TRUE(ActionWindowRanOut(1000 + len + 539));
  EXPECT_FALSE(ActionWindowRanOut(1000 + len + 540));
  // Slow painting lengthens the window by a tenth per tick above three.
  tPaintTotal = 50;
  nPaints = 10;
  EXPECT_EQ(ActionWindowLength(), 2160 + 2 * 216);
  // Time in a dialog does not count.
  const int32_t start = static_cast<int32_t>(get_ticks());
  tRoundStart = start;
  PauseRoundClock();
  host::headless()->advance_ms(55 * 100);
  ResumeRoundClock();
  EXPECT_EQ(tRoundStart, start + 100);
  EXPECT_EQ(tRoundPause, 0);
}

TEST_F(DomainTurn, GlideAndZoomKeepTheirLimits) {
  iDomainPhase = DOMAIN_PHASE_ADMIN;
  iPanelWidth = iPanelWidthTarget = 192;
  // Zoom never beyond the largest or below 128.
  iMapZoom = 5000;
  DomainViewStep();
  EXPECT_EQ(iMapZoom, iMapZoomMax);
  iMapZoom = 10;
  DomainViewStep();
  EXPECT_EQ(iMapZoom, ZOOM_MIN);
  // The origin stays on the map.
  iMapZoom = ZOOM_ONE;
  iViewCentreX = -500;
  iViewCentreY = 99999;
  DomainViewStep();
  EXPECT_EQ(iMapOriginX, 0);
  EXPECT_EQ(iMapOriginY, MAP_H - 480);
  // A glide never steps more than 61 a frame and arrives.
  iViewCentreX = 600;
  iViewCentreY = 800;
  iScrollTargetX = 1400;
  iScrollTargetY = 800;
  int last = iViewCentreX, frames = 0;
  while (iScrollTargetX && frames < 200) {
    DomainViewStep();
    EXPECT_LE(std::abs(iViewCentreX - last), GLIDE_SPEED_MAX);
    last = iViewCentreX;
    ++frames;
  }
  EXPECT_EQ(iViewCentreX, 1400);
  EXPECT_LT(frames, 200);
  // The zoom target is reached in steps of a tenth.
  iMapZoomTarget = 800;
  for (int i = 0; i < 30 && iMapZoomTarget; ++i) DomainViewStep();
  EXPECT_EQ(iMapZoom, 800);
  // Beyond 1:1 the selection is dropped.
  iSelectedUnit = 5;
  DomainViewStep();
  EXPECT_EQ(iSelectedUnit, -1);
}

// ---- the screen with its pictures ----

class DomainScreen : public DomainTurn {
 protected:
  void SetUp() override {
    DomainTurn::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "/'"), 0);
    fRealmChosen = 1;
    iDomainPhase = DOMAIN_PHASE_OUTSIDE;
    InitDomainTurn();
    iStartCountdown = 0;
    // The game reaches the realm map with a font chosen (the menus before it
    // print); a text draws nothing while none is, even one that names its
    // own font.
    SetFont(2);
  }
  void TearDown() override {
    if (fDomainScreen) InitDomainTurn();
    MemShutdown();
    DomainTurn::TearDown();
  }
  // A home stack head with a picture, and where its icon is on screen.
  int HomeStackInView(int& cx, int& cy) {
    for (int u = 1; u < MAX_UNITS; ++u) {
      if (static_cast<int>(units[u].Realm()) != HomeRealm || units[u].not_head() || units[u].province() == 0) continue;
      const int p = static_cast<int>(units[u].province());
      // The view puts the province left of the map buttons' column.
      iViewCentreX = province[p].x + 120;
      iViewCentreY = province[p].y;
      iMapZoom = ZOOM_ONE;
      DomainViewStep();
      int x, y, w, h;
      if (!UnitIconRect(u, x, y, w, h)) continue;
      cx = x + w / 2;
      cy = y + h / 2;
      if (cx > iPanelWidth && cx < 400 && cy > 0 && cy < 430) return u;
    }
    return 0;
  }
};

TEST_F(DomainScreen, EntryBringsTheScreenUpInTheAdministrationAndTwiceTakesItDownAndUp) {
  EXPECT_EQ(fDomainScreen, 1);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_ADMIN);
  EXPECT_TRUE(domain_pictures().map);
  // Every holding got a place and every unit with an icon its picture.
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (places[h].owner() != 0 && places[h].kind() != 0) {
      EXPECT_NE(places[h].x, 0) << h;
    }
  InitDomainTurn();
  EXPECT_EQ(fDomainScreen, 0);
  InitDomainTurn();
  EXPECT_EQ(fDomainScreen, 1);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);  // a return from a scene
  EXPECT_EQ(iPanelWidthTarget, 144);
}

// The advisors' report pages of a new game draw realm shields before any
// administration has been painted: the shield's picture comes with it.
TEST_F(DomainScreen, ARealmShieldIsDrawnBeforeAnyAdministrationIsPainted) {
  dv::reset_admin_pictures();
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  DrawRealmShield(20, 20, HomeRealm);
  int inked = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 20; x < 40; ++x) inked += BackBuffer[y * SCREEN_W + x] != 0;
  EXPECT_GT(inked, 20);
}

// The chamber's advisors pick their frames and pauses from the drawing's own
// sequence: a player lingering in the chamber must not move the rule draws
// the machines of a network game keep alike.
TEST_F(DomainScreen, TheChambersAnimationLeavesTheGamesRandomNumbersAlone) {
  iDomainPhase = DOMAIN_PHASE_MAP;
  ActionTurn = 3;
  OpenAdvisorsMidTurn(0, 0);
  ASSERT_TRUE(AdvisorsOpen());
  const uint32_t game = game_rand_state(), view = view_rand_state();
  for (int i = 0; i < 40; ++i) {
    host::headless()->advance_ms(55 * 4);
    PaintAdvisors(0, 0);
  }
  EXPECT_NE(view_rand_state(), view) << "the advisors were animated";
  EXPECT_EQ(game_rand_state(), game);
  AdvisorButton(11, 0);
}

// Back from a field battle of a network game, the machine that fought meets
// the others at 9 + the battles' index, the number they wait at for it, and
// the index advances as theirs does; other returns meet nobody.
TEST_F(DomainScreen, BackFromAFieldBattleInANetworkGameTheMachineMeetsTheOthersAtTheBattlesNumber) {
  struct Case {
    const char* name;
    bool network, battle;
    int index;
    std::vector<int> syncs;
    int index_after;
  } const cases[] = {
      {"network game, field battle", true, true, 2, {11}, 3},
      {"the index wraps after 12", true, true, 3, {12}, 0},
      {"network game, another scene", true, false, 1, {}, 1},
      {"single-player field battle", false, true, 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec.network = c.network;
    rec.syncs.clear();
    ArrivalSyncIndex = c.index;
    InitDomainTurn();  // down for the scene
    fFieldBattleStarted = c.battle ? 1 : 0;
    InitDomainTurn();  // back
    EXPECT_EQ(fDomainScreen, 1);
    EXPECT_EQ(rec.syncs, c.syncs);
    EXPECT_EQ(ArrivalSyncIndex, c.index_after);
    EXPECT_EQ(fFieldBattleStarted, 0);
  }
  rec.network = false;
  dv::reset_arrival_state();
}

// Each entry leaves the 3D view's margins at nothing and the automap hidden,
// whatever a scene left of them.
TEST_F(DomainScreen, EntryZeroesTheViewMarginsAndHidesTheAutomap) {
  struct View : testkit::ScenesBase {
    std::vector<std::vector<int>> margins;
    std::vector<int> automap;
    void SetViewMargins(int l, int r, int t, int b) override { margins.push_back({l, r, t, b}); }
    void CycleAutomap(int value) override { automap.push_back(value); }
  } view;
  set_scenes(&view);
  InitDomainTurn();  // down
  InitDomainTurn();  // up
  const std::vector<std::vector<int>> zero_twice = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  EXPECT_EQ(view.margins, zero_twice);
  EXPECT_EQ(view.automap, (std::vector<int>{0, 0}));
  set_scenes(nullptr);
}

// The home realm's regent who sees hidden units sees them on the map: the
// flag follows the regent's character from frame to frame.
TEST_F(DomainScreen, SeeingHiddenUnitsFollowsTheHomeRegentsCharacter) {
  InitCharacterStore();
  const int g = static_cast<int>(realm[HomeRealm].regent());
  ASSERT_GE(g, 1);
  StoredCharacter(g)->record[charrec::SEE_HIDDEN] = 2;
  DomainScreenFrame();
  EXPECT_EQ(fSeeHidden, 1);
  DomainScreenFrame();
  EXPECT_EQ(fSeeHidden, 1);
  // A negative byte sees nothing, nor does another regent's gift.
  StoredCharacter(g)->record[charrec::SEE_HIDDEN] = 0xFF;
  StoredCharacter(g == 1 ? 2 : 1)->record[charrec::SEE_HIDDEN] = 3;
  DomainScreenFrame();
  EXPECT_EQ(fSeeHidden, 0);
  ClearCharacterStore();
  DomainScreenFrame();
  EXPECT_EQ(fSeeHidden, 0);
}

// A network action window ends the action turn once it has run out, and
// not before.
TEST_F(DomainScreen, ARunOutActionWindowEndsTheTurn) {
  struct Ends : testkit::RealmBase {
    int ends = 0;
    void ForceEndActionTurn() override { ++ends; }
  } realm_ai;
  set_realm_actions(&realm_ai);
  rec.network = true;
  iDomainPhase = DOMAIN_PHASE_MAP;
  iActionTimeLimit = 0;
  ActingRealm = static_cast<int8_t>(HomeRealm);
  tPaintTotal = nPaints = 0;
  for (const bool ran_out : {false, true}) {
    SCOPED_TRACE(ran_out ? "ran out" : "running");
    realm_ai.ends = 0;
    const int32_t now = static_cast<int32_t>(get_ticks());
    tRoundStart = ran_out ? now - ActionWindowLength() - 10 : now;
    DomainScreenFrame();
    EXPECT_EQ(realm_ai.ends, ran_out ? 1 : 0);
  }
  rec.network = false;
  tRoundStart = 0;
  set_realm_actions(nullptr);
}

TEST_F(DomainScreen, AMissingPanelPictureIsFatal) {
  InitDomainTurn();  // down
  // A fresh resource table, so the picture is looked for anew.
  MemShutdown();
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  ASSERT_EQ(testkit::run("rm '" + path("UI/DTURN_BK.PCX") + "'"), 0);
  try {
    InitDomainTurn();
    FAIL() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("unable to load iDTurnBk"), std::string::npos);
  }
}

TEST_F(DomainScreen, PickingOutsideTheIndexPictureSelectsNothing) {
  EXPECT_EQ(ProvinceAt(-4, 10), 0);
  EXPECT_EQ(ProvinceAt(MAP_W * 4, 10), 0);
  EXPECT_EQ(ProvinceAt(10, MAP_H * 4), 0);
}

// A network game shows the small map picture, but a map point names the
// same province with either picture: every province's index pixels, read
// back through a point inside their 4 x 4 cell, with both pictures up.
TEST_F(DomainScreen, APointPicksTheSameProvinceOnTheSmallMap) {
  const dv::Bitmap& pm = domain_pictures().provmap;
  ASSERT_TRUE(pm);
  std::vector<std::pair<int, int>> first(LAST_PROVINCE + 1, {-1, -1});
  for (int j = 0; j < pm.height(); ++j)
    for (int i = 0; i < pm.width(); ++i) {
      const int p = pm.pixels()[static_cast<size_t>(j) * pm.width() + i];
      if (p >= 1 && p <= LAST_PROVINCE && first[p].first < 0) first[p] = {i, j};
    }
  const int32_t was = fSmallMap;
  int checked = 0;
  for (int small : {0, 1}) {
    fSmallMap = small;
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (first[p].first < 0) continue;
      EXPECT_EQ(ProvinceAt(4 * first[p].first + 2, 4 * first[p].second + 3), p) << "small map " << small;
      ++checked;
    }
  }
  fSmallMap = was;
  EXPECT_GT(checked, 2 * 100);
}

// The realm map picture, on entry and on a reload: the small one in a
// network game or under the small-map switch, the large one otherwise, and
// the small one when the large is missing. A reload keeps the picture
// switches it turns off while it loads.
TEST_F(DomainScreen, TheRealmMapIsSmallInANetworkGameOrWithoutTheLargePicture) {
  EXPECT_EQ(fSmallMap, 0);
  EXPECT_EQ(domain_pictures().map.width(), LGMAP_W);
  struct Case {
    const char* what;
    bool network;
    int small_switch;
    bool large_removed;
    int small;
  } const cases[] = {
      {"single-player game", false, 0, false, 0},
      {"network game", true, 0, false, 1},
      {"small-map switch", false, 1, false, 1},
      {"large picture missing", false, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.network = c.network;
    fSmallMainMap = c.small_switch;
    if (c.large_removed) {
      ASSERT_EQ(testkit::run("rm '" + path("MAP/LGMAP.PCX") + "'"), 0);
    }
    fHalfSizeBitmaps = 1;
    fLowResTextures = 1;
    ReloadRealmMap();
    EXPECT_EQ(fSmallMap, c.small);
    EXPECT_EQ(domain_pictures().map.width(), c.small ? SMMAP_W : LGMAP_W);
    EXPECT_EQ(fHalfSizeBitmaps, 1);
    EXPECT_EQ(fLowResTextures, 1);
    fHalfSizeBitmaps = fLowResTextures = 0;
    InitDomainTurn();  // down
    InitDomainTurn();  // and up again with the picture loaded anew
    EXPECT_EQ(fSmallMap, c.small);
    EXPECT_EQ(domain_pictures().map.width(), c.small ? SMMAP_W : LGMAP_W);
  }
  rec.network = false;
  fSmallMainMap = 0;
}

TEST_F(DomainScreen, ClickingCyclesThroughAPileAndTheSelectedUnitAgainDeselects) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  iDomainPhase = DOMAIN_PHASE_MAP;
  iUnitHitCursor = 0;
  DomainMapClick(cx, cy, 1);
  const int first = iSelectedUnit;
  ASSERT_GT(first, 0);
  EXPECT_EQ(iUnitHitCursor, first);
  // A second click goes on from the last unit hit; clicking the selected unit
  // (alone under the pointer) or wrapping drops the selection.
  DomainMapClick(cx, cy, 1);
  EXPECT_TRUE(iSelectedUnit == -1 || iSelectedUnit != first);
}

// The regions of a handler now on the screen, by their first data word.
std::vector<intptr_t> regions_of(RegionHandler h) {
  std::vector<intptr_t> out;
  for (const Region& r : Regions)
    if (r.state != REGION_FREE && r.handler == h) out.push_back(r.data1);
  return out;
}

TEST_F(DomainScreen, TheSelectedStacksBoxOffersUpArrowsOnlyOnAHomeStackHeadAndTheyReorderIt) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  iDomainPhase = DOMAIN_PHASE_MAP;
  const int p = static_cast<int>(units[u].province());
  // Two more units of the realm in the head's stack.
  for (int i = 0; i < 2; ++i) {
    const int v = CreateUnit(p, 1, 0, HomeRealm, 0);
    ASSERT_GT(v, 0);
    JoinUnits(u, v, 0);
  }
  const int head = StackHead(u);
  std::vector<int> order;
  ForEachStackUnit(head, [&](int m) { order.push_back(m); });
  ASSERT_GE(order.size(), 3u);
  struct Case {
    const char* what;
    int selected;
    int arrows;  // up arrows in the box
  };
  const Case cases[] = {
      {"the head selected", head, static_cast<int>(order.size()) - 1},
      {"a follower selected", order[1], 0},
  };
  for (const Case& c : cases) {
    // Selected from the box, as the player does.
    SelectStackMember(c.selected, 0);
    ASSERT_EQ(iSelectedUnit, c.selected) << c.what;
    DomainMapRepaint();
    EXPECT_EQ(static_cast<int>(regions_of(MoveUnitUpButton).size()), c.arrows) << c.what;
    // Every member has its row to select it.
    EXPECT_EQ(regions_of(SelectStackMember).size(), order.size()) << c.what;
  }
  // The last member's arrow moves it one place up.
  iSelectedUnit = static_cast<int16_t>(head);
  DomainMapRepaint();
  const int last = order.back();
  MoveUnitUpButton(last, head);
  std::vector<int> after;
  ForEachStackUnit(StackHead(head), [&](int m) { after.push_back(m); });
  ASSERT_EQ(after.size(), order.size());
  EXPECT_EQ(after[after.size() - 2], last);
  EXPECT_EQ(after.back(), order[order.size() - 2]);
  // A foreign stack's box has no arrows; its arrows cannot be pressed.
  const int realm_before = static_cast<int>(units[head].Realm());
  units[head].set_Realm(static_cast<uint32_t>(HomeRealm == 2 ? 3 : 2));
  DomainMapRepaint();
  EXPECT_TRUE(regions_of(MoveUnitUpButton).empty());
  std::vector<int> foreign;
  ForEachStackUnit(StackHead(head), [&](int m) { foreign.push_back(m); });
  MoveUnitUpButton(foreign.back(), StackHead(head));
  std::vector<int> unchanged;
  ForEachStackUnit(StackHead(head), [&](int m) { unchanged.push_back(m); });
  EXPECT_EQ(unchanged, foreign);
  units[head].set_Realm(static_cast<uint32_t>(realm_before));
}

// Pixels of a colour in a province glyph's place on the map (the letter is
// centred on the province's point at screen px, py).
static int GlyphPixels(int px, int py, int colour) {
  int n = 0;
  for (int y = std::max(0, py - 2); y < std::min(480, py + 20); ++y)
    for (int x = std::max(iPanelWidth, px - 12); x < std::min(640, px + 12); ++x)
      n += BackBuffer[y * SCREEN_W + x] == colour;
  return n;
}

TEST_F(DomainScreen, AProvinceUnderAMagicalEventCarriesItsLetterInItsColour) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  iDomainPhase = DOMAIN_PHASE_MAP;
  iSelectedUnit = -1;
  const int p = static_cast<int>(units[u].province());
  const int px = MapToScreenX(province[p].x), py = MapToScreenY(province[p].y);
  auto count = [&](int colour) { return GlyphPixels(px, py, colour); };
  struct Case {
    const char* what;
    void (*set)(ProvinceRecord&);
    int kind;  // EventColour index
  };
  const Case cases[] = {
      {"blighted", [](ProvinceRecord& r) { r.set_blighted(2); }, 1},
      {"blessed", [](ProvinceRecord& r) { r.set_blessed(2); }, 2},
      {"warded", [](ProvinceRecord& r) { r.set_ward(2); }, 3},
      {"enchanted", [](ProvinceRecord& r) { r.set_spell2(2); }, 0},
  };
  const ProvinceRecord saved = province[p];
  for (const Case& c : cases) {
    province[p] = saved;
    DomainMapRepaint();
    const int before = count(EventColour[c.kind]);
    c.set(province[p]);
    EXPECT_EQ(ProvinceEventKind(p), c.kind) << c.what;
    DomainMapRepaint();
    EXPECT_GT(count(EventColour[c.kind]), before) << c.what;
  }
  province[p] = saved;
}

// The realm names stand at their banner points as they are, so the world's
// banner points must keep every two names apart, in the font and letter
// spacing the map gives them at each zoom: a name under or over another
// leaves two rows between their inks (shade included), and a name beside
// another leaves twice the widest gap inside either name, so that two names
// never read as one. Each name stays within the map, whole on the whole map.
TEST_F(DomainScreen, EveryTwoRealmNamesStandApartAtTheirBannerPoints) {
  struct Box {
    int realm, x0, y0, x1, y1, inner_gap;
  };
  constexpr uint8_t kGround = 100;
  std::vector<RealmRecord> saved(realm, realm + REALM_COUNT);
  iDomainPhase = DOMAIN_PHASE_MAP;
  iPanelWidth = 0;
  SetFont(2);  // the game has a font from its start on
  for (const int zoom : {ZOOM_MIN, ZOOM_ONE, 512, ZOOM_MAX_MAP, 1045, ZOOM_MAX_ADMIN}) {
    iMapZoom = iMapZoomMax = zoom;
    std::vector<Box> boxes;
    for (int r = 0; r < REALM_COUNT; ++r) {
      if (!saved[r].in_play() || saved[r].banner_x == 0 || r == WILD_REALM) continue;
      // The one name alone, its banner point in the middle of the screen.
      for (int q = 0; q < REALM_COUNT; ++q) realm[q].set_in_play(q == r ? 1 : 0);
      iMapOriginX = saved[r].banner_x - 320 * zoom / ZOOM_ONE;
      iMapOriginY = saved[r].banner_y - 240 * zoom / ZOOM_ONE;
      std::memset(BackBuffer, kGround, sizeof BackBuffer);
      DrawRealmNames(iMapOriginX, iMapOriginY);
      Box b{r, SCREEN_W, 480, 0, 0, 0};
      std::vector<bool> column(SCREEN_W, false);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
          if (BackBuffer[y * SCREEN_W + x] != kGround) {
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x + 1);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y + 1);
            column[x] = true;
          }
      ASSERT_LT(b.x0, b.x1) << "realm " << r << " zoom " << zoom;
      ASSERT_TRUE(b.x0 > 0 && b.x1 < SCREEN_W && b.y0 > 0 && b.y1 < 480) << "realm " << r << " zoom " << zoom;
      for (int x = b.x0, run = 0; x < b.x1; ++x) {
        run = column[x] ? 0 : run + 1;
        b.inner_gap = std::max(b.inner_gap, run);
      }
      // Into one frame of reference: the screen of a view from the map's
      // corner at this zoom.
      const int dx = saved[r].banner_x * ZOOM_ONE / zoom - MapToScreenX(saved[r].banner_x);
      const int dy = saved[r].banner_y * ZOOM_ONE / zoom - MapToScreenY(saved[r].banner_y);
      b.x0 += dx, b.x1 += dx, b.y0 += dy, b.y1 += dy;
      // Within the map, so that the whole map shows the whole name.
      EXPECT_TRUE(b.x0 >= 0 && b.x1 <= MAP_W * ZOOM_ONE / zoom && b.y0 >= 0 && b.y1 <= MAP_H * ZOOM_ONE / zoom)
          << RealmNameText(r) << " at zoom " << zoom << " leaves the map";
      boxes.push_back(b);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const Box &a = boxes[i], &b = boxes[j];
        const int gap_x = std::max(b.x0 - a.x1, a.x0 - b.x1), gap_y = std::max(b.y0 - a.y1, a.y0 - b.y1);
        const bool apart = gap_y >= 2 || gap_x >= 2 * std::max(a.inner_gap, b.inner_gap);
        EXPECT_TRUE(apart) << RealmNameText(a.realm) << " and " << RealmNameText(b.realm) << " at zoom " << zoom << ": "
                           << gap_x << " apart across, " << gap_y << " down";
      }
  }
  std::copy(saved.begin(), saved.end(), realm);
}

// At the close zooms the map marks two realms at war with crossed swords
// (the 'G' of font 20) halfway between their banner points, and then prints
// the province names over them; the world's banner points and province
// points must keep every sign off every name. The sign marks a war
// between bordering realms (a declaration on a neighbour sets the border
// bit with the war), so every two map realms that border each other are
// checked. The sign and each name are measured alone
// by their inks (shade included) at a fixed point; their places follow the
// zoom, their sizes do not at these zooms, so every zoom at which the sign
// shows is checked, from the nearest to one.
TEST_F(DomainScreen, NoWarSignBetweenTwoRealmsTouchesAProvinceName) {
  struct Ink {
    int x0, y0, x1, y1;  // half-open, from the point drawn at
  };
  constexpr uint8_t kGround = 100;
  constexpr int kAtX = 320, kAtY = 240;
  const ClipBoxRect outer = ClipBox;
  set_clip_box(0, 0, SCREEN_W - 1, 479);
  auto measure = [&](const std::function<void()>& draw) {
    std::memset(BackBuffer, kGround, sizeof BackBuffer);
    draw();
    Ink k{SCREEN_W, 480, -SCREEN_W, -480};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < SCREEN_W; ++x)
        if (BackBuffer[y * SCREEN_W + x] != kGround) {
          k.x0 = std::min(k.x0, x - kAtX), k.x1 = std::max(k.x1, x + 1 - kAtX);
          k.y0 = std::min(k.y0, y - kAtY), k.y1 = std::max(k.y1, y + 1 - kAtY);
        }
    return k;
  };
  // As the map prints them at the zooms that show the sign: the sign, and a
  // province's name in its terrain's size.
  const Ink sign = measure([] { PrintTextF(kAtX, kAtY, 125, "^F20^c%c", 'G'); });
  ASSERT_LT(sign.x0, sign.x1);
  std::vector<std::pair<int, Ink>> names;
  for (int p = 1; p < PROVINCE_COUNT; ++p) {
    const ProvinceRecord& pr = province[p];
    const char* name = GameNameText(pr.name);
    if (pr.x == 0 || !name || !*name) continue;
    const int t = static_cast<int>(pr.terrain());
    const int size = (t == 2 || t == 6) ? 1 : 0;
    const std::string label = name;
    const Ink k = measure([&] { PrintTextF(kAtX, kAtY, 128, "^s00^F%02d^T%d^c%s", 17, size, label.c_str()); });
    ASSERT_LT(k.x0, k.x1) << label;
    names.push_back({p, k});
  }
  ClipBox = outer;
  std::vector<std::pair<int, int>> pairs;
  for (int a = 1; a < MATRIX_COLUMNS; ++a)
    for (int b = a + 1; b < MATRIX_COLUMNS; ++b)
      if (RealmsBorder(a, b) || RealmsBorder(b, a)) pairs.push_back({a, b});
  ASSERT_GT(pairs.size(), 20u);
  std::vector<std::string> touching;
  for (const auto& [a, b] : pairs) {
    const int mx = (realm[a].banner_x + realm[b].banner_x) / 2, my = (realm[a].banner_y + realm[b].banner_y) / 2;
    for (const auto& [p, k] : names) {
      int first = 0, last = 0;
      for (int zoom = ZOOM_MIN; zoom <= ZOOM_ONE; ++zoom) {
        const int sx = mx * ZOOM_ONE / zoom, sy = my * ZOOM_ONE / zoom;
        const int nx = province[p].x * ZOOM_ONE / zoom, ny = (province[p].y - 10) * ZOOM_ONE / zoom;
        const bool across = sx + sign.x0 < nx + k.x1 && nx + k.x0 < sx + sign.x1;
        const bool down = sy + sign.y0 < ny + k.y1 && ny + k.y0 < sy + sign.y1;
        if (across && down) {
          if (!first) first = zoom;
          last = zoom;
        }
      }
      if (first)
        touching.push_back(std::string(RealmNameText(a)) + " and " + RealmNameText(b) + ": the sign on " +
                           GameNameText(province[p].name) + " at zooms " + std::to_string(first) + ".." +
                           std::to_string(last));
    }
  }
  EXPECT_TRUE(touching.empty()) << touching.size() << " signs on names:\n" << testkit::joined(touching);
}

// Every province without loyalty carries the 'F' glyph in colour 125,
// whether a realm holds it or nobody does.
TEST_F(DomainScreen, EveryProvinceWithoutLoyaltyCarriesTheFGlyph) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  iDomainPhase = DOMAIN_PHASE_MAP;
  iSelectedUnit = -1;
  const int p = static_cast<int>(units[u].province());
  const int px = MapToScreenX(province[p].x), py = MapToScreenY(province[p].y);
  auto glyph_pixels = [&] { return GlyphPixels(px, py, 125); };
  const ProvinceRecord saved = province[p];
  province[p].set_loyalty(2);
  DomainMapRepaint();
  const int without = glyph_pixels();
  struct Case {
    const char* what;
    int owner, loyalty;
    bool glyph;
  };
  const Case cases[] = {
      {"held, loyal", HomeRealm, 1, false},
      {"held, no loyalty", HomeRealm, 0, true},
      {"nobody's, no loyalty", 0, 0, true},
      {"nobody's, loyal", 0, 3, false},
  };
  for (const Case& c : cases) {
    province[p].set_owner(static_cast<uint32_t>(c.owner));
    province[p].set_loyalty(static_cast<uint32_t>(c.loyalty));
    DomainMapRepaint();
    EXPECT_EQ(glyph_pixels() > without, c.glyph) << c.what;
  }
  province[p] = saved;
}

TEST_F(DomainScreen, ZoomingOutSoundsOnlyWhenTheMapIsNotWholeAlready) {
  iDomainPhase = DOMAIN_PHASE_MAP;
  iMapZoom = ZOOM_ONE;
  iPendingSound = 0;
  RestoreMapZoom(0, 0);
  EXPECT_EQ(iMapZoomTarget, iMapZoomMax);
  EXPECT_EQ(iPendingSound, 8040);
  iMapZoom = iMapZoomMax;
  iMapZoomTarget = 0;
  iPendingSound = 0;
  RestoreMapZoom(0, 0);
  EXPECT_EQ(iPendingSound, 0);
  EXPECT_EQ(iMapZoomTarget, 0);
}

TEST_F(DomainScreen, MoveOrdersRefusedWithTheirSounds) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  iDomainPhase = DOMAIN_PHASE_MAP;
  const int from = static_cast<int>(units[u].province());
  // Sea: no province.
  iSelectedUnit = static_cast<int16_t>(u);
  iPendingSound = 0;
  int sea_x = -1, sea_y = -1;
  for (int y = 0; y < 430 && sea_x < 0; y += 7)
    for (int x = iPanelWidth + 2; x < 400; x += 7) {
      const int mx = iMapOriginX + (x - iPanelWidth) * iMapZoom / 256, my = iMapOriginY + y * iMapZoom / 256;
      if (ProvinceAt(mx, my) == 0) {
        sea_x = x;
        sea_y = y;
        break;
      }
    }
  if (sea_x >= 0) {
    DomainMapClick(sea_x, sea_y, 1);
    EXPECT_EQ(iPendingSound, 32351);
  }
  // An enemy head in the province holds the unit back.
  int enemy = 0;
  for (int v = 1; v < MAX_UNITS && !enemy; ++v)
    if (units[v].Realm() != 0 && static_cast<int>(units[v].Realm()) != HomeRealm && !units[v].not_head() &&
        units[v].province() != 0)
      enemy = v;
  ASSERT_NE(enemy, 0);
  const int er = static_cast<int>(units[enemy].Realm());
  units[enemy].set_province(static_cast<uint32_t>(from));
  RealmStatus[HomeRealm][er] = 1;
  int to = 0;
  for (const ProvinceLink& l : province[from].links)
    if (l.province && LinkCrossingCost[l.kind] <= 9) to = l.province;
  ASSERT_NE(to, 0);
  EXPECT_EQ(CheckUnitMove(u, from, to), 2);
  // A unit already moving.
  units[u].set_move_count(3);
  EXPECT_EQ(CheckUnitMove(u, from, to), 1);
  units[u].set_move_count(0);
  RealmStatus[HomeRealm][er] = 3;
  EXPECT_EQ(CheckUnitMove(u, from, to), 0);
  // Without the realm subsystem's mover the order is refused.
  TargetUnit = u;
  TargetProvince = to;
  EXPECT_LE(realm_actions().npc_move(from), 0);
  EXPECT_EQ(static_cast<int>(units[u].DestProvince()), 0);
}

TEST_F(DomainScreen, AMovingUnitShowsSixteenPositionsAndLands) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  const int from = static_cast<int>(units[u].province());
  int to = 0;
  for (const ProvinceLink& l : province[from].links)
    if (l.province) to = l.province;
  ASSERT_NE(to, 0);
  units[u].set_DestProvince(static_cast<uint32_t>(to));
  units[u].set_move_count(1);
  // Painting alone moves nobody: the frame marches the stacks on.
  for (int i = 0; i < 3; ++i) DomainMapRepaint();
  EXPECT_EQ(units[u].move_count(), 1u);
  EXPECT_EQ(static_cast<int>(units[u].province()), from);
  int repaints = 0;
  // Where the icon stands at each count: every step nearer the destination.
  std::vector<std::pair<int, int>> icon_at;
  auto note_icon = [&] {
    int x, y, w, h;
    ASSERT_TRUE(UnitIconRect(u, x, y, w, h));
    icon_at.emplace_back(x, y);
  };
  note_icon();
  while (units[u].DestProvince() != 0 && repaints < 40) {
    MarchMapUnits();
    DomainMapRepaint();
    note_icon();
    ++repaints;
  }
  EXPECT_EQ(repaints, 15);  // counts 1..15 interpolate, then it lands
  EXPECT_EQ(static_cast<int>(units[u].province()), to);
  EXPECT_EQ(units[u].move_count(), 0u);
  auto left = [&](size_t i) {
    const int dx = icon_at[i].first - icon_at.back().first, dy = icon_at[i].second - icon_at.back().second;
    return dx * dx + dy * dy;
  };
  ASSERT_GT(left(0), 0);
  for (size_t i = 1; i < icon_at.size(); ++i) EXPECT_LE(left(i), left(i - 1)) << "step " << i;
  EXPECT_LT(left(icon_at.size() - 2), left(0) / 64) << "count 15 stands 15/16 of the way";
}

TEST_F(DomainScreen, RefusedMoveOrdersSoundThroughTheSoundInterface) {
  int cx = 0, cy = 0;
  const int u = HomeStackInView(cx, cy);
  ASSERT_NE(u, 0);
  iDomainPhase = DOMAIN_PHASE_MAP;
  const int from = static_cast<int>(units[u].province());
  int k_to = -1;
  for (int k = 0; k < PROVINCE_LINKS; ++k)
    if (province[from].links[k].province && LinkCrossingCost[province[from].links[k].kind] <= 9) k_to = k;
  ASSERT_GE(k_to, 0);
  const int to = province[from].links[k_to].province;
  const int tx = MapToScreenX(province[to].x), ty = MapToScreenY(province[to].y);
  ASSERT_TRUE(tx > iPanelWidth && tx < 640 && ty > 0 && ty < 432) << tx << "," << ty;
  int enemy = 0;
  for (int v = 1; v < MAX_UNITS && !enemy; ++v)
    if (units[v].Realm() != 0 && static_cast<int>(units[v].Realm()) != HomeRealm && !units[v].not_head() &&
        units[v].province() != 0 && static_cast<int>(units[v].province()) != to)
      enemy = v;
  ASSERT_NE(enemy, 0);
  const int er = static_cast<int>(units[enemy].Realm());
  const UnitRecord saved_enemy = units[enemy];
  const ProvinceLink saved_link = province[from].links[k_to];
  struct Case {
    const char* what;
    int sound;
  };
  const Case cases[] = {{"may not enter", 32364}, {"closed border", 32354}, {"enemy in the province", 32360}};
  for (const Case& c : cases) {
    rec.may_enter = std::string(c.what) != "may not enter";
    province[from].links[k_to] = saved_link;
    if (std::string(c.what) == "closed border") province[from].links[k_to].kind = 4;
    units[enemy] = saved_enemy;
    RealmStatus[HomeRealm][er] = 3;
    if (std::string(c.what) == "enemy in the province") {
      units[enemy].set_province(static_cast<uint32_t>(from));
      RealmStatus[HomeRealm][er] = 1;
    }
    iSelectedUnit = static_cast<int16_t>(u);
    rec.sounds.clear();
    fMouseClick = 1;
    iMouseButton = 1;
    iMouseX = tx;
    iMouseY = ty;
    DomainScreenFrame();
    EXPECT_EQ(rec.sounds, (std::vector<int>{c.sound})) << c.what;
    EXPECT_EQ(units[u].DestProvince(), 0u) << c.what;
  }
  // A foreign unit selected: its own cue.
  units[enemy] = saved_enemy;
  iSelectedUnit = static_cast<int16_t>(enemy);
  rec.sounds.clear();
  fMouseClick = 1;
  DomainScreenFrame();
  EXPECT_EQ(rec.sounds, (std::vector<int>{32363}));
  // A home unit selected while another realm acts in a network game: no
  // order, no cue of a foreign unit; the view glides to the point.
  rec.network = true;
  ActingRealm = static_cast<int8_t>(er);
  rec.may_enter = true;
  province[from].links[k_to] = saved_link;
  iSelectedUnit = static_cast<int16_t>(u);
  rec.sounds.clear();
  iScrollTargetX = iScrollTargetY = 0;
  fMouseClick = 1;
  DomainScreenFrame();
  EXPECT_EQ(rec.sounds, (std::vector<int>{50250}));
  EXPECT_NE(iScrollTargetX, 0);
  EXPECT_EQ(units[u].DestProvince(), 0u);
  rec.network = false;
}

TEST_F(DomainScreen, AMovementMessageDoesNotReplaceTheOneOnShowFor32Ticks) {
  DomainStatusLine(2, 9, 5, 0);
  EXPECT_EQ(StatusLine.kind, 2);
  DomainStatusLine(4, 18, 0, 0);  // within the hold: the action stays on show
  EXPECT_EQ(StatusLine.kind, 2);
  EXPECT_EQ(StatusLine.b, 5);
  DomainStatusLine(2, 9, 6, 0);  // other kinds replace it at once
  EXPECT_EQ(StatusLine.b, 6);
  host::headless()->advance_ms(55 * 33);
  DomainStatusLine(4, 18, 0, 0);
  EXPECT_EQ(StatusLine.kind, 4);
  // Kinds 3 and 5 without their argument draw nothing.
  DomainStatusLine(3, 0, 5, 0);
  EXPECT_EQ(StatusLine.kind, 4);
}

// The realm borders stand where the index picture's provinces meet, put
// in the map picture 6 columns left of the index cell (the small map's 2
// columns right of that and 2 rows up), less the window's corner.
TEST_F(DomainScreen, RealmBordersStandWhereTheIndexPictureSaysOnBothMaps) {
  DomainPictures& pics = domain_pictures();
  const int32_t small_was = fSmallMap;
  // Provinces 1 and 2 of two realms meet between index columns 4 and 5.
  dv::Bitmap index(12, 6);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 12; ++i) index.pixels()[j * 12 + i] = i < 5 ? 1 : 2;
  pics.provmap = std::move(index);
  province[1].set_owner(3);
  province[2].set_owner(4);
  HomeRealm = 1;
  struct Case {
    bool small;
    int left, row;
    std::vector<int> columns;  // colour 1 on that row of the map picture
  };
  const Case cases[] = {
      {false, 0, 8, {13, 14, 15}},  // 4 x 5 - 6, three wide
      {false, 8, 8, {5, 6, 7}},     // the window starts 8 columns in
      {true, 0, 2, {6, 7}},         // 2 x 5 - 6 + 2, index row 2 at 2 x 2 - 2
      {true, 0, 3, {6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.small ? "small" : "large") << " map, left " << c.left << ", row " << c.row);
    fSmallMap = c.small ? 1 : 0;
    pics.map = dv::Bitmap(64, 32);
    PaintProvinceMap(0, 0, c.left, 0, 64 - c.left, 32);
    const uint8_t* row = pics.map.rows(0, 32) + c.row * 64;
    std::vector<int> columns;
    for (int x = 0; x < 64; ++x)
      if (row[x] == 1) columns.push_back(x);
    EXPECT_EQ(columns, c.columns);
  }
  fSmallMap = small_was;
}

// On the large map the index cells stand 4 pixels apart; a border runs
// unbroken along a vertical edge, a horizontal one and a diagonal one.
TEST_F(DomainScreen, LargeMapBordersRunUnbroken) {
  DomainPictures& pics = domain_pictures();
  const int32_t small_was = fSmallMap;
  fSmallMap = 0;
  province[1].set_owner(3);
  province[2].set_owner(4);
  HomeRealm = 1;
  struct Case {
    const char* edge;
    bool (*second)(int i, int j);  // the index cell is province 2's
    int x0, y0, dx, dy, steps;     // map pixels along the border
  };
  const Case cases[] = {
      // Between index columns 4 and 5: map column 4 x 5 - 6, rows 4 .. 36.
      {"vertical", [](int i, int) { return i >= 5; }, 14, 4, 0, 1, 33},
      // Between index rows 3 and 4: map row 4 x 4, columns 2 .. 37.
      {"horizontal", [](int, int j) { return j >= 4; }, 2, 16, 1, 0, 36},
      // Cells (j, j), the last of their row's province 1 (under province
      // 2): map pixels (4 j - 6, 4 j).
      {"diagonal", [](int i, int j) { return i > j; }, 2, 8, 1, 1, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    dv::Bitmap index(12, 10);
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 12; ++i) index.pixels()[j * 12 + i] = c.second(i, j) ? 2 : 1;
    pics.provmap = std::move(index);
    pics.map = dv::Bitmap(64, 48);
    PaintProvinceMap(0, 0, 0, 0, 64, 48);
    const uint8_t* map = pics.map.rows(0, 48);
    std::vector<std::pair<int, int>> gaps;
    for (int t = 0; t < c.steps; ++t) {
      const int x = c.x0 + c.dx * t, y = c.y0 + c.dy * t;
      // The border's pixel there, or one beside it across the edge.
      bool on = false;
      for (int d = -1; d < 2; ++d) {
        const int px = x + (c.dy ? d : 0), py = y + (c.dx && !c.dy ? d : 0);
        on = on || (px >= 0 && py >= 0 && px < 64 && py < 48 && map[py * 64 + px] == 1);
      }
      if (!on) gaps.emplace_back(x, y);
    }
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " gaps, the first at " << gaps[0].first << ", " << gaps[0].second;
  }
  fSmallMap = small_was;
}

// A road wobbles as far as the distance left allows, and so ends on its
// neighbour's point.
TEST_F(DomainScreen, ARoadsWobbleIsBoundOnlyByTheDistanceLeft) {
  MapPicture& map = domain_pictures().map;
  const int32_t small_was = fSmallMap;
  fSmallMap = 0;
  ASSERT_TRUE(map);
  const ProvinceRecord saved1 = province[1], saved2 = province[2];
  for (ProvinceLink& l : province[1].links) l = {};
  province[1].links[0] = {2, 9};
  province[2].x = static_cast<int16_t>(province[1].x + 300);
  province[2].y = province[1].y;
  const int w = map.width(), h = map.height(), y = province[1].y;
  ASSERT_LT(province[2].x, w);
  map = dv::Bitmap(w, h);
  DrawProvinceLink(1, 0);
  const uint8_t* px = map.rows(0, h);
  int widest = 0;
  for (int x = province[1].x; x <= province[2].x; ++x)
    for (int r = 0; r < h; ++r)
      if (px[r * w + x] == 136) widest = std::max(widest, std::abs(r - y));
  const bool ends_on_point = px[y * w + province[2].x] == 136;
  EXPECT_GT(widest, 6);
  EXPECT_TRUE(ends_on_point);
  province[1] = saved1;
  province[2] = saved2;
  fSmallMap = small_was;
}

// The sync wait's line: the realm named, or without one the realm the
// point waits for when a player holds it; a machine waiting for its master
// (d 2) and a realm nobody plays read as the wait for the others.
TEST_F(DomainScreen, TheSyncWaitNamesTheAwaitedPlayersRealm) {
  struct Waits : testkit::NetSessionBase {
    int waited = 0;
    int WaitedForRealm() override { return waited; }
  } net;
  set_net_session(&net);
  for (int r = 1; r < MATRIX_COLUMNS; ++r) realm[r].set_player_held(r == 4 || r == 6 ? 1 : 0);
  const std::string others = GetString(38);
  ASSERT_FALSE(others.empty());
  auto named = [](int r) { return dv::SafeFormat(GetString(3903), {DomainRealmName(r)}); };
  struct Case {
    const char* what;
    int b, d, waited;
    std::string want;
  };
  const Case cases[] = {
      {"the one missing, named", 6, 1, 0, named(6)}, {"several missing, the last a player's", 0, 0, 4, named(4)},
      {"one missing, not named", 0, 1, 6, named(6)}, {"the realm nobody plays", 0, 0, 5, others},
      {"no realm waited for", 0, 1, 0, others},      {"waiting for the master", 0, 2, 4, others},
  };
  for (const Case& c : cases) {
    net.waited = c.waited;
    EXPECT_EQ(StatusLineText(1, c.b, c.d), c.want) << c.what;
  }
  set_net_session(nullptr);
}

// Two home stacks met: the prompt is up and the meeting's sound has played
// before the frame waits for the answer; the answer's own sound follows in
// the next frame, the meeting's not lost under it.
TEST_F(DomainScreen, TheMeetingsSoundPlaysBeforeTheJoinPromptWaits) {
  std::vector<int> heads;
  for (int u = 1; u < MAX_UNITS && heads.size() < 2; ++u)
    if (static_cast<int>(units[u].Realm()) == HomeRealm && !units[u].not_head() && units[u].province() != 0)
      heads.push_back(u);
  ASSERT_EQ(heads.size(), 2u);
  constexpr int kMeeting = 1510;
  std::vector<int> heard_at_the_wait;
  int waits = 0;
  rec.idle = [&] {
    if (waits++ == 0) heard_at_the_wait = rec.sounds;
    // Yes, as the prompt's button answers.
    JoinStacksByPlayer(heads[0], heads[1]);
    JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
    fJoinPromptOpen = 0;
  };
  rec.sounds.clear();
  JoinPromptUnits[0] = static_cast<int16_t>(heads[0]);
  JoinPromptUnits[1] = static_cast<int16_t>(heads[1]);
  iPendingSound = kMeeting;
  DomainScreenFrame();
  rec.idle = nullptr;
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(heard_at_the_wait, (std::vector<int>{kMeeting}));
  EXPECT_EQ(fJoinPromptOpen, 0);
  const int answer = iPendingSound;
  DomainScreenFrame();
  std::vector<int> want = {kMeeting};
  if (answer) want.push_back(answer);
  EXPECT_EQ(rec.sounds, want);
}

// The join prompt keeps below an open chat box, small or large, however
// high the stacks met.
TEST_F(DomainScreen, TheJoinPromptStandsBelowAnOpenChatBox) {
  std::vector<int> heads;
  for (int u = 1; u < MAX_UNITS && heads.size() < 2; ++u)
    if (static_cast<int>(units[u].Realm()) == HomeRealm && !units[u].not_head() && units[u].province() != 0)
      heads.push_back(u);
  ASSERT_EQ(heads.size(), 2u);
  struct Chat : testkit::FrontEndBase {
    int height = 0;
    int ChatBoxShown() override { return height > 0; }
    int ChatBoxHeight() override { return height; }
  } chat;
  FrontEndScreens* was = set_front_end(&chat);
  for (int height : {0, 64, 128}) {
    SCOPED_TRACE(testing::Message() << "chat box " << height);
    chat.height = height;
    int prompt_top = -1;
    rec.idle = [&] {
      // The Yes button's region stands 12 pixels under the prompt's top.
      for (int i = 0; i <= iRegionTop && i < MAX_REGIONS; ++i)
        if (Regions[i].state != REGION_FREE && Regions[i].key == 'Y') prompt_top = Regions[i].y - 12;
      JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
      fJoinPromptOpen = 0;
    };
    JoinPromptUnits[0] = static_cast<int16_t>(heads[0]);
    JoinPromptUnits[1] = static_cast<int16_t>(heads[1]);
    DomainScreenFrame();
    // The frame puts the point afresh from the unit: it is set high on the
    // screen for the next one.
    JoinPromptPoint[1] = 0;
    JoinPromptUnits[0] = static_cast<int16_t>(heads[0]);
    JoinPromptUnits[1] = static_cast<int16_t>(heads[1]);
    fDomainRedraw = 0;
    DomainScreenFrame();
    EXPECT_GE(prompt_top, std::max(5, height));
  }
  rec.idle = nullptr;
  set_front_end(was);
}

// Between the walks of a network game (no realm acting) the status line
// takes the count of players the round still waits for: one is named, more
// are "the others".
TEST_F(DomainScreen, BetweenTheWalksTheStatusLineCountsThePlayersAwaited) {
  rec.network = true;
  iDomainPhase = DOMAIN_PHASE_MAP;
  ActingRealm = 0;
  for (int missing : {1, 3}) {
    PlayersAwaited = missing;
    StatusLine = {};
    fStatusRefresh = 1;
    UpdateDomainStatusLine();
    EXPECT_EQ(StatusLine.kind, 1);
    EXPECT_EQ(StatusLine.d, missing);
  }
  rec.network = false;
}

// Painting the map is no rule of the game: the links' wobble draws from the
// painter's own sequence, seeded by the province. The game's next numbers
// are the same whether the map was painted or not, and a link looks the
// same whatever the game drew before.
TEST_F(DomainScreen, PaintingTheLinksLeavesTheGamesRandomNumbersAlone) {
  MapPicture& map = domain_pictures().map;
  ASSERT_TRUE(map);
  // A road from a province to a neighbour right of it.
  int p = 0, k = 0;
  for (int q = 1; q <= LAST_PROVINCE && !p; ++q)
    for (int j = 0; j < PROVINCE_LINKS && !p; ++j) {
      const int n = province[q].links[j].province;
      if (n >= 1 && n <= LAST_PROVINCE && province[q].x > 0 && province[n].x > province[q].x + 40) p = q, k = j;
    }
  ASSERT_GT(p, 0);
  province[p].links[k].kind = 9;
  const size_t size = static_cast<size_t>(map.width()) * map.height();
  const std::vector<uint8_t> before(map.rows(0, map.height()), map.rows(0, map.height()) + size);
  auto next_numbers = [] {
    std::vector<int> v;
    for (int i = 0; i < 8; ++i) v.push_back(game_rand());
    return v;
  };
  auto painted_road = [&](uint32_t game_seed) {
    dv::Bitmap fresh(map.width(), map.height());
    std::memcpy(fresh.pixels(), before.data(), size);
    map = std::move(fresh);
    game_srand(game_seed);
    const std::vector<int> want = next_numbers();
    game_srand(game_seed);
    fDomainRedraw = 0;
    DrawProvinceLink(p, k);
    EXPECT_EQ(fDomainRedraw, 1);
    fDomainRedraw = 0;
    for (int q = 1; q <= LAST_PROVINCE; ++q) DrawProvinceLinks(q);
    EXPECT_EQ(fDomainRedraw, 1);
    EXPECT_EQ(next_numbers(), want) << "game seed " << game_seed;
    const uint8_t* px = map.rows(0, map.height());
    return std::vector<uint8_t>(px, px + size);
  };
  const std::vector<uint8_t> first = painted_road(1234);
  EXPECT_NE(first, before);  // the road is on the map
  EXPECT_EQ(painted_road(98765), first);
}

TEST_F(DomainTurn, RealmsWithoutProvincesFallButTheWildRealmNever) {
  // Realms 23 and 5 and the home realm lose every province to realm 2.
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int o = static_cast<int>(province[p].owner());
    if (o == 23 || o == 5 || o == HomeRealm) province[p].set_owner(2);
  }
  realm[23].set_in_play(1);
  realm[5].set_in_play(1);
  int unit5 = 0;
  for (int u = 1; u < MAX_UNITS && !unit5; ++u)
    if (units[u].Realm() == 5) unit5 = u;
  RemoveFallenRealms(2, 0, 1);
  EXPECT_EQ(realm[23].in_play(), 1u);
  EXPECT_EQ(realm[5].in_play(), 0u);
  EXPECT_EQ(realm[2].in_play(), 1u);
  if (unit5) {
    EXPECT_EQ(units[unit5].Realm(), 0u);
  }
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (places[h].owner() == 5) {
      const int k = static_cast<int>(places[h].kind());
      EXPECT_TRUE(k == 0) << "holding " << h << " of a fallen realm, kind " << k;
    }
  EXPECT_EQ(rec.defeats, 1);
  EXPECT_EQ(rec.defeat_paint, &PaintHomeRealmFallenPanel);
  EXPECT_EQ(fGameOver, 1);
  // Every later call (each map field, the next report) finds the home realm
  // still without provinces: the panel does not open again.
  RemoveFallenRealms(0, 0, 0);
  EXPECT_EQ(rec.defeats, 1);
  std::string why;
  EXPECT_TRUE(ValidateGameState(&why)) << why;
}

// A fallen realm's holdings go as a removed holding goes: another source's
// route to it is cleared, the count of holdings in use falls, and in a
// network game each removal is sent when the call sends; ports, ruins and
// castles pass to the province's owner.
TEST_F(DomainTurn, AFallenRealmsHoldingsAreRemovedWithTheirRoutes) {
  struct Net : testkit::NetSessionBase {
    std::vector<int> sent;
    bool IsMultiPlayerGame() override { return true; }
    void SendRealmAction(int32_t h, const HoldingRecord&) override { sent.push_back(h); }
  } net;
  for (const int send : {1, 0}) {
    SCOPED_TRACE(send ? "sent" : "not sent");
    LoadInitialGame();
    HomeRealm = 1;
    // Realm 5's holdings: one a source another realm's source routes to,
    // one a castle.
    std::vector<int> mine;
    int other = 0;
    for (int h = 1; h < HOLDING_COUNT; ++h) {
      if (places[h].kind() == 0) continue;
      if (places[h].owner() == 5)
        mine.push_back(h);
      else if (places[h].owner() != 0 && !other)
        other = h;
    }
    ASSERT_GE(mine.size(), 2u);
    ASSERT_GT(other, 0);
    const int source = mine[0], castle = mine[1];
    ASSERT_GT(FindHoldingProvince(source), 0);
    places[source].set_kind(SYM_SOURCE);
    places[castle].set_kind(115);
    places[other].set_kind(SYM_SOURCE);
    places[other].set_iRoute2(static_cast<uint32_t>(source));
    const int castle_province = FindHoldingProvince(castle);
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (province[p].owner() == 5) province[p].set_owner(2);
    realm[5].set_in_play(1);
    PlacesInUse = 500;
    set_net_session(&net);
    net.sent.clear();
    RemoveFallenRealms(2, 0, send);
    set_net_session(nullptr);
    EXPECT_EQ(realm[5].in_play(), 0u);
    EXPECT_EQ(places[other].iRoute2(), 0u);
    EXPECT_EQ(places[source].owner(), 0u);
    EXPECT_EQ(FindHoldingProvince(source), 0);
    EXPECT_EQ(places[castle].owner(), province[castle_province].owner());
    EXPECT_EQ(FindHoldingProvince(castle), castle_province);
    const int removed =
        static_cast<int>(mine.size()) - 1 - static_cast<int>(std::count_if(mine.begin() + 2, mine.end(), [](int h) {
          const int k = static_cast<int>(places[h].kind());
          return k == 94 || k == 95 || k == 96 || k == 98 || k >= 115;
        }));
    EXPECT_EQ(PlacesInUse, 500 - removed);
    EXPECT_EQ(static_cast<int>(net.sent.size()), send ? removed : 0);
    if (send) {
      EXPECT_NE(std::find(net.sent.begin(), net.sent.end(), source), net.sent.end());
    }
  }
}

TEST_F(DomainTurn, FallenRealmNoticesSkipRealms15And3AndComeBeforeTheDefeat) {
  static std::vector<int> shown;
  shown.clear();
  struct Notices : testkit::DomainScreenBase {
    void ShowRealmFallenNotice(int r) override { shown.push_back(r); }
    void ShowDefeatPanel(intptr_t (*)(intptr_t, intptr_t)) override { shown.push_back(-1); }
  } notices;
  set_domain_screen(&notices);
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int o = static_cast<int>(province[p].owner());
    if (o == 15 || o == 3 || o == 5 || o == 23 || o == HomeRealm) province[p].set_owner(2);
  }
  for (int r : {3, 5, 15, 23}) realm[r].set_in_play(1);
  fGameOver = 0;
  RemoveFallenRealms(0, 0, 0);
  std::vector<int> want;
  for (int r = 1; r < 35; ++r)
    if (r == 5 || r == HomeRealm) want.push_back(r);
  want.push_back(-1);
  EXPECT_EQ(shown, want);
  EXPECT_EQ(realm[15].in_play(), 0u);
  EXPECT_EQ(realm[3].in_play(), 0u);
  EXPECT_EQ(realm[23].in_play(), 1u);
  set_domain_screen(&rec.map);
}

TEST(DarkenRect, ClampsAtColourZeroAndStaysOnScreen) {
  for (int i = 0; i < 6; ++i) BackBuffer[i] = static_cast<uint8_t>(i);
  DarkenRect(0, 0, 6, 1);
  const uint8_t want[6] = {0, 0, 0, 0, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BackBuffer[i], want[i]) << i;
  DarkenRect(630, 470, 100, 100);  // cut at the screen's edges
  DarkenRect(-50, -50, 60, 60);
}

}  // namespace

// A marching unit faces by the map's bearing in four rounds: 0 down the map
// (+y), 2 right, 4 up, 6 left; its sheet's rows 0..4 and the mirrored 5..7.
TEST(MarchFacing, FollowsTheBearingFromTheFirstProvinceToTheSecond) {
  struct Case {
    int dx, dy, facing;
  };
  const Case cases[] = {{0, 10, 0},    {10, 10, 1}, {10, 0, 2},   {10, -10, 3}, {0, -10, 4},
                        {-10, -10, 5}, {-10, 0, 6}, {-10, 10, 7}, {100, 3, 2},  {3, 100, 0}};
  for (const Case& c : cases) EXPECT_EQ(MarchFacing(500, 700, 500 + c.dx, 700 + c.dy), c.facing) << c.dx << "," << c.dy;
}
