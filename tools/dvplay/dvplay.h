// What dvplay's files share: the command line as parsed, the runners of
// domain turns, field battles and the network game's start, and the small
// helpers they have in common.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/records.h"

namespace dvplay {

struct Options {
  std::string install;
  uint32_t seed = 1;
  int turns = 5;
  bool observer = false;
  bool check = false;
  bool still = false;
  int realm = 0;
  int rules = -1;
  int difficulty = -1;
  std::string load;
  std::string save;
  bool battle = false;
  bool field = false;
  bool idle = false;
  bool hold_line = false;  // the home army waits in row 1 while the enemy has reserves
  bool timing = false;
  std::string armies = "4,4,1,2:4,1,2,2";
  char terrain = 'p';
  int variant = 0;
  int scenario = 0;
  long frames = 20000;
  std::string net;  // "host" or "join"
  std::string say;  // a chat line sent at the network battle's start
  int players = 2;
  int port = 0;
  bool adventure = false;  // the player's first action is an adventure
};

[[noreturn]] void usage(const char* why);
long number(const char* s, long lo, long hi, const char* what);
uint64_t fnv1a(const std::vector<uint8_t>& bytes);

// ---- domain turns (turns.cpp) ----

extern bool g_network;  // a network game is under way
extern FILE* g_trace;   // DV_NET_TRACE's file, or none

// Answers every waiting panel with its default.
void auto_respond();
// Plays the administration of the realm in view with the panel's defaults.
void auto_administer();
// Takes no action in each of the home realm's action turns.
void auto_pass();
// Observer mode: no realm is played; every realm in play is the computer's.
void observe();
// An observer's turn pieces, run in the phase machine's order.
void observer_step();

// The rules every realm turn keeps; false (and why) at the first broken one.
struct WalkWatch {
  int64_t round = -1;
  bool acted[MATRIX_COLUMNS] = {};
  int last_acting = -1;
};
bool check_realm_turn(WalkWatch& w, std::string* why);
// Every stack head and placed holding of a realm in play has its map picture.
bool check_pictures(std::string* why);
// The hash of the game as every machine of a network game holds it.
uint64_t shared_hash();
// The line of a finished turn.
void report_turn(int turn);
// The line of a game lost in turn T.
void report_defeat(int turn);

// ---- the field battle runner (battle.cpp) ----

// Each frame: every battle unit stands in at most one place, within its strength.
bool check_battle(std::string* why);
// The battle autopilot that plays the home army (idle: placing only).
void autopilot(bool idle);
// dvplay --battle: the whole run; the program's exit status.
int run_battle(const Options& o);

// ---- the network game's start (net_start.cpp) ----

// Hosts or joins the network game and claims the realm; false (and why on
// stderr) when the players did not meet or the claim failed.
bool start_network_game(const Options& o, int home);

}  // namespace dvplay
