// Putting a new log file in place of the old one: through a hidden temporary and a rename, so that a
// failed save leaves the last good file as it was; in place only where the directory cannot take a new
// file but the file itself may be written; and the sweep of temporaries that killed saves left behind.
#pragma once
#include <ctime>
#include <string>

namespace logbook {

enum class SaveResult {
  saved,      // the file holds the new bytes, on the disk
  untouched,  // nothing written: the old file (or none) is as it was
  cut,        // rewritten in place and failed after the truncation: the old file is lost
};

// The temporaries of a save of `name` are `.NAME.saving-PID-XXXXXX` beside it.
std::string temporary_prefix(const std::string& name);

// Writes `bytes` as the file `name` of the current directory (base::replace_file; through a symlink, its
// target). Never replaces a file that this user may not write, nor writes to anything but a regular file.
// When the directory cannot take the temporary and the file is a regular file this user may write, the
// file is rewritten in place once the file system and the file size limit have room for the bytes:
// truncated, written, flushed to the disk (not atomic: a failure then gives `cut`). A new file gets the
// old one's permissions, and its owner and group where the process may (root); a file that did not exist
// the usual ones under the umask. After a save through a temporary, leftovers of earlier saves of `name`
// are removed (remove_leftovers).
SaveResult save_file(const std::string& name, const std::string& bytes);

// Removes the temporaries of `name` that killed saves left (base::remove_stale_temporaries: the saving
// process gone, the file this user's, unlocked, last changed more than a minute before `now`); nothing
// else.
void remove_leftovers(const std::string& name, std::time_t now);

}  // namespace logbook
