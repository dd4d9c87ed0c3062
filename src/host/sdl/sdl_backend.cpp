// SDL2 backend: one window showing the 640 x 480 8-bit frame scaled to the
// window with its aspect kept, keys translated to Windows virtual-key codes,
// mouse positions in logical pixels.
//
// Two ways to show a frame. With a hardware GPU: a streaming texture drawn by
// SDL's accelerated renderer. Without one (a virtual X display, software GL):
// the window's own framebuffer (SDL's window surface with its framebuffer
// acceleration off), into which the palette lookup and the scaling write
// directly and of which only the rows that changed are sent to the display.
// A frame equal to the one shown costs one comparison. DV_PRESENT=surface or
// DV_PRESENT=gpu forces one way; DV_PRESENT_STATS=1 prints the CPU time the
// presents took at exit.
#include "host/sdl/sdl_backend.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/backend_base.h"
#include "host/scale.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_x11.h"
// Last: it gives SDL's names to the table of the library opened at run time.
#include "host/sdl/sdl_api.h"

namespace host {

namespace {

// A message or a question in a small window of its own, for when the
// system's message box cannot be shown (no dialog helper and no fonts for it
// on the display): the text in capitals of a 5 x 7 cell, wrapped at blanks,
// and Yes and No buttons (Y or Enter answer yes, N, Escape or closing the
// window no) or an OK button (Enter, Escape, O or closing the window).
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}},
    {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'?', {14, 17, 1, 2, 4, 0, 4}},      {'.', {0, 0, 0, 0, 0, 0, 4}},
    {',', {0, 0, 0, 0, 0, 4, 8}},        {'\'', {4, 4, 8, 0, 0, 0, 0}},       {'-', {0, 0, 0, 31, 0, 0, 0}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},
    {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},   {':', {0, 4, 0, 0, 0, 4, 0}},
    {'\\', {16, 16, 8, 4, 2, 1, 1}},     {'/', {1, 1, 2, 4, 8, 16, 16}},      {'"', {10, 10, 0, 0, 0, 0, 0}},
    {'(', {2, 4, 8, 8, 8, 4, 2}},        {')', {8, 4, 2, 2, 2, 4, 8}},        {'!', {4, 4, 4, 4, 4, 0, 4}},
    {'_', {0, 0, 0, 0, 0, 0, 31}},       {'=', {0, 0, 31, 0, 31, 0, 0}},      {'%', {24, 25, 2, 4, 8, 19, 3}},
    {'+', {0, 4, 4, 31, 4, 4, 0}},       {'#', {10, 10, 31, 10, 31, 10, 10}}, {'~', {0, 0, 8, 21, 2, 0, 0}},
};
constexpr int kCell = 2;  // pixels per font dot

struct Canvas {
  SDL_Surface* s;
  void fill(int x, int y, int w, int h, uint32_t c) {
    for (int yy = std::max(0, y); yy < std::min(s->h, y + h); ++yy) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + yy * s->pitch);
      for (int xx = std::max(0, x); xx < std::min(s->w, x + w); ++xx) row[xx] = c;
    }
  }
  void text(int x, int y, const std::string& t, uint32_t c) {
    for (char ch : t) {
      const char u = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
      for (const Glyph& g : kGlyphs) {
        if (g.c != u) continue;
        for (int r = 0; r < 7; ++r)
          for (int b = 0; b < 5; ++b)
            if (g.rows[r] & (16 >> b)) fill(x + b * kCell, y + r * kCell, kCell, kCell, c);
      }
      x += 6 * kCell;
    }
  }
  static int width(const std::string& t) { return static_cast<int>(t.size()) * 6 * kCell; }
};

// The text in lines of at most max_chars characters: its own line ends
// kept, longer lines broken at blanks (a word longer than a line is cut);
// at most 12 lines.
std::vector<std::string> wrap_text(const char* text, size_t max_chars) {
  std::vector<std::string> lines;
  for (const char* p = text; *p && lines.size() < 12;) {
    const char* e = std::strchr(p, '\n');
    std::string line = e ? std::string(p, e) : std::string(p);
    p = e ? e + 1 : p + line.size();
    while (line.size() > max_chars && lines.size() < 12) {
      size_t cut = line.rfind(' ', max_chars);
      if (cut == std::string::npos || cut == 0) cut = max_chars;
      lines.push_back(line.substr(0, cut));
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    if (lines.size() < 12) lines.push_back(line);
  }
  return lines;
}

// IDYES or IDNO for a question, IDOK for a message; -1 when no window could
// be made.
int show_in_own_window(const char* text, const char* title, bool question) {
  const std::vector<std::string> lines = wrap_text(text, 56);
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, Canvas::width(l));
  const int n = static_cast<int>(lines.size());
  const int w = std::max(360, widest + 48), h = 48 + n * 24 + 64;
  SDL_Window* win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  if (!win) return -1;
  SDL_Surface* surf = SDL_GetWindowSurface(win);
  if (!surf || surf->format->BytesPerPixel != 4) {
    SDL_DestroyWindow(win);
    return -1;
  }
  struct Button {
    int x;
    const char* label;
    int answer;
  };
  const int bw = 96, bh = 32, by = h - bh - 20;
  std::vector<Button> buttons;
  if (question)
    buttons = {{w / 2 - bw - 20, "Yes", IDYES}, {w / 2 + 20, "No", IDNO}};
  else
    buttons = {{(w - bw) / 2, "OK", IDOK}};
  const int refused = question ? IDNO : IDOK;
  int answer = 0;
  bool drawn = false;
  while (!answer) {
    if (!drawn) {
      Canvas c{surf};
      SDL_LockSurface(surf);
      const uint32_t ground = SDL_MapRGB(surf->format, 48, 36, 24), ink = SDL_MapRGB(surf->format, 240, 228, 196),
                     button = SDL_MapRGB(surf->format, 112, 84, 44), edge = SDL_MapRGB(surf->format, 220, 180, 90);
      c.fill(0, 0, w, h, ground);
      for (int k = 0; k < n; ++k) c.text((w - Canvas::width(lines[k])) / 2, 28 + k * 24, lines[k], ink);
      for (const Button& b : buttons) {
        c.fill(b.x, by, bw, bh, edge);
        c.fill(b.x + 2, by + 2, bw - 4, bh - 4, button);
        c.text(b.x + (bw - Canvas::width(b.label)) / 2, by + (bh - 7 * kCell) / 2, b.label, ink);
      }
      SDL_UnlockSurface(surf);
      SDL_UpdateWindowSurface(win);
      drawn = true;
    }
    SDL_Event e;
    while (!answer && SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        answer = refused;
      } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        drawn = false;
      } else if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE) answer = refused;
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) answer = question ? IDYES : IDOK;
        if (question && k == SDLK_y) answer = IDYES;
        if (question && k == SDLK_n) answer = IDNO;
        if (!question && k == SDLK_o) answer = IDOK;
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        for (const Button& b : buttons)
          if (e.button.x >= b.x && e.button.x < b.x + bw && e.button.y >= by && e.button.y < by + bh) answer = b.answer;
      }
    }
    if (!answer) SDL_Delay(10);
  }
  SDL_DestroyWindow(win);
  return answer;
}

void remove_lock_file();

double thread_cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// True when OpenGL runs on a hardware GPU (not llvmpipe or another software
// rasteriser). Without a render device there is none to ask about.
bool hardware_gl() {
  struct stat st;
  if (::stat("/dev/dri", &st) != 0) return false;
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return false;
  bool hw = false;
  if (SDL_GLContext ctx = SDL_GL_CreateContext(w)) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* r = get ? reinterpret_cast<const char*>(get(0x1F01 /* GL_RENDERER */)) : nullptr;
    hw = r && !std::strstr(r, "llvmpipe") && !std::strstr(r, "softpipe") && !std::strstr(r, "Software") &&
         !std::strstr(r, "swrast");
    SDL_GL_DeleteContext(ctx);
  }
  SDL_DestroyWindow(w);
  return hw;
}

class SdlBackend final : public BackendBase {
 public:
  ~SdlBackend() override {
    shutdown();
    if (stats_ && presents_)
      std::fprintf(stderr,
                   "present: %d frames shown, CPU %.3f ms a frame on average, %.3f ms at most, %d over 1 ms; %d "
                   "unchanged frames, CPU %.4f ms each on average (%s)\n",
                   presents_, present_ms_ / presents_, present_max_ms_, over_1ms_, unchanged_,
                   unchanged_ ? unchanged_ms_ / unchanged_ : 0.0, use_surface_ ? "window surface" : "renderer");
  }
  const char* name() const override { return "sdl"; }

  bool init() {
    if (!load_sdl_api()) return false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
    SDL_DisplayMode mode;
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
      SDL_Quit();
      return false;
    }
    // Start the counter well away from 0, as a machine's tick count would be.
    offset_ = 0x00A00000u;
    start_clock();
    return true;
  }

  uint32_t tick_count() override { return SDL_GetTicks() + offset_; }

  void idle() override {
    // Sleep in 1-ms steps, never past the next 55-ms boundary.
    uint32_t now = tick_count();
    uint32_t to_boundary = kTickMs - now % kTickMs;
    if (to_boundary > 1) SDL_Delay(1);
  }

  bool open_window(const char* title) override {
    if (window_) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The window surface is the display's own framebuffer, never a texture
    // of a (possibly software) renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* how = std::getenv("DV_PRESENT");
    if (how && std::strcmp(how, "surface") == 0)
      use_surface_ = true;
    else if (how && std::strcmp(how, "gpu") == 0)
      use_surface_ = false;
    else
      use_surface_ = !hardware_gl();
    if (const char* st = std::getenv("DV_PRESENT_STATS")) stats_ = *st && std::strcmp(st, "0") != 0;
    SDL_DisplayMode mode;
    int w = kScreenW, h = kScreenH;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      // As large as fits on the desktop in whole steps of the game's size.
      int sx = (mode.w - 40) / kScreenW, sy = (mode.h - 80) / kScreenH;
      int s = sx < sy ? sx : sy;
      if (s > 1) {
        w *= s;
        h *= s;
      }
    }
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    // A display that goes away ends the game at once (the lock file removed).
    x11_exit_when_display_lost(remove_lock_file);
    if (!make_renderer()) {
      // No renderer: the window surface still shows the frame.
      if (use_surface_ || !SDL_GetWindowSurface(window_)) return false;
      use_surface_ = true;
    }
    prepare_surface();
    SDL_StartTextInput();
    show_frame();
    return true;
  }

  void close_window() override { shutdown(); }

  bool set_fullscreen(bool on) override {
    if (!window_) return false;
    // The desktop's own mode with the frame scaled to it: the game's 640 x 480
    // x 8 picture fills the screen without a mode switch that could fail.
    if (on != fullscreen_) {
      if (on) {
        SDL_GetWindowPosition(window_, &saved_x_, &saved_y_);
        SDL_GetWindowSize(window_, &saved_w_, &saved_h_);
        // Where no window manager would act on the request, the window
        // itself covers the screen, without a frame.
        by_hand_ = x11_without_window_manager(window_);
        if (by_hand_) {
          SDL_Rect b;
          if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b) != 0) return false;
          SDL_SetWindowBordered(window_, SDL_FALSE);
          SDL_SetWindowPosition(window_, b.x, b.y);
          SDL_SetWindowSize(window_, b.w, b.h);
        } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
          return false;
        }
      } else {
        if (by_hand_)
          SDL_SetWindowBordered(window_, SDL_TRUE);
        else if (SDL_SetWindowFullscreen(window_, 0) != 0)
          return false;
        SDL_SetWindowSize(window_, saved_w_, saved_h_);
        SDL_SetWindowPosition(window_, saved_x_, saved_y_);
        by_hand_ = false;
      }
      fullscreen_ = on;
    }
    if (on) SDL_RaiseWindow(window_);
    SDL_SetWindowGrab(window_, on ? SDL_TRUE : SDL_FALSE);
    // The window's size changes as the display answers; the next present
    // lays the picture out again and shows all of it.
    SDL_PumpEvents();
    prepare_surface();
    relayout_ = true;
    show_frame();
    return true;
  }

  bool display_lost() override { return lost_; }

  bool restore_display() override {
    if (!window_) return false;
    if (!use_surface_) {
      if (texture_) SDL_DestroyTexture(texture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      texture_ = nullptr;
      renderer_ = nullptr;
      if (!make_renderer()) return false;
    }
    lost_ = false;
    relayout_ = true;
    return true;
  }

  void show_system_cursor(bool on) override { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

  void set_cursor_image(const char* name, const uint8_t* pixels, int w, int h, const Rgb* palette) override {
    cursor_name_ = name ? name : "";
    if (!pixels || w <= 0 || h <= 0) return;
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) return;
    for (int y = 0; y < h; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch);
      for (int x = 0; x < w; ++x) {
        uint8_t i = pixels[y * w + x];
        dst[x] =
            i == 0 ? 0u : 0xFF000000u | (uint32_t(palette[i].r) << 16) | (uint32_t(palette[i].g) << 8) | palette[i].b;
      }
    }
    SDL_Cursor* c = SDL_CreateColorCursor(surf, 0, 0);
    SDL_FreeSurface(surf);
    if (!c) return;
    SDL_SetCursor(c);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = c;
  }

  void client_size(int& w, int& h) override {
    // The renderer's logical size maps the window to 640 x 480 pixels.
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) {
      w = h = 0;
      return;
    }
    w = kScreenW;
    h = kScreenH;
  }

  int message_box(const char* text, const char* title, int type) override {
    if (type == MB_YESNO) {
      const SDL_MessageBoxButtonData buttons[] = {
          {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
          {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
      };
      SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, window_, title, text, 2, buttons, nullptr};
      int id = IDNO;
      if (SDL_ShowMessageBox(&data, &id) != 0) {
        // The system's box is not to be had here: the question in a window
        // of the program's own.
        const int own = show_in_own_window(text ? text : "", title ? title : "", true);
        if (own < 0) std::fprintf(stderr, "[%s] %s (no answer: %s)\n", title ? title : "", text ? text : "", SDL_GetError());
        return own < 0 ? IDNO : own;
      }
      return id;
    }
    std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
    // Where the system's box cannot be shown, the message stays on screen in
    // a window of the program's own until it is read.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window_) != 0)
      (void)show_in_own_window(text ? text : "", title ? title : "", false);
    return IDOK;
  }

  bool another_instance_running() override;
  uint64_t physical_memory() override { return static_cast<uint64_t>(SDL_GetSystemRAM()) << 20; }
  int audio_device_count() override {
    if (const char* a = std::getenv("DV_AUDIO"); a && std::strcmp(a, "none") == 0) return 0;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    int n = SDL_GetNumAudioDevices(0);
    return n < 0 ? 0 : n;
  }

 protected:
  void show_frame() override {
    if (!window_ || lost_) return;
    const double t0 = stats_ ? thread_cpu_ms() : 0;
    const bool palette_changed = std::memcmp(shown_palette_.data(), palette_.data(), sizeof palette_) != 0;
    // The rows that differ from the frame shown.
    int row0 = 0, row1 = kScreenH;
    if (!relayout_ && !palette_changed) {
      while (row0 < kScreenH && std::memcmp(&frame_[row0 * kScreenW], &shown_[row0 * kScreenW], kScreenW) == 0) ++row0;
      if (row0 == kScreenH) {
        if (stats_) {
          ++unchanged_;
          unchanged_ms_ += thread_cpu_ms() - t0;
        }
        return;
      }
      while (std::memcmp(&frame_[(row1 - 1) * kScreenW], &shown_[(row1 - 1) * kScreenW], kScreenW) == 0) --row1;
    }
    if (use_surface_ ? show_on_surface(palette_changed, row0, row1) : show_with_renderer(palette_changed)) {
      std::memcpy(&shown_[row0 * kScreenW], &frame_[row0 * kScreenW], size_t(row1 - row0) * kScreenW);
      shown_palette_ = palette_;
      relayout_ = false;
    }
    if (stats_) {
      const double ms = thread_cpu_ms() - t0;
      present_ms_ += ms;
      present_max_ms_ = std::max(present_max_ms_, ms);
      if (ms > 1.0) ++over_1ms_;
      ++presents_;
    }
  }

  // Makes the window's framebuffer for its current size and touches all of
  // it, so that its memory is mapped once here, not in a frame's present.
  void prepare_surface() {
    if (!use_surface_ || !window_) return;
    SDL_Surface* surf = SDL_GetWindowSurface(window_);
    if (!surf || (SDL_MUSTLOCK(surf) && SDL_LockSurface(surf) != 0)) return;
    std::memset(surf->pixels, 0, size_t(surf->h) * surf->pitch);
    if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
    SDL_UpdateWindowSurface(window_);
  }

  bool show_on_surface(bool palette_changed, int row0, int row1) {
    SDL_Surface* surf = SDL_GetWindowSurface(window_);
    if (!surf || surf->format->BytesPerPixel != 4) return false;
    if (surf != surface_ || surf->w != surface_w_ || surf->h != surface_h_) {
      surface_ = surf;
      surface_w_ = surf->w;
      surface_h_ = surf->h;
      fit_ = fit_frame(surf->w, surf->h);
      relayout_ = true;
    }
    if (relayout_ || palette_changed || lut_format_ != surf->format->format) {
      for (int i = 0; i < 256; ++i) lut_[i] = SDL_MapRGB(surf->format, palette_[i].r, palette_[i].g, palette_[i].b);
      lut_format_ = surf->format->format;
    }
    if (SDL_MUSTLOCK(surf) && SDL_LockSurface(surf) != 0) return false;
    auto* px = static_cast<uint8_t*>(surf->pixels);
    if (relayout_) {
      // The borders around the picture are black.
      row0 = 0;
      row1 = kScreenH;
      for (int y = 0; y < surf->h; ++y) {
        uint8_t* line = px + size_t(y) * surf->pitch;
        if (y < fit_.y || y >= fit_.y + fit_.h) {
          std::memset(line, 0, size_t(surf->w) * 4);
        } else {
          std::memset(line, 0, size_t(fit_.x) * 4);
          std::memset(line + size_t(fit_.x + fit_.w) * 4, 0, size_t(surf->w - fit_.x - fit_.w) * 4);
        }
      }
    }
    scale_rows_32(frame_.data(), lut_, px, surf->pitch, fit_, row0, row1);
    if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
    if (relayout_) return SDL_UpdateWindowSurface(window_) == 0;
    int y0, y1;
    target_rows(fit_, row0, row1, y0, y1);
    SDL_Rect r{fit_.x, y0, fit_.w, y1 - y0};
    return SDL_UpdateWindowSurfaceRects(window_, &r, 1) == 0;
  }

  bool show_with_renderer(bool) {
    if (!texture_) return false;
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
      lut[i] = 0xFF000000u | (uint32_t(palette_[i].r) << 16) | (uint32_t(palette_[i].g) << 8) | palette_[i].b;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < kScreenH; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* src = frame_.data() + y * kScreenW;
      for (int x = 0; x < kScreenW; ++x) dst[x] = lut[src[x]];
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
  }

  bool poll_platform_event(Event& ev) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (translate(e, ev)) return true;
    }
    return false;
  }

 private:
  bool translate(const SDL_Event& e, Event& ev) {
    switch (e.type) {
      case SDL_QUIT: ev = {EventType::Close, 0, 0}; return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: ev = {EventType::Activate, 1, 0}; return true;
          case SDL_WINDOWEVENT_FOCUS_LOST: ev = {EventType::Activate, 0, 0}; return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Everything is shown again, in the new layout.
            relayout_ = true;
            ev = {EventType::Paint, 0, 0};
            return true;
          case SDL_WINDOWEVENT_CLOSE: ev = {EventType::Close, 0, 0}; return true;
          default: return false;
        }
      case SDL_RENDER_DEVICE_RESET: lost_ = true; return false;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Scancode sc = e.key.keysym.scancode;
        const bool known = sc >= 0 && sc < SDL_NUM_SCANCODES;
        int vk = vk_from_sdl(e.key.keysym.sym, sc, e.key.keysym.mod);
        // A key comes up as the key it went down as: Num Lock pressed while
        // a number-pad key is held must not leave that key held for ever.
        if (known && !down && down_vk_[sc]) vk = down_vk_[sc];
        if (known) down_vk_[sc] = down ? static_cast<uint8_t>(vk) : 0;
        if (vk == 0) return false;
        if (down) {
          // Backspace, Tab, Enter and Esc also arrive as characters, as they
          // do on the system the game was written for.
          int ch = control_char_for_vk(vk);
          if (ch) push_event({EventType::Char, ch, 0});
        }
        ev = {down ? EventType::KeyDown : EventType::KeyUp, vk, 0};
        return true;
      }
      case SDL_TEXTINPUT: {
        // One event per character, as 8-bit codes (Latin-1); others dropped.
        const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
        bool first = true;
        while (*s) {
          int cp;
          if (s[0] < 0x80) {
            cp = s[0];
            s += 1;
          } else if ((s[0] & 0xE0) == 0xC0 && s[1]) {
            cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
            s += 2;
          } else {
            ++s;
            while ((*s & 0xC0) == 0x80) ++s;
            continue;
          }
          if (cp > 0xFF) continue;
          if (first) {
            ev = {EventType::Char, cp, 0};
            first = false;
          } else
            push_event({EventType::Char, cp, 0});
        }
        return !first;
      }
      case SDL_MOUSEMOTION:
        set_mouse(e.motion.x, e.motion.y);
        ev = {EventType::MouseMove, mouse_x_, mouse_y_};
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        set_mouse(e.button.x, e.button.y);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT)
          ev = {down ? EventType::LButtonDown : EventType::LButtonUp, mouse_x_, mouse_y_};
        else if (e.button.button == SDL_BUTTON_RIGHT)
          ev = {down ? EventType::RButtonDown : EventType::RButtonUp, mouse_x_, mouse_y_};
        else
          return false;
        return true;
      }
      default: return false;
    }
  }

  bool make_renderer() {
    if (use_surface_) return true;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, kScreenW, kScreenH);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
    return texture_ != nullptr;
  }

  void set_mouse(int x, int y) {
    if (use_surface_) {
      // Window pixels to frame pixels through the picture's place.
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      const FrameFit fit = fit_frame(w, h);
      target_to_frame(fit, x, y, mouse_x_, mouse_y_);
      return;
    }
    // The renderer's logical size already maps window pixels to 640 x 480.
    mouse_x_ = x < 0 ? 0 : (x >= kScreenW ? kScreenW - 1 : x);
    mouse_y_ = y < 0 ? 0 : (y >= kScreenH ? kScreenH - 1 : y);
  }

  void shutdown() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (cursor_) SDL_FreeCursor(cursor_);
    if (window_) SDL_DestroyWindow(window_);
    cursor_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
    if (lock_fd_ >= 0) release_instance_lock();
  }
  void release_instance_lock();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  bool use_surface_ = true;
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0, surface_h_ = 0;
  uint32_t lut_format_ = 0;
  uint32_t lut_[256] = {};
  FrameFit fit_;
  bool relayout_ = true;
  // The virtual key each key held now went down as, by scancode.
  std::array<uint8_t, SDL_NUM_SCANCODES> down_vk_{};
  std::array<uint8_t, kScreenW * kScreenH> shown_{};
  std::array<Rgb, 256> shown_palette_{};
  int saved_x_ = 0, saved_y_ = 0, saved_w_ = 0, saved_h_ = 0;
  bool fullscreen_ = false, by_hand_ = false;
  bool stats_ = false;
  int presents_ = 0, unchanged_ = 0, over_1ms_ = 0;
  double present_ms_ = 0, present_max_ms_ = 0, unchanged_ms_ = 0;
  bool lost_ = false;
  uint32_t offset_ = 0;
  int lock_fd_ = -1;
};

}  // namespace

}  // namespace host

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {
// The lock file's name while this process holds it (a plain array, so that
// the exit on a lost display, which runs no destructors, can still use it).
char g_lock_path[512] = "";
void remove_lock_file() {
  if (g_lock_path[0]) ::unlink(g_lock_path);
}

// One copy per user: an exclusive lock on a file in the runtime folder. The
// holder removes the file when it lets go; whoever locks a file that was
// removed meanwhile (it opened it just before) tries again on the new one.
bool SdlBackend::another_instance_running() {
  if (lock_fd_ >= 0) return false;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  const std::string path =
      std::string(dir && *dir ? dir : "/tmp") + "/draventhal-" + std::to_string(getuid()) + ".lock";
  for (int attempt = 0; attempt < 5; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return true;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      lock_fd_ = fd;
      // A name too long to keep is not removed at exit (never a cut one).
      if (path.size() < sizeof g_lock_path) std::memcpy(g_lock_path, path.c_str(), path.size() + 1);
      return false;
    }
    close(fd);
  }
  return false;
}
void SdlBackend::release_instance_lock() {
  if (lock_fd_ < 0) return;
  remove_lock_file();
  g_lock_path[0] = 0;
  close(lock_fd_);
  lock_fd_ = -1;
}
}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
  auto b = std::make_unique<SdlBackend>();
  if (!b->init()) return nullptr;
  return b;
}

}  // namespace host
