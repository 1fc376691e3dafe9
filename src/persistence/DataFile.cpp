/*
 * Converts a Data record to an MS-NRBF stream and back, driven by one table that pairs member
 * names with pointers to fields. Encoding walks the table three times: for the member
 * descriptions, for the values, and for the flag arrays those values refer to. Decoding parses the
 * stream, checks its root, then looks up the table's names one by one and fills a copy that
 * replaces the caller's record at the end. The type of the field pointer selects the wire type on
 * writing and the conversion on reading.
 */
#include "persistence/DataFile.h"

#include "persistence/Nrbf.h"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

namespace hp {
namespace {

using Field = std::variant<int Data::*, bool Data::*, float Data::*, std::vector<bool> Data::*>;

// The name is both what is written and the key looked up on reading, so changing one makes
// existing saves report that member as missing.
struct MemberField {
    const char* name;
    Field field;
};

// The members of Data in the order the file carries them.
const std::array<MemberField, 20> kMembers{{
    {"currentCostumeIndex", &Data::currentCostumeIndex},
    {"currentHairColorIndex", &Data::currentHairColorIndex},
    {"currentEyesColorIndex", &Data::currentEyesColorIndex},
    {"currentHatIndex", &Data::currentHatIndex},
    {"costumeUnlocked", &Data::costumeUnlocked},
    {"hatUnlocked", &Data::hatUnlocked},
    {"hairColorUnlocked", &Data::hairColorUnlocked},
    {"eyesColorUnlocked", &Data::eyesColorUnlocked},
    {"level", &Data::level},
    {"currentLevel", &Data::currentLevel},
    {"dumpster", &Data::dumpster},
    {"sewers", &Data::sewers},
    {"ground", &Data::ground},
    {"gameRated", &Data::gameRated},
    {"launchCount", &Data::launchCount},
    {"farClipPlane", &Data::farClipPlane},
    {"masterVolume", &Data::masterVolume},
    {"musicVolume", &Data::musicVolume},
    {"SFXVolume", &Data::SFXVolume},
    {"qualityIndex", &Data::qualityIndex},
}};

// Arrays are numbered upward from kFirstArrayId, so the root and library ids stay below it to keep
// the ids distinct.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstArrayId = 3;

// The visitor has one overload for each pointer type in Field. A type added to Field does not
// compile here until it has an overload too, but EncodeData would take it for a flag array unless
// given its own branch.
nrbf::Writer::Member WireMember(const MemberField& m) {
    using nrbf::BinaryType;
    using nrbf::PrimitiveType;
    struct Visit {
        const char* name;
        nrbf::Writer::Member operator()(int Data::*) const {
            return {name, BinaryType::Primitive, PrimitiveType::Int32};
        }
        nrbf::Writer::Member operator()(bool Data::*) const {
            return {name, BinaryType::Primitive, PrimitiveType::Boolean};
        }
        nrbf::Writer::Member operator()(float Data::*) const {
            return {name, BinaryType::Primitive, PrimitiveType::Single};
        }
        nrbf::Writer::Member operator()(std::vector<bool> Data::*) const {
            return {name, BinaryType::PrimitiveArray, PrimitiveType::Boolean};
        }
    };
    return std::visit(Visit{m.name}, m.field);
}

/// A boxed primitive that was written as its own object (a system class such as System.Int32 with the one
/// member m_value) stands for its value. Unwrapped once, so references can never lead round in a circle.
const nrbf::Value& Unboxed(const nrbf::Document& doc, const nrbf::Value& v) {
    // Both the empty library name and the System. prefix are required, so a class from a named
    // library is not unwrapped even if its name starts that way.
    const nrbf::Object* o = doc.Resolve(v);
    if (o && o->kind == nrbf::Object::Kind::Class && o->info && o->info->libraryName.empty() &&
        o->ClassName().starts_with("System."))
        if (const nrbf::Value* inner = o->Member("m_value");
            inner && inner->kind == nrbf::Value::Kind::Primitive)
            return *inner;
    return v;
}

// Indexed by the numeric value of the enum, so the names must stay in that order. A value past the
// end gives an empty text.
const char* TypeName(nrbf::PrimitiveType t) {
    static constexpr const char* kNames[] = {
        "",      "Boolean", "Byte",     "Char",     "",       "Decimal", "Double", "Int16", "Int32", "Int64",
        "SByte", "Single",  "TimeSpan", "DateTime", "UInt16", "UInt32",  "UInt64", "Null",  "String"};
    const auto i = static_cast<std::size_t>(t);
    return i < std::size(kNames) ? kNames[i] : "";
}

std::string Describe(const nrbf::Document& doc, const nrbf::Value& v) {
    // Null and inline primitives are settled before Resolve, so the check after it catches
    // references that lead to no object.
    if (v.IsNull()) return "null";
    if (v.kind == nrbf::Value::Kind::Primitive) return std::string("a ") + TypeName(v.type);
    const nrbf::Object* o = doc.Resolve(v);
    if (!o) return "a reference to nothing";
    switch (o->kind) {
    case nrbf::Object::Kind::String:
        return "a string";
    case nrbf::Object::Kind::Array:
        return "an array that is not a Boolean array";
    default:
        return "an object of class " + o->ClassName();
    }
}

/// Reads one member's value into its field; returns why it could not, or an empty text. What was read
/// only in part is said in `note`.
std::string ReadMember(const nrbf::Document& doc, const nrbf::Value& raw, Data& data, const Field& field,
                       std::string& note) {
    // Unboxing first lets the overloads below treat a boxed 7 just like an inline 7.
    const nrbf::Value& v = Unboxed(doc, raw);
    struct Visit {
        const nrbf::Document& doc;
        const nrbf::Value& v;
        Data& data;
        std::string& note;
        std::string operator()(int Data::*f) const {
            auto i = v.AsInteger();
            if (!i) return "expected an Int32, found " + Describe(doc, v);
            // Checked before the cast, so 2147483648, one past the largest Int32, is reported and
            // the field keeps its value instead of being changed by the narrowing.
            if (*i < std::numeric_limits<std::int32_t>::min() ||
                *i > std::numeric_limits<std::int32_t>::max())
                return "the value " + std::to_string(*i) + " does not fit an Int32";
            data.*f = static_cast<int>(*i);
            return {};
        }
        std::string operator()(bool Data::*f) const {
            auto b = v.AsBoolean();
            if (!b) return "expected a Boolean, found " + Describe(doc, v);
            data.*f = *b;
            return {};
        }
        std::string operator()(float Data::*f) const {
            // Whether the number is finite is not checked here; GameData::ApplyData does that
            // before the store takes it.
            auto r = v.AsReal();
            if (!r) return "expected a Single, found " + Describe(doc, v);
            data.*f = static_cast<float>(*r);
            return {};
        }
        std::string operator()(std::vector<bool> Data::*f) const {
            // Members that refer to the same array object each get their own copy of its flags.
            const nrbf::Object* array = doc.Resolve(v);
            if (!array || !array->IsPrimitiveVector(nrbf::PrimitiveType::Boolean))
                return "expected a Boolean array, found " + Describe(doc, v);
            // Entries past the limit index nothing the game has; kept, they could not be written back.
            std::vector<bool> flags(std::min(array->raw.size(), kMaxFlags));
            // A cut array is still stored, so this goes into note and not into the returned
            // reason. With 5000 entries the field gets 4096.
            if (flags.size() < array->raw.size())
                note = "has " + std::to_string(array->raw.size()) + " entries; only the first " +
                       std::to_string(kMaxFlags) + " are kept";
            // Any nonzero byte counts as true: the bytes 0, 1, 2 become false, true, true.
            for (std::size_t i = 0; i < flags.size(); ++i)
                flags[i] = array->raw[i] != 0;
            data.*f = std::move(flags);
            return {};
        }
    };
    return std::visit(Visit{doc, v, data, note}, field);
}

/// The bytes EncodeData writes for `data`, counted without writing them.
std::size_t EncodedSize(const Data& data) {
    std::size_t flags = 0;
    for (const MemberField& m : kMembers)
        if (auto a = std::get_if<std::vector<bool> Data::*>(&m.field)) flags += (data.**a).size();
    // The records around the flags are always the same size: measure them once, with empty arrays.
    static const std::size_t frame = EncodeData(Data{}).size();
    // A flag takes one byte in the stream, so eight arrays of 10 flags add 80 bytes to the frame.
    return frame + flags;
}

} // namespace

std::string CheckEncodable(const Data& data) {
    for (const MemberField& m : kMembers)
        if (auto a = std::get_if<std::vector<bool> Data::*>(&m.field); a && (data.**a).size() > kMaxFlags)
            return std::string(m.name) + " has " + std::to_string((data.**a).size()) +
                   " entries, more than a save holds (" + std::to_string(kMaxFlags) + ")";
    // With the arrays already checked, the flags come to at most 8 times 4096, or 32768 bytes,
    // against a limit of 1048576. This total would matter if the table or kMaxFlags grew.
    if (const std::size_t size = EncodedSize(data); size > kMaxSaveFileBytes)
        return "the save would be " + std::to_string(size) + " bytes, more than a save holds";
    return {};
}

std::vector<std::uint8_t> EncodeData(const Data& data) {
    std::array<nrbf::Writer::Member, kMembers.size()> members;
    for (std::size_t i = 0; i < kMembers.size(); ++i)
        members[i] = WireMember(kMembers[i]);

    nrbf::Writer w;
    w.Header(kRootId, -1);
    w.Library(kLibraryId, kDataLibraryName);
    w.ClassWithMembersAndTypes(kRootId, "Data", members, kLibraryId);
    std::int32_t nextArrayId = kFirstArrayId;
    // The values carry no names of their own, so they must follow the order of the member
    // descriptions. Arrays leave only a reference here; their contents come after the whole class
    // record.
    for (const MemberField& m : kMembers) {
        if (auto f = std::get_if<int Data::*>(&m.field))
            w.Int32(data.**f);
        else if (auto b = std::get_if<bool Data::*>(&m.field))
            w.Boolean(data.**b);
        else if (auto s = std::get_if<float Data::*>(&m.field))
            w.Single(data.**s);
        else
            w.MemberReference(nextArrayId++);
    }
    // Restarting the count and walking the table in the same order gives each array the id its
    // reference announced: costumeUnlocked 3, hatUnlocked 4, and so on to ground with 10.
    nextArrayId = kFirstArrayId;
    for (const MemberField& m : kMembers)
        if (auto a = std::get_if<std::vector<bool> Data::*>(&m.field))
            w.BooleanArray(nextArrayId++, data.**a);
    w.MessageEnd();
    // The bytes belong to the writer, so without the move the return would copy them.
    return std::move(w.bytes);
}

DecodeResult DecodeData(std::span<const std::uint8_t> bytes, Data& data) {
    DecodeResult result;
    // Tested before parsing, so an oversized stream costs no parsing work.
    if (bytes.size() > kMaxSaveFileBytes) {
        result.error = "the file is " + std::to_string(bytes.size()) + " bytes, far more than a saved game";
        return result;
    }
    nrbf::ReadResult read = nrbf::Read(bytes);
    if (!read.ok()) {
        result.error = read.error;
        return result;
    }
    const nrbf::Document& doc = read.document;
    const nrbf::Object* root = doc.Root();
    if (!root || root->kind != nrbf::Object::Kind::Class || root->ClassName() != "Data") {
        result.error =
            "invalid type: the root object is " +
            (root && root->kind == nrbf::Object::Kind::Class ? "of class " + root->ClassName()
                                                             : std::string("not a class instance")) +
            ", not a Data";
        return result;
    }

    // Starting from a copy of the caller's record gives skipped members their old values, and data
    // stays untouched until the loop has finished.
    Data readInto = data;
    for (const MemberField& m : kMembers) {
        const nrbf::Value* v = root->Member(m.name);
        if (!v) {
            result.warnings.push_back(std::string("member ") + m.name + " is missing; kept as it was");
            continue;
        }
        std::string note;
        // ReadMember assigns a field only after its checks pass, so a reason means the old value
        // is still there, while a note alone means the field was changed.
        if (std::string why = ReadMember(doc, *v, readInto, m.field, note); !why.empty())
            result.warnings.push_back(std::string("member ") + m.name + ": " + why + "; kept as it was");
        else if (!note.empty())
            result.warnings.push_back(std::string("member ") + m.name + " " + note);
    }
    data = std::move(readInto);
    return result;
}

} // namespace hp
