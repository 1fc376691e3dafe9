#pragma once
// Hand-built MS-NRBF streams for the tests, byte by byte as the record grammar lays them out, written
// independently of the game's own writer so that each can check the other.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace hp::test {

/// Record type bytes.
enum Rec : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kLibrary = 12,
    kNullMultiple256 = 13,
    kNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

/// Binary type bytes of member type infos.
enum Bt : std::uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

/// Primitive type bytes.
enum Pt : std::uint8_t {
    kBoolean = 1,
    kByte = 2,
    kChar = 3,
    kDecimal = 5,
    kDouble = 6,
    kInt16 = 7,
    kInt32 = 8,
    kInt64 = 9,
    kSByte = 10,
    kSingle = 11,
    kTimeSpan = 12,
    kDateTime = 13,
    kUInt16 = 14,
    kUInt32 = 15,
    kUInt64 = 16,
    kPtString = 18,
};

struct Bytes {
    std::vector<std::uint8_t> b;

    Bytes& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    template <class T> Bytes& Le(T v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    Bytes& I32(std::int32_t v) { return Le(v); }
    /// A length-prefixed string with its 7-bit encoded length.
    Bytes& Str(std::string_view s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        do {
            U8(static_cast<std::uint8_t>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
            n >>= 7;
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }

    // --- records ---
    Bytes& Header(std::int32_t rootId = 1, std::int32_t headerId = -1) {
        return U8(kHeader).I32(rootId).I32(headerId).I32(1).I32(0);
    }
    Bytes& Library(std::int32_t id, std::string_view name) { return U8(kLibrary).I32(id).Str(name); }
    Bytes& End() { return U8(kMessageEnd); }
    Bytes& ClassInfo(std::int32_t id, std::string_view name, const std::vector<std::string>& members) {
        I32(id).Str(name).I32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members)
            Str(m);
        return *this;
    }
    /// Member type infos for members that are all primitives or primitive arrays: (binary type, primitive).
    Bytes& Types(const std::vector<std::pair<Bt, Pt>>& types) {
        for (auto [bt, pt] : types)
            U8(bt);
        for (auto [bt, pt] : types)
            if (bt == kPrimitive || bt == kPrimitiveArray) U8(pt);
        return *this;
    }
    Bytes& Ref(std::int32_t id) { return U8(kMemberReference).I32(id); }
    Bytes& String(std::int32_t id, std::string_view s) { return U8(kObjectString).I32(id).Str(s); }
    Bytes& Bools(std::int32_t id, const std::vector<bool>& v) {
        U8(kArraySinglePrimitive).I32(id).I32(static_cast<std::int32_t>(v.size())).U8(kBoolean);
        for (bool x : v)
            U8(x ? 1 : 0);
        return *this;
    }
};

} // namespace hp::test
