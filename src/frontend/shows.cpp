#include "frontend/shows.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/flc_player.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "gamestate/records.h"

namespace {

constexpr int KEY_ESC = 27;
// How long the opening's title picture stays without input (3 seconds).
constexpr int kTitleHold = 55;

const char* text_of(int id) {
  const char* s = GetString(id);
  return s ? s : "";
}

bool reached(uint32_t tick) { return static_cast<int32_t>(get_ticks() - tick) >= 0; }

void palette(const char* name) {
  load_palette(name);
  scenes().InitShadeTable(name);
}

void clear_and_present() {
  clear_back_buffer();
  present_frame();
}

// Draws a picture with its top left at (x, y); false when it cannot be read.
bool draw_picture(const char* name, int x, int y) {
  const dv::Bitmap b = dv::load_picture(name, true, false);
  if (!b) return false;
  BlitOpaque(x, y, b, 0, 0, b.width(), b.height());
  return true;
}

void cues(std::initializer_list<FlcCue> list) {
  ClearFlcCues();
  for (const FlcCue& c : list) AddFlcCue(c.frame, c.value);
}

// The end of the battle and adventure intros.
void intro_tail() {
  fade_out(300);
  clear_and_present();
  palette("nova_d");
  ClearFlcCues();
  sound().stop_all();
  fade_in(100);
}

// Ticks of the credit pages and their labels: the page's bottom title and
// its name labels (text ids) at fixed places.
struct CreditPage {
  int title;
  int title_x;
  int first_label;
  int labels;
};
constexpr CreditPage kCreditPages[3] = {{4545, 90, 7700, 13}, {4546, 64, 7713, 10}, {4547, 137, 7723, 15}};
// The credits panel: its thanks paragraph and eleven lines.
constexpr int kPanelThanks = 7740;
constexpr int kPanelFirstLine = 7741;

// Where label k of a page with n labels stands: two columns down the page.
void label_place(int k, int n, int& x, int& y) {
  const int rows = (n + 1) / 2;
  x = k < rows ? 170 : 470;
  y = 110 + (k % rows) * 300 / std::max(1, rows);
}

int g_idle_show = 0;
bool g_shows_off = false;

// The verbose log names each show as it starts, with the tick of the test
// hooks' clock, so that a scripted run can be cut short just before it.
void log_show(const char* what, int n) {
  if (fVerbose) LogLineF("Show: %s %d (tick %u)", what, n, static_cast<unsigned>(host::hook_ticks()));
}

}  // namespace

void SetShowsOff(bool off) { g_shows_off = off; }

int WaitForShowInput(int ticks) {
  const uint32_t until = get_ticks() + static_cast<uint32_t>(std::max(ticks, 0));
  uint32_t shown = get_ticks();
  for (;;) {
    service_timers();
    pump_all_messages();
    if (fQuitting) return -1;
    if (iMouseButton) {
      iMouseButton = 0;
      fMouseClick = 0;
      return 1;
    }
    if (fKeyEvent) {
      const bool esc = get_key_press(KEY_ESC) != 0;
      // A key-up alone (of a key pressed before the wait) is no answer.
      bool pressed = esc;
      for (int vk = 1; vk < 256 && !pressed; ++vk)
        if (KeyTable[vk] & 0x3F) pressed = true;
      clear_keys();
      if (pressed) return esc ? 2 : 3;
    }
    if (ticks >= 0 && reached(until)) return 0;
    // The screen is shown again each tick, so that a window uncovered
    // meanwhile (and the test hooks' frame dumps) see the show.
    if (get_ticks() != shown) {
      shown = get_ticks();
      present_frame();
    }
    host::backend().idle();
  }
}

void PlayIntro() {
  if (g_shows_off) return;
  // Each show takes the whole screen with a loop of its own, which runs no
  // tooltip pass: a help box still up (the button that brought the show)
  // goes first.
  cover_tooltip();
  log_show("opening", 0);
  fade_out(100);
  clear_and_present();
  palette("intropal");
  fade_in(100);
  cues({{1, 8141}, {66, 10038}, {67, 50300}, {100, 8260}});
  FlcFrameTicks = 2;
  PlayFlcMovie("intro\\intrdvpl.flc", 0);
  if (!fQuitting) {
    sound().stop_all();
    sound().play(8265, 0, -1);
    iMouseButton = 0;
    fMouseClick = 0;
    clear_keys();
    service_timers();
    clear_and_present();
    palette("intropal");
    fade_in(1);
    // The title stays a moment (a key or a click moves on), else the start
    // of the realm map would cover it within the same tick.
    if (draw_picture("intro\\introscr.pcx", 0, 0)) {
      present_frame();
      WaitForShowInput(kTitleHold);
    }
  }
  ClearFlcCues();
}

void PlayBattleIntro() {
  if (g_shows_off) return;
  cover_tooltip();
  log_show("battle intro", 0);
  fade_out(100);
  sound().stop_all();
  // The effects stay silent through the palette and resolution change.
  // Without a running engine the level reads 0 and is left alone, so that
  // the options' level survives for a later restart of the sound.
  const int effects = sound().effects_volume();
  if (effects > 0) sound().set_effects_volume(0);
  clear_and_present();
  palette("nova_l");
  set_full_resolution();
  if (effects > 0) sound().set_effects_volume(effects);
  fade_in(100);
  sound().play(50000, 0, -1);
  if (draw_picture("intro\\hbtlscr1.pcx", 0, 0)) present_frame();
  clear_keys();
  const int r = WaitForShowInput(182);
  if (r == -1) return;
  if (r == 2) {
    intro_tail();
    return;
  }
  cues({{6, 8010},   {17, 10085},  {18, 10086}, {19, 10087},  {20, 8010},   {30, 8010},   {79, 10000},
        {81, 10131}, {83, 10011},  {85, 10132}, {86, 10085},  {87, 10086},  {88, 10087},  {90, 10069},
        {98, 8010},  {100, 10133}, {110, 8010}, {115, 10011}, {116, 10200}, {117, 10069}, {119, 10000},
        {120, 10133}, {122, 10085}, {124, 10086}, {125, 10087}, {127, 10200}, {130, 10065}, {135, 10011},
        {137, 10133}, {142, 10069}, {145, 10000}, {147, 10011}});
  FlcFrameTicks = 3;
  PlayFlcMovie("intro\\hbattle.flc", 0);
  if (fQuitting) return;
  intro_tail();
}

void PlayAdventureIntro() {
  if (g_shows_off) return;
  cover_tooltip();
  log_show("adventure intro", 0);
  fade_out(100);
  sound().stop_all();
  clear_and_present();
  palette("nova_l");
  set_full_resolution();
  fade_in(100);
  if (draw_picture("intro\\advscrn1.pcx", 0, 0)) present_frame();
  clear_keys();
  const int r = WaitForShowInput(182);
  if (r == -1) return;
  if (r == 0) {
    cues({{1, -9}, {14, 8030}, {23, 10000}, {24, 10066}, {33, 10001}, {35, 10011}, {42, 10069}, {43, 10133},
          {47, 10065}, {51, 10200}, {54, 9080}, {58, -36}});
    FlcFrameTicks = 3;
    PlayFlcMovie("intro\\advture.flc", 0);
    if (fQuitting) return;
  }
  fade_out(300);
  clear_and_present();
  palette("nova_d");
  sound().stop_all();
  fade_in(100);
}

void PlayCutScene(int n) {
  if (g_shows_off) return;
  cover_tooltip();
  log_show("cut scene", n);
  // After a movie a scene's story is the file of its number; without the
  // movies the scenes read them in the order velkor2, velkor3, velkor1.
  static const char* const kStory[4] = {nullptr, "velkor1.txt", "velkor2.txt", "velkor3.txt"};
  static const char* const kStoryWithoutMovie[4] = {nullptr, "velkor2.txt", "velkor3.txt", "velkor1.txt"};
  const char* story = n >= 1 && n <= 3 ? (fVeryLowResTextures ? kStoryWithoutMovie : kStory)[n] : nullptr;
  // The screen under the show comes back after the story (the realm map
  // with a panel over it is not painted again by itself).
  const MemHandle saved = GrabScreenRect(0, 0, 640, 480);
  if (story && !fVeryLowResTextures) {
    sound().stop_all();
    fade_out(100);
    clear_and_present();
    char pal[16], movie[32];
    std::snprintf(pal, sizeof pal, "velkor%d", n + 1);
    std::snprintf(movie, sizeof movie, "intro\\velkor%d.flc", n + 1);
    palette(pal);
    if (n == 1)
      cues({{1, 560}, {2, 7015}, {11, 503}, {18, 504}, {24, 505}, {29, 32200}, {31, 506}, {38, 507}, {44, 500},
            {75, 550}, {82, 590}, {94, 32220}});
    else if (n == 2)
      cues({{1, 560}, {2, 7015}, {11, 503}, {18, 504}, {25, 505}, {32, 506}, {39, 500}, {48, 32201}, {108, 32221},
            {116, 550}});
    else
      cues({{1, 560}, {2, 7015}, {11, 501}, {18, 502}, {21, 32202}, {24, 503}, {30, 504}, {74, 32222}, {80, 550},
            {95, 580}, {103, 540}, {111, 20700}, {116, 20701}, {120, 20702}, {124, 20703}});
    clear_keys();
    fade_in(100);
    present_frame();
    FlcFrameTicks = 2;
    PlayFlcMovie(movie, 4);
    ClearFlcCues();
    sound().stop_all();
    fade_out(100);
    if (fQuitting) {
      if (saved >= 0) MemFree(saved);
      return;
    }
  }
  clear_and_present();
  palette("nova_l");
  ShowTextPanel(story);
  if (saved >= 0) {
    if (!fQuitting) {
      BlitOpaque(0, 0, saved, 0, 0, 640, 480);
      present_frame();
    }
    MemFree(saved);
  }
  sound().resume_music();
}

void ShowTextPanel(const char* file) {
  if (g_shows_off) return;
  cover_tooltip();
  const dv::Bitmap panel = dv::load_picture("ui\\hntpanl1.pcx", true, false);
  if (!panel) {
    fade_in(100);
    present_frame();
    return;
  }
  const int w = panel.width(), h = panel.height();
  const int left = 320 - w / 2, top = 240 - h / 2;
  BlitOpaque(left, top, panel, 0, 0, w, h);
  // The story is data: read whole up to 1024 bytes, ended, drawn as text.
  std::string story;
  if (file && *file) {
    char name[96];
    std::snprintf(name, sizeof name, "%sTEXT\\%s", szDataPrefix, file);
    std::vector<uint8_t> bytes;
    if (dv::read_game_file(name, bytes)) {
      bytes.resize(std::min<size_t>(bytes.size(), 1024));
      for (uint8_t c : bytes) {
        if (c == 0) break;
        if (c != '\r') story.push_back(static_cast<char>(c));
      }
      if (fVerbose) LogLineF("Show: story %s, %zu bytes", file, bytes.size());
    } else if (fVerbose) {
      LogLineF("Show: story %s missing", file);
    }
  }
  // The story files break their own lines.
  SetFont(11);
  PrintTextArgs(left + 50, top + 50, 128, story.c_str());
  PrintTextF(left + w / 2, top + h - 20, 31, "^c%s", text_of(3243));
  show_cursor();
  present_frame();
  fade_in(100);
  clear_keys();
  const int r = WaitForShowInput(-1);
  if (r == 1) domain_screen().RedrawRealmMap();
  if (r >= 2) clear_keys();
}

void ShowCredits() {
  if (g_shows_off) return;
  cover_tooltip();
  sound().stop_all();
  sound().play_music(103);
  for (int page = 1; page <= 7 && !fQuitting; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "intro\\credit%02d.pcx", page);
    {
      dv::Bitmap b = dv::load_picture(name, true, false);
      if (!b) continue;
      const int w = std::min(640, b.width()), h = std::min(480, b.height());
      ZoomBitmapIn(0, 0, b.header(), 0, 0, w, h, nullptr, 320, 240, 0, 0, 640, 480);
    }
    if (page <= 3) {
      const CreditPage& p = kCreditPages[page - 1];
      SetFont(2);
      PrintTextArgs(p.title_x, 455, 31, text_of(p.title));
      for (int k = 0; k < p.labels; ++k) {
        int x = 0, y = 0;
        label_place(k, p.labels, x, y);
        PrintTextF(x, y, 31, "^c%s", text_of(p.first_label + k));
      }
    }
    present_frame();
    clear_keys();
    const int r = WaitForShowInput(364);
    if (r == 2 || r == -1) break;
  }
}

void ShowKeepPlaying(int received) {
  if (g_shows_off) return;
  cover_tooltip();
  log_show("keep playing", received);
  const int track = MusicTrack;
  sound().stop_all();
  sound().play_music(124);
  if (!received && net_session().IsMultiPlayerGame()) net_session().SendVictory(HomeRealm);
  if (draw_picture("graphics\\keepplay.pcx", 0, 0)) present_frame();
  clear_keys();
  if (WaitForShowInput(819) == -1) return;
  fade_out(100);
  clear_and_present();
  palette("nova_l");
  present_frame();
  domain_screen().RedrawRealmMap();
  clear_keys();
  fade_in(100);
  sound().play_music(track);
}

intptr_t ShowCreditsPanel(intptr_t, intptr_t) {
  if (g_shows_off) return 0;
  cover_tooltip();
  sound().stop_all();
  sound().play_music(124);
  hide_cursor();
  // The whole screen, whatever clip the realm map's painting left.
  const ClipBoxRect clip = ClipBox;
  reset_clip_box();
  const MemHandle saved = GrabScreenRect(0, 0, 640, 480);
  {
    // The panel grows from the screen's centre to the whole screen.
    const dv::Bitmap fill = dv::load_picture("ui\\FILLPANL.PCX", true, false);
    if (fill) {
      const int w = std::min(640, fill.width()), h = std::min(480, fill.height());
      ZoomBitmapIn(0, 0, fill.header(), 0, 0, w, h, nullptr, 320, 240, 0, 0, 640, 480);
    } else
      fill_rect(0, 0, 640, 480, 0);
  }
  SetFont(7);
  const std::string thanks = std::string("^W540") + text_of(kPanelThanks);
  PrintTextArgs(50, 25, 31, thanks.c_str());
  SetFont(8);
  for (int k = 0; k < 11; ++k) PrintTextF(320, 162 + 28 * k, 28, "^c%s", text_of(kPanelFirstLine + k));
  SetFont(5);
  PrintTextF(320, 460, 31, "^c%s", "Press any key or mouse button to continue.");
  show_cursor();
  present_frame();
  clear_keys();
  const int r = WaitForShowInput(-1);
  if (r == 3) clear_keys();
  if (saved >= 0) {
    BlitOpaque(0, 0, saved, 0, 0, 640, 480);
    MemFree(saved);
  }
  present_frame();
  show_cursor();
  clear_keys();
  ClipBox = clip;
  return 0;
}

void PlayNextIdleShow() {
  const int k = g_idle_show;
  g_idle_show = (g_idle_show + 1) % 3;
  if (k == 0)
    PlayBattleIntro();
  else if (k == 1)
    PlayIntro();
  else
    PlayAdventureIntro();
}

namespace {

constexpr int MENU_VICTORY_PANEL = 34;
constexpr int MENU_DEFEAT_PANEL = 35;

void show_end_panel(int menu, intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t),
                    int music) {
  SetItemHandler(menu, 0, paint, 0, 0);
  SetItemHandler(menu, 1, finish, 1, 'D');
  sound().stop_all();
  sound().resume_music();
  sound().play_music(music);
  sound().suspend_music();
  MusicTrack = 5;
  log_show(menu == MENU_VICTORY_PANEL ? "victory panel" : "defeat panel", menu);
  OpenMenu(menu);
}

}  // namespace

void ShowVictoryPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) {
  show_end_panel(MENU_VICTORY_PANEL, paint, finish, 112);
}

void ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) {
  show_end_panel(MENU_DEFEAT_PANEL, paint, finish, 118);
}
