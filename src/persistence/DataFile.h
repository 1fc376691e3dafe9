#pragma once
// The save file's bytes: a Data record as an MS-NRBF stream and back.
//
// Written: the header (root 1), our library as id 2, the Data class record (id 1) with its 20 members
// and their values, the eight flag arrays as Boolean arrays with ids 3 to 10, the end record.
// Read: any MS-NRBF stream whose root is a class named "Data", from any library; members are taken by
// name, unknown ones ignored, and a known member that is missing, null or of an unusable type leaves its
// field as it was (with a warning), so a partly odd file loses only what it must.
//
// Reader and writer share two limits, so the game never writes a save that it would refuse to read: a
// flag array holds at most kMaxFlags entries (longer ones are cut on reading, refused on writing), and
// the whole stream at most kMaxSaveFileBytes, which the longest writable record stays far below. The cut
// matters for a stream whose arrays are one shared object: read, it becomes eight arrays, and written
// back at full length those could pass the byte limit.

#include "persistence/Data.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

/// The display name of the library that declares Data, as the BinaryLibrary record carries it.
inline constexpr std::string_view kDataLibraryName =
    "Hallpass, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The most entries a flag array of the save holds: far beyond any level or item count.
inline constexpr std::size_t kMaxFlags = 4096;
/// The largest stream the reader takes; a save is a few hundred bytes.
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t(1) << 20;

/// Why `data` cannot be written as a save the reader takes back whole; empty when it can.
std::string CheckEncodable(const Data& data);

/// The stream of `data`. Check it with CheckEncodable first: an over-long array is written as it is.
std::vector<std::uint8_t> EncodeData(const Data& data);

struct DecodeResult {
    std::string error;                 ///< empty when the stream was read as a Data
    std::vector<std::string> warnings; ///< members that were left as they were, and why
    bool ok() const { return error.empty(); }
};

/// Reads `bytes` over `data`: only members found with a usable value change it. On an error `data` is
/// unchanged. A stream over kMaxSaveFileBytes is refused; a flag array over kMaxFlags is cut to it, with
/// a warning.
DecodeResult DecodeData(std::span<const std::uint8_t> bytes, Data& data);

} // namespace hp
