#pragma once
// Gender of a character: picks the toilet and gym-locker stacks and the death sound. Set in the level.

#include "platform/content/FieldCodec.h"

#include <cstdint>

namespace hp {

enum class Gender : std::int32_t {
    MALE = 0,
    FEMALE = 1,
};

HP_ENUM(Gender, {"MALE", 0}, {"FEMALE", 1});

} // namespace hp
