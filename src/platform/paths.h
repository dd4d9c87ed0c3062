// The one path layer: the game names its files the way its data does
// ("RESFILES\UI.RES", ".\savegame\current.sav", "D:\movies\intro.flc") and
// this layer turns them into real paths under the installation folder.
// Backslashes become separators, each component is matched without regard to
// case, and a name can never climb out of the installation folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// The installation folder (default: the current folder).
void set_install_dir(const std::string& dir);
const std::string& install_dir();
// The folder that stands for the game CD; names with a drive prefix
// ("D:\...") resolve under it, and are refused while it is unset.
void set_cd_dir(const std::string& dir);
const std::string& cd_dir();

// The real path for a game name, or "" when the name is refused (it climbs
// out with "..", is absolute, or names a drive while no CD folder is set).
std::string game_path(std::string_view name);
// The real path of a game file that is there (a file or a folder), else "".
std::string find_game_file(std::string_view name);

// While one lives (on its thread), each folder is asked for its state and
// listed at most once: a loader that opens many files of one folder in a row
// (the characters' files at start) matches its names in the folder as it was
// at the first of them (a file made since may go unseen), instead of asking
// again for every name.
class FolderBatch {
 public:
  FolderBatch();
  ~FolderBatch();
  FolderBatch(const FolderBatch&) = delete;
  FolderBatch& operator=(const FolderBatch&) = delete;

 private:
  FolderBatch* outer_;
};

// True for a name that may stand as a single component inside a folder the
// game chooses (a saved-game name, a file name from a peer): not empty, no
// separators, no "." or "..", no control characters.
bool is_safe_component(std::string_view name);

// fopen through the path layer; null when the name is refused.
FILE* game_fopen(std::string_view name, const char* mode);
bool game_file_exists(std::string_view name);
// Reads a whole file; false when missing, refused or unreadable.
[[nodiscard]] bool read_game_file(std::string_view name, std::vector<uint8_t>& out);
// Writes a whole file safely: into a temporary file beside it, flushed, then
// renamed over the old one, so a failed write never loses the previous file.
[[nodiscard]] bool write_game_file_atomic(std::string_view name, const void* data, size_t size);
// The same for a file named by a path of the host (outside the game's names:
// a tool's output file): written to PATH.tmp~ beside it, flushed, synced and
// renamed over it, so that a failure or a kill at any moment leaves either
// the previous file or the new one, never a part.
[[nodiscard]] bool write_file_atomic(const std::string& path, const void* data, size_t size);
// A whole game file that lives only for this run (the network game's copy of
// the saved game), written beside and renamed over as above, so that a
// reader never meets a part, but not synced: it is written while the other
// machines wait on this one, and a sync on a busy disk (which may have to
// write out everything other programs left dirty) can take longer than the
// others wait for a silent machine before they take it for departed.
[[nodiscard]] bool write_game_file_unsynced(std::string_view name, const void* data, size_t size);
// Removes the temporary files ("NAME.tmp~") that a run killed in the middle of
// write_file_atomic leaves in a folder; the files they were to replace stay
// as they were, and one that a running writer holds stays too (the writer
// locks its temporary file with flock from its opening until the rename).
// Answers how many were removed.
int remove_temp_files(const std::string& dir);
// The same for the one temporary file of PATH (PATH.tmp~); true when it went.
bool remove_temp_file_of(const std::string& path);
// Reads exactly n bytes at offset off of an open file descriptor; false on a
// short read or an error.
[[nodiscard]] bool pread_full(int fd, void* buf, size_t n, uint64_t off);
// Creates the folders of a game name's parent path as needed.
[[nodiscard]] bool make_game_dirs(std::string_view name);

// A character's file name, "scenes\\id<id>.<ext>" (ext of at most 8
// characters), put together without a format: a start names some 350.
struct SceneIdName {
  char text[32];
  const char* c_str() const { return text; }
};
SceneIdName scene_id_name(int32_t id, const char* ext);

}  // namespace dv
