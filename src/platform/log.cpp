#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/services/net_session.h"

int fVerbose = 0;

namespace {
constexpr size_t kPendingMax = 1499;    // characters the pending text may hold
constexpr size_t kPendingLimit = 1400;  // no more appends once this long
std::string g_pending;
bool g_log_started = false;
bool g_fatal_throws = false;
struct Note {
  const char* what;
  std::string subject;
};
// Each thread's own: a fatal error names what its own thread was reading.
thread_local std::vector<Note> g_notes;

// The message with the notes of what was being read that it does not name
// itself, put before its line end: "... (wad wads\x.wad, scene file ...)".
std::string with_notes(const char* message) {
  std::string m = message;
  std::string added;
  for (auto n = g_notes.rbegin(); n != g_notes.rend(); ++n) {
    if (n->subject.empty() || m.find(n->subject) != std::string::npos) continue;
    added += (added.empty() ? "" : ", ") + std::string(n->what) + " " + n->subject;
  }
  if (added.empty()) return m;
  size_t end = m.size();
  while (end > 0 && m[end - 1] == '\n') --end;
  m.insert(end, " (" + added + ")");
  return m;
}
}  // namespace

namespace dv {
void set_fatal_throws(bool on) { g_fatal_throws = on; }
FatalNote::FatalNote(const char* what, std::string subject) { g_notes.push_back({what, std::move(subject)}); }
FatalNote::~FatalNote() { g_notes.pop_back(); }
void reset_log_state() {
  g_pending.clear();
  g_log_started = false;
}
const std::string& pending_log_text() { return g_pending; }
}  // namespace dv

void LogLine(const char* message) {
  // Only the setup file's "[LOGCOMMENT]" turns the log on; a caller that did
  // not test the switch writes nothing either.
  if (!fVerbose) return;
  FILE* f = dv::game_fopen("rand.log", "a");
  if (!f) return;
  g_log_started = true;
  const char* prefix = net_session().IsMultiPlayerGame() ? "^" : "v";
  std::fprintf(f, "%s%s %s\n", prefix, g_pending.c_str(), message ? message : "");
  g_pending.clear();
  std::fclose(f);
}

void LogLineF(const char* format, ...) {
  if (!fVerbose) return;
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  LogLine(buf);
}

void LogAppend(const char* text) {
  if (!g_log_started || !text || g_pending.size() >= kPendingLimit) return;
  size_t room = kPendingMax - g_pending.size();
  g_pending.append(text, strnlen(text, room));
}

void fatal_error(const char* format, ...) {
  FILE* f = dv::game_fopen("Fatal.err", "w");
  char msg[200];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(msg, sizeof msg, format, ap);
  va_end(ap);
  if (!g_notes.empty()) {
    const std::string noted = with_notes(msg);
    std::snprintf(msg, sizeof msg, "%s", noted.c_str());
  }
  release_display();
  if (f) {
    std::fprintf(f, "Fatal Error:%s\n", msg);
    std::fclose(f);
  }
  if (g_fatal_throws) throw dv::FatalError(msg);
  if (iDisplayMode == 0)
    host::backend().message_box(msg, "FATAL ERROR", host::MB_OK);
  else
    std::fprintf(stderr, "FATAL ERROR: %s\n", msg);
  // A fatal error is a failure: the process reports it in its exit status.
  std::exit(1);
}

int DebugTrace(const char*, ...) { return 0; }
int console_printf(const char*, ...) { return 0; }
