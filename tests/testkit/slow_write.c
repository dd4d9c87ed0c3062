// Loaded with LD_PRELOAD by the tests that kill a program while it writes a
// file: an fwrite of more than 4 KB goes out in pieces of 4 KB, each flushed
// to the file and followed by a pause of DV_SLOW_WRITE_MS milliseconds (20
// without it), so that a kill lands in the middle of the write.
//
// With DV_KILL_WRITE=NAME the program is killed in the middle of one write
// instead: the first fwrite into a file whose path ends with "/NAME" writes
// half of its bytes (at least one), flushes them and ends the process with
// SIGKILL, as a kill at that moment would.
//
// With DV_SLOW_SYNC_MS=N every fsync of a file whose path contains one of
// the parts named in DV_SLOW_SYNC_NAME (separated by ':'; every file without
// it) takes N milliseconds longer, as on a disk that other programs keep busy.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef size_t (*fwrite_fn)(const void*, size_t, size_t, FILE*);

static int writes_named(FILE* f, const char* name) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(f));
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  const size_t len = strlen(name), have = (size_t)n;
  return have > len && path[have - len - 1] == '/' && strcmp(path + have - len, name) == 0;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
  static fwrite_fn real = NULL;
  if (!real) real = (fwrite_fn)dlsym(RTLD_NEXT, "fwrite");
  const size_t total = size * count;
  const char* kill_name = getenv("DV_KILL_WRITE");
  if (kill_name && kill_name[0] && total > 0 && writes_named(f, kill_name)) {
    real(data, 1, total > 1 ? total / 2 : 1, f);
    fflush(f);
    raise(SIGKILL);
  }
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

typedef int (*fsync_fn)(int);

static int path_has_part(int fd, const char* parts) {
  if (!parts || !parts[0]) return 1;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  char list[512];
  snprintf(list, sizeof list, "%s", parts);
  for (char* part = strtok(list, ":"); part; part = strtok(NULL, ":"))
    if (strstr(path, part)) return 1;
  return 0;
}

int fsync(int fd) {
  static fsync_fn real = NULL;
  if (!real) real = (fsync_fn)dlsym(RTLD_NEXT, "fsync");
  const char* env = getenv("DV_SLOW_SYNC_MS");
  if (env && path_has_part(fd, getenv("DV_SLOW_SYNC_NAME"))) {
    const long ms = atol(env);
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
  }
  return real(fd);
}
