// Loaded with LD_PRELOAD by the tests that kill a program while it writes a
// file: an fwrite of more than 4 KB goes out in pieces of 4 KB, each flushed
// to the file and followed by a pause of DV_SLOW_WRITE_MS milliseconds (20
// without it), so that a kill lands in the middle of the write.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef size_t (*fwrite_fn)(const void*, size_t, size_t, FILE*);

size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
  static fwrite_fn real = NULL;
  if (!real) real = (fwrite_fn)dlsym(RTLD_NEXT, "fwrite");
  const size_t total = size * count;
  if (size == 0 || total <= 4096) return real(data, size, count, f);
  const char* env = getenv("DV_SLOW_WRITE_MS");
  const long ms = env ? atol(env) : 20;
  const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  const char* p = (const char*)data;
  size_t done = 0;
  while (done < total) {
    const size_t piece = total - done < 4096 ? total - done : 4096;
    const size_t n = real(p + done, 1, piece, f);
    done += n;
    if (n < piece) break;
    fflush(f);
    nanosleep(&pause, NULL);
  }
  return done / size;
}
