#pragma once
// The save file's bytes: a Data record as an MS-NRBF stream and back.
//
// Written: the header (root 1), our library as id 2, the Data class record (id 1) with its 20 members
// and their values, the eight flag arrays as Boolean arrays with ids 3 to 10, the end record.
// Read: any MS-NRBF stream whose root is a class named "Data", from any library; members are taken by
// name, unknown ones ignored, and a known member that is missing, null or of an unusable type leaves its
// field as it was (with a warning), so a partly odd file loses only what it must.

#include "persistence/Data.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

/// The display name of the library that declares Data, as the BinaryLibrary record carries it.
inline constexpr std::string_view kDataLibraryName =
    "Hallpass, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<std::uint8_t> EncodeData(const Data& data);

struct DecodeResult {
    std::string error;                 ///< empty when the stream was read as a Data
    std::vector<std::string> warnings; ///< members that were left as they were, and why
    bool ok() const { return error.empty(); }
};

/// Reads `bytes` over `data`: only members found with a usable value change it. On an error `data` is
/// unchanged.
DecodeResult DecodeData(std::span<const std::uint8_t> bytes, Data& data);

} // namespace hp
