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
  [[nodiscard]] virtual bool open_window(const char* title) = 0;
  virtual void close_window() = 0;
  virtual bool poll_event(Event& ev) = 0;
  // Presents an 8-bit 640 x 480 image (pitch 640) through the current palette.
  virtual void present(const uint8_t* pixels) = 0;
  // Presents only a rectangle of the image; the rest of the screen keeps the
  // last frame.
  virtual void present_rect(const uint8_t* pixels, int x, int y, int w, int h) = 0;
  // Sets the palette; the last frame is shown again through it at once.
  virtual void set_palette(const Rgb* colours, int first, int count) = 0;
  // Full screen (exclusive, 640 x 480, the game's palette) or the window.
  // False when the display refuses; the window then stays as it was.
  virtual bool set_fullscreen(bool on) = 0;
  // True once the display lost what it showed (a device reset, a mode
  // change behind the game's back); restore_display() rebuilds it and
  // answers whether that worked. Nothing is shown while it is lost.
  virtual bool display_lost() = 0;
  virtual bool restore_display() = 0;
  virtual void show_system_cursor(bool on) = 0;
  // Gives the system cursor the named picture (8-bit, colour 0 transparent,
  // hot spot at its top-left pixel), shown through the palette given.
  virtual void set_cursor_image(const char* name, const uint8_t* pixels, int w, int h, const Rgb* palette) = 0;
  // The name of the picture the system cursor shows ("" for the default).
  virtual const std::string& cursor_name() const = 0;

  // The size of the window's client area as the game sees it: 640 x 480 (the
  // window scales the frame), 0 x 0 while minimised.
  virtual void client_size(int& w, int& h) = 0;
  // Current mouse position in client pixels.
  virtual void mouse_position(int& x, int& y) = 0;
  // The mouse buttons now held: bit 0 left, bit 1 right.
  virtual int mouse_buttons() = 0;

  virtual int message_box(const char* text, const char* title, int type) = 0;
  // True when another copy of the game is running.
  virtual bool another_instance_running() = 0;
  virtual uint64_t physical_memory() = 0;
  virtual int audio_device_count() = 0;
  // Opens the CD audio device. No CD can be queried here: the CD is the
  // folder given, and the device answers 0 (success) only when that folder
  // exists; otherwise it answers kCdNoDevice.
  virtual int open_cd_audio(const std::string& cd_folder);
};

// The device error of a CD audio open without a device (an invalid device
// name).
constexpr int kCdNoDevice = 263;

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
    // An await step ("TICK await TEXT"): the script holds here until a text
    // containing this (or one of its '|'-separated alternatives) is on the
    // presented frame, for at most await_limit
    // ticks; then its later steps, and the dumps, go on counted from the
    // tick the text appeared.
    std::string await = {};
    uint32_t await_limit = 0;
    // "TICK await gone TEXT": held instead until no such text is on the
    // presented frame.
    bool await_gone = false;
    // "TICK awaitfile PATH": held instead until the file PATH (another
    // program's dump, say) exists; await holds the path.
    bool await_file = false;
  };
  std::vector<Scripted> script;
  // The script holds an await step (of a text or a file): its clock stops
  // there, and the game notes the texts it draws.
  bool awaits_text = false;
  struct Dump {
    uint32_t tick;
    std::string file;
  };
  std::vector<Dump> dumps;
  // DV_VIEWER: where the end of the run writes the 3D viewer's place.
  std::string viewer_file;
  // DV_AVATARS: where the end of the run lists the scene's avatars.
  std::string avatars_file;
};
TestHooks& hooks();
// Called with each frame DV_DUMP writes (its file, the tick asked for, the
// 640 x 480 pixels and the palette in force), after the file is written.
using DumpListener = void (*)(const std::string& file, uint32_t tick, const uint8_t* frame, const Rgb* palette);
void set_dump_listener(DumpListener listener);
DumpListener dump_listener();
// The script's clock: ticks since the backend started, less the ticks its
// await steps held it (frozen at the await's tick while one holds). The
// clock of DV_SCRIPT, DV_DUMP and DV_TICKS (so that a log line can name the
// tick a script reaches it at); without await steps, ticks since the start.
uint32_t hook_ticks();
// The game's frame looked for a click and found this button word (0: no
// button): scripted clicks on the machine's clock are paced by it.
void note_click_frame(int buttons);
// An await step's limit when its line names none (about three minutes), and
// the program's exit status when a limit runs out.
constexpr uint32_t kAwaitTicks = 3600;
constexpr int kAwaitFailed = 3;
// Answers whether a text containing `text` shows on the frame (640 x 480
// pixels as presented). The text log sets it; await steps ask it.
using TextProbe = bool (*)(const std::string& text, const uint8_t* frame);
void set_text_probe(TextProbe probe);
// Parses the script format ("TICK key VK", "TICK click X Y", "TICK await
// [within TICKS] TEXT", "TICK awaitfile [within TICKS] PATH", ...). Returns
// false and sets err on a malformed line.
[[nodiscard]] bool parse_script(const std::string& text, std::vector<TestHooks::Scripted>& out, std::string& err);
[[nodiscard]] bool parse_dumps(const std::string& text, std::vector<TestHooks::Dump>& out);

// 8-bit PCX files (version 5, run-length, one plane, 256-colour palette after
// the byte 12; bytes per line even).
//   Runs:    runs of up to 63 equal pixels within a row; xmax = w - 1, so an odd
//            width keeps a pad byte (0) at the end of each row.
//   Literal: the game's screen-shot layout: no runs, each pixel above 191
//            written as the count 193 and the pixel; xmax = even width - 1,
//            resolution 320 x 200 and the EGA colours in the header.
enum class PcxStyle { Runs, Literal };
std::vector<uint8_t> encode_pcx8(const uint8_t* pixels, int w, int h, int pitch, const Rgb* palette,
                                 PcxStyle style = PcxStyle::Runs);
// Writes encode_pcx8's bytes to a file; false on a bad size or a failed write.
[[nodiscard]] bool write_pcx8(const std::string& path, const uint8_t* pixels, int w, int h, int pitch,
                              const Rgb* palette, PcxStyle style = PcxStyle::Runs);

}  // namespace host
