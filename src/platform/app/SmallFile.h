#pragma once
// Small text files of the player's own beside the save (keys, settings): read whole with a size limit,
// written through a temporary beside them so that a failed write keeps the old file.

#include <cstddef>
#include <string>

namespace hp {

enum class SmallFileRead {
    Whole,   ///< `text` holds the file
    Missing, ///< nothing at the path
    Damaged, ///< not a regular file, larger than the limit or unreadable; `why` says which
};

/// Only a regular file of at most `maxBytes` is read, so a folder or a device in its place is damage.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& why);

/// Writes `text` to a temporary beside `path` and renames it over `path`. False, with `why` set and the
/// old file whole, when it could not.
bool WriteSmallFile(const std::string& path, const std::string& text, std::string& why);

} // namespace hp
