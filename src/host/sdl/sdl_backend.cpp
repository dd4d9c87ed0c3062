// SDL2 backend: one window showing the 640 x 480 8-bit frame scaled to the
// window with its aspect kept, keys translated to Windows virtual-key codes,
// mouse positions in logical pixels.
#include "host/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/backend_base.h"
#include "host/sdl/sdl_keys.h"

namespace host {

namespace {

class SdlBackend final : public BackendBase {
 public:
  ~SdlBackend() override { shutdown(); }
  const char* name() const override { return "sdl"; }

  bool init() {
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
    SDL_DisplayMode mode;
    int w = kScreenW, h = kScreenH;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      // As large as fits on the desktop in whole steps of the game's size.
      int sx = (mode.w - 40) / kScreenW, sy = (mode.h - 80) / kScreenH;
      int s = sx < sy ? sx : sy;
      if (s > 1) { w *= s; h *= s; }
    }
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    if (!make_renderer()) return false;
    SDL_StartTextInput();
    show_frame();
    return true;
  }

  void close_window() override { shutdown(); }

  bool set_fullscreen(bool on) override {
    if (!window_) return false;
    // The desktop's own mode with the frame scaled to it: the game's 640 x 480
    // x 8 picture fills the screen without a mode switch that could fail.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (on) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowGrab(window_, SDL_TRUE);
    } else {
      SDL_SetWindowGrab(window_, SDL_FALSE);
    }
    show_frame();
    return true;
  }

  bool display_lost() override { return lost_; }

  bool restore_display() override {
    if (!window_) return false;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    if (!make_renderer()) return false;
    lost_ = false;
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
        dst[x] = i == 0 ? 0u
                        : 0xFF000000u | (uint32_t(palette[i].r) << 16) | (uint32_t(palette[i].g) << 8) | palette[i].b;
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
      if (SDL_ShowMessageBox(&data, &id) != 0) return IDNO;
      return id;
    }
    std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window_);
    return IDOK;
  }

  bool another_instance_running() override;
  uint64_t physical_memory() override { return static_cast<uint64_t>(SDL_GetSystemRAM()) << 20; }
  int audio_device_count() override {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    int n = SDL_GetNumAudioDevices(0);
    return n < 0 ? 0 : n;
  }

 protected:
  void show_frame() override {
    if (!texture_ || lost_) return;
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
      lut[i] = 0xFF000000u | (uint32_t(palette_[i].r) << 16) | (uint32_t(palette_[i].g) << 8) | palette_[i].b;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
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
      case SDL_QUIT:
        ev = {EventType::Close, 0, 0};
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: ev = {EventType::Activate, 1, 0}; return true;
          case SDL_WINDOWEVENT_FOCUS_LOST: ev = {EventType::Activate, 0, 0}; return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: ev = {EventType::Paint, 0, 0}; return true;
          case SDL_WINDOWEVENT_CLOSE: ev = {EventType::Close, 0, 0}; return true;
          default: return false;
        }
      case SDL_RENDER_DEVICE_RESET:
        lost_ = true;
        return false;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int vk = vk_from_sdl(e.key.keysym.sym, e.key.keysym.scancode);
        if (vk == 0) return false;
        bool down = e.type == SDL_KEYDOWN;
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
          if (s[0] < 0x80) { cp = s[0]; s += 1; }
          else if ((s[0] & 0xE0) == 0xC0 && s[1]) { cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F); s += 2; }
          else { ++s; while ((*s & 0xC0) == 0x80) ++s; continue; }
          if (cp > 0xFF) continue;
          if (first) { ev = {EventType::Char, cp, 0}; first = false; }
          else push_event({EventType::Char, cp, 0});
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
      default:
        return false;
    }
  }

  bool make_renderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, kScreenW, kScreenH);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
    return texture_ != nullptr;
  }

  void set_mouse(int x, int y) {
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
    if (lock_fd_ >= 0) release_instance_lock();
  }
  void release_instance_lock();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  bool lost_ = false;
  uint32_t offset_ = 0;
  int lock_fd_ = -1;
};

}  // namespace

}  // namespace host

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {
// One copy per user: an exclusive lock on a file in the runtime folder.
bool SdlBackend::another_instance_running() {
  if (lock_fd_ >= 0) return false;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/draventhal-" + std::to_string(getuid()) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return true;
  }
  lock_fd_ = fd;
  return false;
}
void SdlBackend::release_instance_lock() {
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
