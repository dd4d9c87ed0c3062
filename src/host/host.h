// The host layer: the small set of operating-system services the game uses
// (window and messages, 8-bit presentation, input, clock, message boxes,
// machine facts). Game code calls these and never a windowing library
// directly. Two backends implement them: SDL2 for a real window and a
// headless one for tests and machines without a display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Window messages, in the order the backend produced them.
enum class EventType : uint8_t {
  None,
  Close,        // the user asked to close the window
  Activate,     // a = 1 activated, 0 deactivated
  Paint,        // the window needs its contents again
  KeyDown,      // a = Windows virtual-key code
  KeyUp,        // a = Windows virtual-key code
  Char,         // a = 8-bit character code
  MouseMove,    // a, b = logical position (640 x 480)
  LButtonDown,  // a, b = position
  LButtonUp,
  RButtonDown,
  RButtonUp,
};

struct Event {
  EventType type = EventType::None;
  int32_t a = 0;
  int32_t b = 0;
};

struct Rgb {
  uint8_t r, g, b;
};

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr uint32_t kTickMs = 55;

// Message-box kinds and answers (the values of the Windows constants the
// game was written against).
enum : int { MB_OK = 0, MB_YESNO = 4 };
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

struct MessageBoxRecord {
  std::string text, title;
  int type;
  int answer;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // Clock: a millisecond counter that wraps like a 32-bit tick count.
  virtual uint32_t tick_count() = 0;
  // Called by every wait loop of the game on each pass.
  virtual void idle() = 0;

  // Window.
  virtual bool open_window(const char* title) = 0;
  virtual void close_window() = 0;
  virtual bool poll_event(Event& ev) = 0;
  // Presents an 8-bit 640 x 480 image (pitch 640) through the current palette.
  virtual void present(const uint8_t* pixels) = 0;
  // Presents only a rectangle of the image; the rest of the screen keeps the
  // last frame.
  virtual void present_rect(const uint8_t* pixels, int x, int y, int w, int h) = 0;
  // Sets the palette; the last frame is shown again through it at once.
  virtual void set_palette(const Rgb* colours, int first, int count) = 0;
  virtual bool set_fullscreen(bool on) = 0;
  virtual void show_system_cursor(bool on) = 0;

  // Current mouse position in logical pixels and the state of a key.
  virtual void mouse_position(int& x, int& y) = 0;

  virtual int message_box(const char* text, const char* title, int type) = 0;
  // True when another copy of the game is running.
  virtual bool another_instance_running() = 0;
  virtual uint64_t physical_memory() = 0;
  virtual int audio_device_count() = 0;
};

// The backend in use. select_backend() is called once at start; tests may
// call it again.
Backend& backend();
// Chooses headless when asked (flag or DV_HEADLESS=1) or when no display can
// be opened.
void select_backend(bool want_headless);
bool is_headless();

// Environment hooks shared by both backends (DV_SEED, DV_TICKS, DV_SCRIPT,
// DV_DUMP). Read once by select_backend.
struct TestHooks {
  bool have_seed = false;
  uint32_t seed = 0;
  int64_t end_tick = -1;  // ticks after start at which a Close is produced
  struct Scripted {
    uint32_t tick;
    Event ev;
  };
  std::vector<Scripted> script;
  struct Dump {
    uint32_t tick;
    std::string file;
  };
  std::vector<Dump> dumps;
};
TestHooks& hooks();
// Parses the script format ("TICK key VK", "TICK click X Y", ...). Returns
// false and sets err on a malformed line.
bool parse_script(const std::string& text, std::vector<TestHooks::Scripted>& out, std::string& err);
bool parse_dumps(const std::string& text, std::vector<TestHooks::Dump>& out);

// Writes an 8-bit image as a PCX file (run-length, 256-colour palette).
bool write_pcx8(const std::string& path, const uint8_t* pixels, int w, int h, int pitch, const Rgb* palette);

}  // namespace host
