// The file cache: keeps up to eight data files open after their users have
// closed them, hands a cached file back (rewound) when the same name is
// opened again, and closes the least recently used one when the process runs
// out of file handles. Data files are looked for in the installation folder
// first, then under the CD prefix.
#pragma once
#include <cstdio>

constexpr int FILE_CACHE_MAX = 8;

void InitFileCache();
// A stream, or null. Streams opened for writing ("w", "a", "+") are never
// kept open: their close really closes.
FILE* CachedFopen(const char* name, const char* mode);
// A read-only descriptor, or -1.
int CachedOpen(const char* name);
int CachedFclose(FILE* stream);
int CachedClose(int handle);
// 0 when the name is a known resource or a file that exists (installation
// folder or CD), else -1.
int LocateFile(const char* name);
void EvictCachedFile();
// Really closes every cached file and empties the cache; a file still in use
// stays open for its user, whose close then closes it.
void CloseCachedFiles();

namespace dv {
// Whether the game CD is unavailable (SoundService::no_cd; without sound the
// CD counts as present).
int NoCdAudioQuery();
// State for the tests.
int file_cache_size();
bool file_caching_on();
int cached_file_count();  // entries holding an open file
}  // namespace dv
