#pragma once
// MS-NRBF, the .NET binary serialization format that the save file is written in.
//
// Read() takes any stream that a writer of the format may produce for plain objects, strings and arrays
// (every record kind of the published grammar except remote method calls) into a flat table of objects
// by id; references stay ids, so nothing ever walks the graph and a cycle of references is harmless.
// Every length is checked against the bytes left and the totals are held to fixed limits, so a truncated
// or hostile stream ends in an error message naming the byte, never in a crash or a huge allocation.
//
// Writer writes the records the save file needs, nothing more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hp::nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

/// A member value or an array element: null, a primitive, or a reference to an object by id. Objects
/// written inline (a nested class, an array, a string) are stored in the table and referenced too.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };

    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::Null; ///< the wire type of a primitive
    std::int64_t integer = 0; ///< Boolean (0/1), Char (code point), SByte..Int64, TimeSpan/DateTime raw
    std::uint64_t unsignedInteger = 0; ///< Byte, UInt16, UInt32, UInt64
    double real = 0.0;                 ///< Single, Double
    std::string text;                  ///< String, Decimal (the decimal's text as written)
    std::int32_t objectId = 0;         ///< what a reference points at

    bool IsNull() const { return kind == Kind::Null; }
    bool IsReference() const { return kind == Kind::Reference; }
    /// Boolean only.
    std::optional<bool> AsBoolean() const;
    /// Any integer type (signed or unsigned) whose value fits in 64 signed bits.
    std::optional<std::int64_t> AsInteger() const;
    /// Single or Double, or any integer type.
    std::optional<double> AsReal() const;
};

/// The metadata of a class record, shared by every ClassWithId that refers back to it.
struct ClassInfo {
    std::string name;
    std::string libraryName; ///< empty for system classes
    std::vector<std::string> memberNames;
    bool typed = false;                          ///< the record carried member types
    std::vector<BinaryType> memberTypes;         ///< when typed
    std::vector<PrimitiveType> memberPrimitives; ///< when typed: for Primitive and PrimitiveArray members
};

/// An object of the stream, by its id: a class instance, an array or a string.
struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };

    Kind kind = Kind::Class;
    std::int32_t id = 0;

    // --- class instances ---
    std::shared_ptr<const ClassInfo> info;
    /// Class: member values in member order. Array: the elements, unless they are stored in `raw`.
    std::vector<Value> values;

    // --- arrays ---
    BinaryArrayType arrayType = BinaryArrayType::Single;
    std::vector<std::int32_t> lengths;     ///< one per dimension
    std::vector<std::int32_t> lowerBounds; ///< one per dimension (all 0 unless an offset array)
    BinaryType elementType = BinaryType::Object;
    PrimitiveType elementPrimitive = PrimitiveType::Null; ///< for primitive elements
    /// Elements of a fixed-size primitive type, little-endian as stored; `values` is empty then.
    std::vector<std::uint8_t> raw;

    // --- strings ---
    std::string text;

    const std::string& ClassName() const;
    /// The value of the member of that name (the first one), or null when the object has none.
    const Value* Member(std::string_view name) const;
    /// Whether this is a one-dimensional, zero-based array of primitives of `type`.
    bool IsPrimitiveVector(PrimitiveType type) const;
};

/// What the reader allows over a whole stream; beyond it the stream is refused.
struct Limits {
    std::size_t maxObjects = 1u << 16; ///< objects (classes, arrays, strings), and libraries apart
    std::size_t maxValues = 1u << 18;  ///< member values plus elements not stored raw
    std::size_t maxMembers = 1u << 12; ///< members of one class
    int maxDepth = 64;                 ///< objects written inside the values of other objects
    int maxRank = 32;                  ///< dimensions of an array
};

struct Document {
    std::int32_t rootId = 0;
    std::int32_t headerId = 0;
    std::unordered_map<std::int32_t, Object> objects;
    std::unordered_map<std::int32_t, std::string> libraries;

    const Object* Find(std::int32_t id) const;
    const Object* Root() const { return Find(rootId); }
    /// The object a value refers to; null for anything else.
    const Object* Resolve(const Value& value) const;
};

struct ReadResult {
    Document document;
    std::string error; ///< empty when the stream was read
    bool ok() const { return error.empty(); }
};

ReadResult Read(std::span<const std::uint8_t> bytes, const Limits& limits = {});

/// Size in bytes of one element of a fixed-size primitive type; 0 for Char, Decimal and String (written
/// with variable length) and for anything that is not a primitive type of the format.
std::size_t FixedSize(PrimitiveType type);

/// Writes records, little-endian, into `bytes`.
class Writer {
public:
    struct Member {
        std::string_view name;
        BinaryType type;
        PrimitiveType primitive; ///< for Primitive and PrimitiveArray members
    };

    void Header(std::int32_t rootId, std::int32_t headerId);
    void Library(std::int32_t libraryId, std::string_view name);
    /// The record and its metadata (primitive and primitive-array members only); the member values follow,
    /// written by the calls below.
    void ClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                  std::span<const Member> members, std::int32_t libraryId);
    void Int32(std::int32_t value);
    void Single(float value);
    void Boolean(bool value);
    void MemberReference(std::int32_t objectId);
    void BooleanArray(std::int32_t objectId, const std::vector<bool>& values);
    void MessageEnd();

    /// A length-prefixed string: 7-bit encoded length, then the UTF-8 bytes.
    void String(std::string_view text);

    std::vector<std::uint8_t> bytes;

private:
    void Byte(std::uint8_t b) { bytes.push_back(b); }
};

} // namespace hp::nrbf
