// The verbose log "rand.log" and fatal errors.
#pragma once
#include <stdexcept>
#include <string>

// Verbose logging switch, set by "[LOGCOMMENT]" in the setup file. Callers
// test it before formatting a line that costs something to put together.
extern int fVerbose;

// Writes one line to "rand.log" (prefix, pending text, blank, message) while
// fVerbose is set, and nothing at all (no file made) while it is not.
void LogLine(const char* message);
// printf-style; formats nothing while fVerbose is clear.
void LogLineF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds text in front of the next line, once the log has been started.
void LogAppend(const char* text);
// Ends the program with the message in "Fatal.err" and, in a window, a box.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Hooks that print nothing.
int DebugTrace(const char* format, ...);
int console_printf(const char* format, ...);

namespace dv {
// Thrown by fatal_error instead of ending the process while tests ask for it.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void set_fatal_throws(bool on);
// While one lives, a fatal error's text names what was being read as well:
// "(scene file scenes\x.scn)" after the message, unless the message names
// that subject itself. Notes nest; the innermost comes first.
class FatalNote {
 public:
  FatalNote(const char* what, std::string subject);
  ~FatalNote();
  FatalNote(const FatalNote&) = delete;
  FatalNote& operator=(const FatalNote&) = delete;
};
// Forgets that the log was started and drops the pending text (tests).
void reset_log_state();
const std::string& pending_log_text();
}  // namespace dv
