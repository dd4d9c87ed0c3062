/*
 * Connects the sound engine to files, the memory pool and error output. A sound number becomes
 * either a locked resource handle or an open descriptor, and the read functions work on such
 * descriptors. A SoundMemBlock owns the handle stored in it: resizing, freeing and assigning hand
 * the old handle to give_back, while AllocSoundMemBlock and InitSoundMemBlock simply overwrite it,
 * so those two need a block that holds nothing.
 */
#include "sound/sound_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/app.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/resfile.h"

namespace {

bool is_resource(int32_t h) { return (h & RES_HANDLE_BIT) != 0; }

// Gives a block's handle back to the pool (a resource is unlocked and
// released, a memory block freed).
void give_back(int32_t h) {
  if (h == 0) return;
  const MemHandle m = static_cast<MemHandle>(h);
  if (is_resource(h)) {
    // Takes off the lock that LoadWaveResource put on before the resource is released.
    MemSetAttr(m, MEM_LOCKED, 0);
    MemRelease(m);
  } else {
    MemFree(m);
  }
}

}  // namespace

// The number's range picks the folder, tested from the lowest up: 12 gives wave00\12.WAV and 20000
// gives wave20\20000.WAV. Only 499 depends on for_file.
std::string WaveFileName(int32_t n, bool for_file) {
  char buf[64];
  if (for_file && n == 499) {
    std::snprintf(buf, sizeof buf, "%d.wav", n);
  } else if (n < 10000) {
    std::snprintf(buf, sizeof buf, "wave00\\%d.WAV", n);
  } else if (n < 20000) {
    std::snprintf(buf, sizeof buf, "wave10\\%d.WAV", n);
  } else if (n < 30000) {
    std::snprintf(buf, sizeof buf, "wave20\\%d.WAV", n);
  } else if (n < 38400) {
    std::snprintf(buf, sizeof buf, "%swave30\\%d.WAV", szDataPrefix, n);
  } else if (n < 50000) {
    std::snprintf(buf, sizeof buf, "%swave384\\%d.WAV", szDataPrefix, n);
  } else {
    std::snprintf(buf, sizeof buf, "waveloop\\%d.WAV", n);
  }
  return buf;
}

int32_t LoadWaveResource(int32_t n) {
  if (n < 0) return 0;
  const ResHandle h = PreloadResource(WaveFileName(n, false).c_str(), 0);
  if (h <= 0) return 0;
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  return h;
}

int32_t OpenWaveFile(int32_t n) {
  if (n < 0) return -1;
  return CachedOpen(WaveFileName(n, true).c_str());
}

void CloseWaveFile(int32_t handle) {
  if (handle >= 0) CachedClose(handle);
}

int64_t SeekWaveFile(int32_t handle, int64_t offset, int origin) {
  if (handle < 0) return -1;
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return ::lseek(handle, offset, whence);
}

int32_t ReadWaveFile(int32_t handle, void* buffer, int32_t count) {
  if (handle < 0 || count <= 0) return 0;
  int32_t done = 0;
  // read may deliver less than asked, so it is repeated until the count is met; end of file and an
  // error both end the loop with a short count.
  while (done < count) {
    const ssize_t r = ::read(handle, static_cast<uint8_t*>(buffer) + done, size_t(count - done));
    if (r <= 0) break;
    done += int32_t(r);
  }
  return done;
}

int32_t ReadWaveFileAt(int32_t handle, void* buffer, int32_t count, int64_t offset) {
  if (handle < 0 || count <= 0 || offset < 0) return 0;
  int32_t done = 0;
  while (done < count) {
    const ssize_t r = ::pread(handle, static_cast<uint8_t*>(buffer) + done, size_t(count - done), offset + done);
    if (r <= 0) break;
    done += int32_t(r);
  }
  return done;
}

void InitSoundMemBlock(SoundMemBlock* b) { *b = SoundMemBlock{}; }

void AllocSoundMemBlock(SoundMemBlock* b, int32_t size) {
  *b = SoundMemBlock{};
  if (size <= 0) return;
  const MemHandle h = MemAlloc(size);
  if (h <= 0) return;
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  b->handle = h;
  b->size = size;
}

// Moves the contents to a new block, keeping as many bytes as fit in both sizes: 100 bytes resized
// to 60 keep the first 60. A size of 0 or less empties the block.
void ResizeSoundMemBlock(SoundMemBlock* b, int32_t size) {
  SoundMemBlock fresh;
  AllocSoundMemBlock(&fresh, size);
  if (fresh.handle && b->handle) {
    // Both raw pointers are fetched after the allocation and used under the pool lock.
    dv::PoolLock lock(dv::pool_mutex());
    const uint8_t* from = SoundMemBlockPointer(b);
    uint8_t* to = SoundMemBlockPointer(&fresh);
    if (from && to) std::memcpy(to, from, size_t(std::min(size, SoundMemBlockSize(b))));
  }
  give_back(b->handle);
  *b = fresh;
}

void FreeSoundMemBlock(SoundMemBlock* b) {
  give_back(b->handle);
  *b = SoundMemBlock{};
}

// Takes ownership of the handle. A resource is loaded first so that its size can be read; if that
// fails, the block holds the handle with size 0.
int32_t AssignSoundMemBlock(SoundMemBlock* b, int32_t handle) {
  int32_t size = 0;
  if (handle != 0) {
    if (is_resource(handle)) {
      size = LoadResourceOnDemand(static_cast<MemHandle>(handle)) > 0 ? MemSize(static_cast<MemHandle>(handle)) : 0;
    } else {
      size = MemSize(static_cast<MemHandle>(handle));
    }
  }
  // Assigning the handle already held only refreshes the size; giving it back here would free what
  // the block goes on using.
  if (b->handle != handle) give_back(b->handle);
  b->handle = handle;
  b->size = size < 0 ? 0 : size;
  return handle;
}

int32_t ReadIntoSoundMemBlock(SoundMemBlock* b, int32_t file, int32_t offset, int32_t count) {
  uint8_t* p = SoundMemBlockPointer(b);
  // The sum is taken in 64 bits because offset + count can exceed the 32-bit range.
  if (!p || offset < 0 || count < 0 || int64_t(offset) + count > b->size) return -1;
  return ReadWaveFile(file, p + offset, count);
}

uint8_t* SoundMemBlockPointer(const SoundMemBlock* b) {
  if (!b || b->handle == 0) return nullptr;
  return static_cast<uint8_t*>(MemDeref(static_cast<MemHandle>(b->handle)));
}

int32_t SoundMemBlockSize(const SoundMemBlock* b) { return b && b->handle ? b->size : 0; }
int32_t SoundMemBlockInUse(const SoundMemBlock* b) { return b && b->handle != 0; }
void LockSoundMemBlock(SoundMemBlock*, int) {}

int32_t GetSoundConfig(void*, const char*, int32_t, int32_t dflt) { return dflt; }
int32_t SoundClock(void*) { return 1; }

namespace {
std::mutex g_reported_mutex;
std::set<int32_t> g_reported;
}  // namespace

void SoundFormatError(int32_t key, const char* message) {
  {
    std::lock_guard<std::mutex> l(g_reported_mutex);
    // insert reports false for a number already in the set, so a second message for the same
    // number is dropped even if its text differs.
    if (!g_reported.insert(key).second) return;
  }
  // The unrecognised file names its sound as the message always did; the
  // other refusals add the number.
  if (std::strcmp(message, "Invalid audio file format") == 0)
    std::fprintf(stderr, "Invalid audio file format: %d\n", key);
  else
    std::fprintf(stderr, "%s (sound %d)\n", message, key);
}

void ResetSoundFormatErrors() {
  std::lock_guard<std::mutex> l(g_reported_mutex);
  g_reported.clear();
}
