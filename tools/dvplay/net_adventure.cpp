#include "net_adventure.h"

#include <cstdio>
#include <string>

#include "adventure/adventure_flow.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "domain/site_screen.h"
#include "host/host.h"
#include "items/inventory.h"
#include "items/pick_up.h"
#include "platform/app.h"
#include "platform/services/adventures.h"
#include "shell/app.h"
#include "ui/menu.h"
#include "ui/panels.h"

namespace {

enum class Step { WaitAction, Choice, Starting, InScene, Ending, Report, Back, Done };
Step g_step = Step::WaitAction;
long g_frames = 0;  // frames spent in the step

// A press reaches the game before its next frame and its release two frames
// later, as a player's would (a frame may take more than a tick of the game's
// clock, so the release is counted in frames, not ticks).
host::Event g_release{};
int g_release_in = 0;
void schedule(const host::Event& ev) { host::hooks().script.push_back({host::hook_ticks(), ev}); }
void press(host::EventType down, host::EventType up, int a, int b) {
  schedule({down, a, b});
  g_release = {up, a, b};
  g_release_in = 2;
}
void click(int x, int y) { press(host::EventType::LButtonDown, host::EventType::LButtonUp, x, y); }
void key(int vk) { press(host::EventType::KeyDown, host::EventType::KeyUp, vk, 0); }

void next(Step s) {
  g_step = s;
  g_frames = 0;
}

const char* step_name(Step s) {
  switch (s) {
    case Step::Choice: return "the site choice did not open";
    case Step::Starting: return "the site's scene did not start";
    case Step::InScene: return "the party did not come into the site";
    case Step::Ending: return "the report did not open";
    case Step::Report: return "the report did not close";
    case Step::Back: return "the realm map did not come back";
    default: return "";
  }
}

}  // namespace

bool NetAdventureFrame(bool* failed) {
  using namespace adventure;
  if (g_step == Step::Done) return false;
  // The player's clicks and keys reach the game between its frames, as the
  // game's own loop hands them over.
  pump_messages();
  if (g_release_in > 0 && --g_release_in == 0) schedule(g_release);
  if (g_step == Step::WaitAction) {
    if (!fDomainScreen || iDomainPhase != DOMAIN_PHASE_MAP || ActionsDoneFlag || cntModalMenus != 0) return false;
    if (ActingRealm != HomeRealm || ActionTurn != AIRound || ActionTurn >= 4) return false;
    // The action bar offers no Adventure in a network game: the site list
    // opens as a request's decision opens it.
    EnterAdventureSiteList();
    next(Step::Choice);
    return true;
  }
  if (++g_frames > 3000) {
    std::fprintf(stderr, "dvplay: %s\n", step_name(g_step));
    *failed = true;
    next(Step::Done);
    return false;
  }
  const SCENE* scene = current_scene();
  switch (g_step) {
    case Step::Choice:
      if (!IsPanelOpen(MENU_SITE_CHOICE) || g_frames < 3) break;
      if (SiteChoice.siteCount < 1) {
        std::fprintf(stderr, "dvplay: no adventure site is offered\n");
        *failed = true;
        next(Step::Done);
        return false;
      }
      std::printf("net adventure: site %d\n", static_cast<int>(SiteChoice.sites[SiteChoice.selectedSite]));
      std::fflush(stdout);
      click(100, 458);  // Start
      next(Step::Starting);
      break;
    case Step::Starting:
      // A site whose guard meets the party at the door (the Salt Caverns'
      // ghost) turns the scene to combat at once: the party comes in
      // fighting, and the opening words wait over the fight as over a walk.
      if (!scene || (scene->kind != SCENE_EXPLORE && scene->kind != SCENE_COMBAT) ||
          adventures().HomeRegentCharacter() < 0)
        break;
      // The opening words, read.
      if (cntModalMenus != 0) {
        if (g_frames % 20 == 0) key(0x44);  // Done
        break;
      }
      if (g_frames < 40) break;
      if (scene->kind == SCENE_COMBAT) {
        std::printf("net adventure: a fight at once\n");
        std::fflush(stdout);
      }
      next(Step::InScene);
      break;
    case Step::InScene: {
      if (g_frames < 10) break;
      // Treasure found in the site and a potion, each taken as a pick-up
      // takes it (the other machines are told).
      uint8_t* r = adventures().CharacterRecordBytes(adventures().HomeRegentCharacter());
      if (!r) break;
      for (int row : {36, 10, 10, 1, 52}) AddItem(RecordInventory(r), row, 1, 1);
      // Then the quest item, taken through the scene's pick callback as a
      // click on it takes it with the party standing at it.
      int quest = -1;
      for (int k = 0; k < MAX_THINGS && mythings && quest < 0; ++k)
        if (mythings[k].linked() && mythings[k].kind == get_quest_thing_type()) quest = k;
      if (quest < 0) {
        std::fprintf(stderr, "dvplay: the site has no quest item\n");
        *failed = true;
        next(Step::Done);
        return false;
      }
      mythings[quest].distance = 0;
      PickUpThing(1, quest);
      next(Step::Ending);
      break;
    }
    case Step::Ending:
      if (IsMenuOpen(MENU_VICTORY) || IsMenuOpen(MENU_DEFEAT)) {
        std::printf("net adventure: report %s treasure %d\n", IsMenuOpen(MENU_VICTORY) ? "victory" : "defeat",
                    static_cast<int>(lAdventureTreasure));
        std::fflush(stdout);
        next(Step::Report);
      }
      break;
    case Step::Report:
      if (IsMenuOpen(MENU_VICTORY) || IsMenuOpen(MENU_DEFEAT)) {
        if (g_frames % 20 == 5) key(0x44);  // the report's button
        break;
      }
      next(Step::Back);
      break;
    case Step::Back:
      if (scene || !fDomainScreen) break;
      std::printf("net adventure: back on the realm map\n");
      std::fflush(stdout);
      next(Step::Done);
      return false;
    default: break;
  }
  return true;
}
