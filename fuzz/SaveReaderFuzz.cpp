// Any bytes as a save file: the reader ends in a Data or a clear error, never in a crash, a hang or a
// read out of bounds; and what it reads, written again, reads back the same.

#include "persistence/DataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    hp::Data data;
    const hp::DecodeResult result = hp::DecodeData(std::span<const std::uint8_t>(bytes, size), data);
    if (!result.ok()) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> again = hp::EncodeData(data);
    hp::Data back;
    if (!hp::DecodeData(again, back).ok() || hp::EncodeData(back) != again) std::abort();
    return 0;
}
