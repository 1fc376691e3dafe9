/*
 * Turns an MS-NRBF byte stream into a Document of objects keyed by id, and appends records of the
 * same format to a byte buffer. Read() runs a Parser, which pulls bounds-checked values from a
 * Cursor and stores each string, class instance and array in the document; a value that holds
 * another object keeps just that object's id. Counts found in the stream are tested against Limits
 * or the bytes left before memory is set aside for them. Writer works the other way but checks
 * nothing, so its caller keeps the order that the parser expects.
 */
#include "persistence/Nrbf.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {
// The web build's libc++ 13 lacks std::bit_cast; the builtin behind it is there.
template <class To, class From> constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
    // Copies the bits and does not convert the number: 0x3F800000 becomes 1.0f, where a
    // static_cast would give 1065353216.0f.
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}
} // namespace

namespace hp::nrbf {

// --- values and objects ---

std::optional<bool> Value::AsBoolean() const {
    // Strict about the type: an Int32 holding 1 gives nullopt, not true.
    if (kind == Kind::Primitive && type == PrimitiveType::Boolean) return integer != 0;
    return std::nullopt;
}

// Signed types are held in `integer` and unsigned ones in `unsignedInteger`, as ReadPrimitive
// fills them. Char, TimeSpan and DateTime also sit in `integer` but fall to the default, so they
// are not mistaken for plain numbers.
std::optional<std::int64_t> Value::AsInteger() const {
    if (kind != Kind::Primitive) return std::nullopt;
    switch (type) {
    case PrimitiveType::SByte:
    case PrimitiveType::Int16:
    case PrimitiveType::Int32:
    case PrimitiveType::Int64:
        return integer;
    case PrimitiveType::Byte:
    case PrimitiveType::UInt16:
    case PrimitiveType::UInt32:
    case PrimitiveType::UInt64:
        // Only a UInt64 can be this large; past 2^63 - 1 the cast would turn it negative.
        if (unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(unsignedInteger);
    default:
        return std::nullopt;
    }
}

std::optional<double> Value::AsReal() const {
    if (kind != Kind::Primitive) return std::nullopt;
    if (type == PrimitiveType::Single || type == PrimitiveType::Double) return real;
    // Tested before AsInteger so that a UInt64 above the signed range still gives a number.
    // Integers beyond 2^53 may be rounded, as a double cannot hold them all.
    if (type == PrimitiveType::Byte || type == PrimitiveType::UInt16 || type == PrimitiveType::UInt32 ||
        type == PrimitiveType::UInt64)
        return static_cast<double>(unsignedInteger);
    if (auto i = AsInteger()) return static_cast<double>(*i);
    return std::nullopt;
}

// The static string gives the returned reference something that outlives the call when the object,
// a string or an array, has no class info.
const std::string& Object::ClassName() const {
    static const std::string none;
    return info ? info->name : none;
}

// Pairs names with values by position. With a repeated name the first wins, and nullptr means no
// such member, or an object that is not a class instance. The pointer leads into `values`, so it
// is good only while that vector is left unchanged.
const Value* Object::Member(std::string_view name) const {
    if (kind != Kind::Class || !info) return nullptr;
    for (std::size_t i = 0; i < info->memberNames.size() && i < values.size(); ++i)
        if (info->memberNames[i] == name) return &values[i];
    return nullptr;
}

// True for a one-dimensional, zero-based array of bare primitives, whichever record type brought
// it. For types with a FixedSize the elements are then in `raw`; Char and Decimal elements are in
// `values`.
bool Object::IsPrimitiveVector(PrimitiveType type) const {
    return kind == Kind::Array && lengths.size() == 1 && lowerBounds.size() == 1 && lowerBounds[0] == 0 &&
           elementType == BinaryType::Primitive && elementPrimitive == type;
}

const Object* Document::Find(std::int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

// nullptr for a null or a primitive. In a document that Read() completed, a reference always leads
// to an object, because Finish has checked each one.
const Object* Document::Resolve(const Value& value) const {
    return value.IsReference() ? Find(value.objectId) : nullptr;
}

// Zero marks the types of varying length. ReadPrimitiveElements chooses by this result between
// `raw` and `values`, so changing an entry here also changes where such arrays are stored.
std::size_t FixedSize(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
        return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
        return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
        return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
        return 8;
    default:
        return 0;
    }
}

// --- the reader ---
// The parser throws Failure internally; Read() turns it into the error text. Nothing else sees it.

namespace {

// Does not derive from std::exception, so a handler for that type would let it pass.
struct Failure {
    std::string message;
};

// Type 4 is not assigned in the format, and 17 is Null, which has no value to read. String (18)
// passes here; the places where it may not stand refuse it themselves.
bool IsPrimitiveType(std::uint8_t t) { return t >= 1 && t <= 18 && t != 4 && t != 17; }

// Forward-only reader over bytes it does not own, which must outlive it. pos_ never passes the
// end, because Take is the only method that moves it and calls Need first; left() depends on that,
// since its subtraction would otherwise wrap.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t left() const { return bytes_.size() - pos_; }

    // The position reported is that of the next unread byte: after a bad byte at 10 has been
    // taken, the text says 11. Callers that want the start of a record save position() beforehand
    // and throw Failure themselves.
    [[noreturn]] void Fail(const std::string& what) const {
        throw Failure{what + " (at byte " + std::to_string(pos_) + ")"};
    }

    // Compares with what is left instead of adding n to pos_, so a huge n cannot overflow the
    // test.
    void Need(std::size_t n, const char* what) const {
        if (left() < n)
            Fail(std::string("the stream ends inside ") + what + ": " + std::to_string(n) +
                 " bytes needed, " + std::to_string(left()) + " left");
    }

    // The span is a view into the input, not a copy; whoever keeps the bytes must copy them.
    std::span<const std::uint8_t> Take(std::size_t n, const char* what) {
        Need(n, what);
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

    std::uint8_t U8(const char* what) { return Take(1, what)[0]; }

    // Builds the value byte by byte, low byte first, so neither the host's byte order nor
    // alignment matters: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300. For a signed T the last cast
    // brings back the sign, so the single byte FF read as int8_t is -1.
    template <class T> T Le(const char* what) {
        auto s = Take(sizeof(T), what);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::uint64_t>(s[i]) << (8 * i);
        if constexpr (std::is_same_v<T, float>)
            return BitCast<float>(static_cast<std::uint32_t>(v));
        else if constexpr (std::is_same_v<T, double>)
            return BitCast<double>(v);
        else
            return static_cast<T>(v);
    }

    std::int32_t I32(const char* what) { return Le<std::int32_t>(what); }

    /// A count that must not be negative.
    std::int32_t Count(const char* what) {
        const std::int32_t n = I32(what);
        // Callers cast the result to size_t, where -1 would become the largest count there is.
        if (n < 0) Fail(std::string(what) + " is negative (" + std::to_string(n) + ")");
        return n;
    }

    /// A length-prefixed string: the length in 7-bit groups, low group first, at most five bytes.
    std::string String(const char* what) {
        // Each byte gives seven bits and its top bit says that another follows: AC 02 is 0x2C + (2
        // << 7) = 300.
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = U8(what);
            // The fifth byte lands at bit 28, so three bits are all that fit below 2^31. The test
            // also refuses a set continuation bit there, which is what ends the loop after five
            // bytes at the latest.
            if (i == 4 && b > 0x07) Fail(std::string("the length of ") + what + " is out of range");
            length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Take refuses a length beyond the end of the stream before the string is allocated.
        auto s = Take(length, what);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }

    /// One UTF-8 encoded character.
    std::int64_t Utf8Char() {
        // The lead byte tells how many continuation bytes follow, each adding six bits. E2 82 AC
        // has two: 0xE2 & 0x0F = 2, then (2 << 6) | 0x02 = 130, then (130 << 6) | 0x2C = 8364,
        // which is U+20AC.
        const std::uint8_t lead = U8("a Char");
        if (lead < 0x80) return lead;
        int extra = 0;
        if ((lead & 0xe0) == 0xc0) {
            extra = 1;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3;
        } else {
            Fail("a Char is not UTF-8");
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1f, 0x0f or 0x07 for one, two or
        // three further bytes.
        std::uint32_t cp = lead & (0x3f >> extra);
        for (int i = 0; i < extra; ++i) {
            const std::uint8_t b = U8("a Char");
            if ((b & 0xc0) != 0x80) Fail("a Char is not UTF-8");
            cp = (cp << 6) | (b & 0x3f);
        }
        return cp;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Good for one stream: counters, class metadata and collected references are never reset. It keeps
// references to the limits and the document, so both must outlive it, and the document is filled
// as reading goes on, which leaves it partial after a Failure.
class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, const Limits& limits, Document& doc)
        : c_(bytes), limits_(limits), doc_(doc) {}

    void Run() {
        if (c_.left() == 0) throw Failure{"the stream is empty"};
        if (c_.U8("the header") != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            throw Failure{"not an MS-NRBF stream: it does not begin with a serialization header"};
        doc_.rootId = c_.I32("the header");
        doc_.headerId = c_.I32("the header");
        const std::int32_t major = c_.I32("the header");
        const std::int32_t minor = c_.I32("the header");
        if (major != 1 || minor != 0)
            c_.Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));

        // Only MessageEnd leaves the loop normally. A stream that stops without it fails in U8,
        // and bytes after it are not looked at.
        for (;;) {
            const std::size_t at = c_.position();
            const std::uint8_t rt = c_.U8("a record");
            switch (static_cast<RecordType>(rt)) {
            case RecordType::MessageEnd:
                Finish();
                return;
            case RecordType::BinaryLibrary:
                ReadLibrary();
                break;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                // The returned id is not needed here, as ReadObject has already put the object
                // into the document.
                ReadObject(static_cast<RecordType>(rt));
                break;
            default:
                throw Failure{"record type " + std::to_string(rt) +
                              " cannot stand at the top level (at byte " + std::to_string(at) + ")"};
            }
        }
    }

private:
    /// Counts nesting while an object is read inside another one's values.
    struct Depth {
        // Bounds the recursion ReadObject, ReadValues, ReadValueRecord, ReadObject, which would
        // otherwise let the stream decide how much stack is used. When this constructor throws,
        // its destructor does not run and depth_ stays raised; that has no effect, since the
        // Failure ends the parse.
        explicit Depth(Parser& p) : p_(p) {
            if (++p_.depth_ > p_.limits_.maxDepth)
                p_.c_.Fail("objects are nested more than " + std::to_string(p_.limits_.maxDepth) + " deep");
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    // References may stand before the object they name, so an unknown id is an error only now that
    // no more objects can come.
    void Finish() {
        if (!doc_.Find(doc_.rootId))
            throw Failure{"the root object " + std::to_string(doc_.rootId) + " is not in the stream"};
        for (std::int32_t id : references_)
            if (!doc_.Find(id))
                throw Failure{"a reference to object " + std::to_string(id) +
                              ", which the stream never defines"};
    }

    // The budget covers the whole stream, not one object. values_ never exceeds maxValues, so the
    // subtraction cannot wrap, while adding n first could overflow. With a limit of 100 and 90
    // spent, 10 more pass and 11 fail.
    void SpendValues(std::size_t n) {
        if (n > limits_.maxValues - values_)
            c_.Fail("more than " + std::to_string(limits_.maxValues) + " values in the stream");
        values_ += n;
    }

    void ReadLibrary() {
        const std::int32_t id = c_.I32("a library record");
        std::string name = c_.String("a library name");
        if (doc_.libraries.size() >= limits_.maxObjects)
            c_.Fail("more than " + std::to_string(limits_.maxObjects) + " libraries in the stream");
        if (!doc_.libraries.emplace(id, std::move(name)).second)
            c_.Fail("library " + std::to_string(id) + " is defined twice");
    }

    // A library record has to come before the class that names it. ReadValueRecord accepts such
    // records between values, so a nested class can still bring its own library along.
    const std::string& Library(std::int32_t id) {
        auto it = doc_.libraries.find(id);
        if (it == doc_.libraries.end())
            c_.Fail("a class names library " + std::to_string(id) + ", not yet defined");
        return it->second;
    }

    // Class and array readers call this before reading their contents, so a repeated id is refused
    // early, and they go on filling the returned object while nested objects are added to the same
    // map.
    Object& Add(std::int32_t id, Object::Kind kind) {
        if (doc_.objects.size() >= limits_.maxObjects)
            c_.Fail("more than " + std::to_string(limits_.maxObjects) + " objects in the stream");
        auto [it, fresh] = doc_.objects.try_emplace(id);
        if (!fresh) c_.Fail("object " + std::to_string(id) + " is defined twice");
        it->second.id = id;
        it->second.kind = kind;
        return it->second; // elements of an unordered_map stay where they are as it grows
    }

    PrimitiveType ReadPrimitiveType(const char* what) {
        const std::uint8_t t = c_.U8(what);
        if (!IsPrimitiveType(t))
            c_.Fail("primitive type " + std::to_string(t) + " is not a type of the format");
        return static_cast<PrimitiveType>(t);
    }

    // The type decides which field is filled: Boolean, Char, signed integers, TimeSpan and
    // DateTime go to `integer`, unsigned ones to `unsignedInteger`, Single and Double to `real`,
    // Decimal and String to `text`. The As... accessors of Value read from the same fields, so
    // both sides must change together.
    Value ReadPrimitive(PrimitiveType type) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.type = type;
        switch (type) {
        case PrimitiveType::Boolean:
            // Any non-zero byte counts as true and is stored as 1.
            v.integer = c_.U8("a Boolean") != 0;
            break;
        case PrimitiveType::Byte:
            v.unsignedInteger = c_.U8("a Byte");
            break;
        case PrimitiveType::SByte:
            v.integer = c_.Le<std::int8_t>("an SByte");
            break;
        case PrimitiveType::Char:
            v.integer = c_.Utf8Char();
            break;
        case PrimitiveType::Decimal:
            v.text = c_.String("a Decimal");
            break;
        case PrimitiveType::String:
            v.text = c_.String("a String");
            break;
        case PrimitiveType::Double:
            v.real = c_.Le<double>("a Double");
            break;
        case PrimitiveType::Single:
            v.real = c_.Le<float>("a Single");
            break;
        case PrimitiveType::Int16:
            v.integer = c_.Le<std::int16_t>("an Int16");
            break;
        case PrimitiveType::Int32:
            v.integer = c_.Le<std::int32_t>("an Int32");
            break;
        case PrimitiveType::Int64:
            v.integer = c_.Le<std::int64_t>("an Int64");
            break;
        // The 64 bits are kept as they stand, with no conversion to a duration or a date.
        case PrimitiveType::TimeSpan:
            v.integer = c_.Le<std::int64_t>("a TimeSpan");
            break;
        case PrimitiveType::DateTime:
            v.integer = c_.Le<std::int64_t>("a DateTime");
            break;
        case PrimitiveType::UInt16:
            v.unsignedInteger = c_.Le<std::uint16_t>("a UInt16");
            break;
        case PrimitiveType::UInt32:
            v.unsignedInteger = c_.Le<std::uint32_t>("a UInt32");
            break;
        case PrimitiveType::UInt64:
            v.unsignedInteger = c_.Le<std::uint64_t>("a UInt64");
            break;
        default:
            c_.Fail("primitive type " + std::to_string(static_cast<int>(type)) + " has no value");
        }
        return v;
    }

    /// One value written as a record. Returns how many nulls the record stands for (0 for a value).
    std::size_t ReadValueRecord(Value& out) {
        for (;;) {
            const std::size_t at = c_.position();
            const std::uint8_t rt = c_.U8("a value");
            switch (static_cast<RecordType>(rt)) {
            case RecordType::BinaryLibrary:
                ReadLibrary();
                continue; // may precede the object that uses it
            case RecordType::ObjectNull:
                // `out` is left as the caller made it: a default Value is how a null is held.
                return 1;
            case RecordType::ObjectNullMultiple256: {
                const std::uint8_t n = c_.U8("a run of nulls");
                // Zero is this method's answer for "a value was read", so an empty run returned as
                // it is would pass for one.
                if (n == 0) c_.Fail("an empty run of nulls");
                return n;
            }
            case RecordType::ObjectNullMultiple: {
                const std::int32_t n = c_.Count("a run of nulls");
                if (n == 0) c_.Fail("an empty run of nulls");
                return static_cast<std::size_t>(n);
            }
            case RecordType::MemberPrimitiveTyped:
                out = ReadPrimitive(ReadPrimitiveType("a typed value"));
                return 0;
            case RecordType::MemberReference:
                out.kind = Value::Kind::Reference;
                out.objectId = c_.I32("a reference");
                references_.push_back(out.objectId);
                return 0;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                // Lives until the nested object, with all it contains, has been read.
                Depth depth(*this);
                out.kind = Value::Kind::Reference;
                // An inline object goes into the document like any other, and this slot keeps its
                // id. It needs no entry in references_, because ReadObject has just added it.
                out.objectId = ReadObject(static_cast<RecordType>(rt));
                return 0;
            }
            default:
                throw Failure{"record type " + std::to_string(rt) + " cannot stand for a value (at byte " +
                              std::to_string(at) + ")"};
            }
        }
    }

    /// `count` values; with `info`, a typed class's members, whose primitives are written bare.
    void ReadValues(std::size_t count, const ClassInfo* info, std::vector<Value>& out) {
        // Spent before any value is read: a run of nulls takes a few bytes yet can stand for
        // millions of values, so the size of the stream alone does not bound the memory used.
        SpendValues(count);
        // Each value takes at least one byte, except inside a run of nulls: reserve no more than the
        // bytes left could hold.
        out.reserve(std::min(count, c_.left()));
        std::size_t nulls = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (nulls > 0) {
                --nulls;
                out.emplace_back();
                continue;
            }
            // memberTypes and memberPrimitives are sized only for typed classes, so `typed` has to
            // be tested first. Without type information each value, primitives included, comes as
            // a record.
            if (info && info->typed && info->memberTypes[i] == BinaryType::Primitive) {
                out.push_back(ReadPrimitive(info->memberPrimitives[i]));
                continue;
            }
            Value v;
            const std::size_t n = ReadValueRecord(v);
            // n includes the current slot. With count 5 and a run of 3 found at i = 1, 3 <= 4
            // passes: this pass stores the first null, `nulls` = 2 fills slots 2 and 3, and slot 4
            // reads the next record.
            if (n > count - i) c_.Fail("a run of " + std::to_string(n) + " nulls overruns its object");
            if (n > 0) nulls = n - 1;
            out.push_back(std::move(v));
        }
    }

    /// An object record (the record type already read); returns its id.
    std::int32_t ReadObject(RecordType rt) {
        switch (rt) {
        case RecordType::ClassWithId: {
            const std::int32_t id = c_.I32("a ClassWithId record");
            const std::int32_t metadataId = c_.I32("a ClassWithId record");
            // The metadata id is that of an earlier object, not of a class: the new object shares
            // that one's ClassInfo and carries no names or types of its own.
            auto it = classes_.find(metadataId);
            if (it == classes_.end())
                c_.Fail("ClassWithId refers to the class of object " + std::to_string(metadataId) +
                        ", which comes before no such object");
            return ReadClassValues(id, it->second);
        }
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembers: {
            // The four records differ in two ways: typed ones list their member types, and system
            // ones carry no library id.
            const bool typed = rt == RecordType::ClassWithMembersAndTypes ||
                               rt == RecordType::SystemClassWithMembersAndTypes;
            const bool system =
                rt == RecordType::SystemClassWithMembersAndTypes || rt == RecordType::SystemClassWithMembers;
            auto info = std::make_shared<ClassInfo>();
            const std::int32_t id = c_.I32("a class record");
            info->name = c_.String("a class name");
            const std::int32_t memberCount = c_.Count("a member count");
            if (static_cast<std::size_t>(memberCount) > limits_.maxMembers)
                c_.Fail("class " + info->name + " has " + std::to_string(memberCount) +
                        " members, more than " + std::to_string(limits_.maxMembers));
            c_.Need(static_cast<std::size_t>(memberCount), "the member names"); // one byte each at least
            info->memberNames.reserve(memberCount);
            for (std::int32_t i = 0; i < memberCount; ++i)
                info->memberNames.push_back(c_.String("a member name"));
            if (typed) ReadMemberTypes(*info);
            // The library id comes after the names and types, so it has to be read at this point,
            // and the values follow it directly.
            if (!system) info->libraryName = Library(c_.I32("a library id"));
            return ReadClassValues(id, std::move(info));
        }
        case RecordType::BinaryObjectString: {
            const std::int32_t id = c_.I32("a string record");
            std::string text = c_.String("a string");
            Add(id, Object::Kind::String).text = std::move(text);
            return id;
        }
        case RecordType::ArraySinglePrimitive: {
            const std::int32_t id = c_.I32("an array record");
            const std::int32_t length = c_.Count("an array length");
            Object& array = Add(id, Object::Kind::Array);
            array.lengths = {length};
            array.lowerBounds = {0};
            array.elementType = BinaryType::Primitive;
            array.elementPrimitive = ReadPrimitiveType("an array's element type");
            // Strings have an array record of their own, ArraySingleString, whose elements are
            // records.
            if (array.elementPrimitive == PrimitiveType::String)
                c_.Fail("an array of primitives cannot hold strings");
            ReadPrimitiveElements(array, static_cast<std::size_t>(length));
            return id;
        }
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: {
            const std::int32_t id = c_.I32("an array record");
            const std::int32_t length = c_.Count("an array length");
            Object& array = Add(id, Object::Kind::Array);
            array.lengths = {length};
            array.lowerBounds = {0};
            // The elements of both kinds are read alike, as records; the element type is only
            // noted for the caller and not compared with what arrives.
            array.elementType = rt == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
            ReadValues(static_cast<std::size_t>(length), nullptr, array.values);
            return id;
        }
        case RecordType::BinaryArray:
            return ReadBinaryArray();
        default:
            c_.Fail("record type " + std::to_string(static_cast<int>(rt)) + " is not an object");
        }
    }

    // Two passes, because the format lists the type bytes of all members first and the additional
    // information after them, in the same order. For an Int32, a String and a Single member that
    // is three type bytes and then two primitive-type bytes.
    void ReadMemberTypes(ClassInfo& info) {
        const std::size_t n = info.memberNames.size();
        info.typed = true;
        info.memberTypes.resize(n);
        // Null fills the entries of members that have no primitive type, so both lists keep one
        // entry per member.
        info.memberPrimitives.resize(n, PrimitiveType::Null);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t t = c_.U8("the member types");
            if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
                c_.Fail("member " + info.memberNames[i] + " has an unknown type " + std::to_string(t));
            info.memberTypes[i] = static_cast<BinaryType>(t);
        }
        for (std::size_t i = 0; i < n; ++i)
            ReadTypeInfo(info.memberTypes[i], info.memberPrimitives[i]);
    }

    /// The additional type information that follows some binary types.
    void ReadTypeInfo(BinaryType type, PrimitiveType& primitive) {
        switch (type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            primitive = ReadPrimitiveType("a member's primitive type");
            if (type == BinaryType::Primitive && primitive == PrimitiveType::String)
                c_.Fail("a primitive member cannot be a String");
            break;
        case BinaryType::SystemClass:
            // Read to move past it: the declared class name is neither kept nor compared with the
            // object that arrives.
            c_.String("a member's class name");
            break;
        case BinaryType::Class:
            // The name and the id are both dropped. The id is not looked up, so it may name a
            // library that is defined later.
            c_.String("a member's class name");
            c_.I32("a member's library id");
            break;
        default:
            break;
        }
    }

    std::int32_t ReadClassValues(std::int32_t id, std::shared_ptr<const ClassInfo> info) {
        Object& object = Add(id, Object::Kind::Class);
        object.info = info;
        // Registered before the values are read, since an object nested in this one may already
        // refer to its class: in a linked list, node 1 can hold node 2 inline as a ClassWithId
        // naming object 1.
        classes_.try_emplace(id, info);
        ReadValues(info->memberNames.size(), info.get(), object.values);
        return id;
    }

    // Elements of fixed size are kept as the stream's own little-endian bytes in `raw` and are not
    // charged to the value budget, as the bytes left already bound them.
    void ReadPrimitiveElements(Object& array, std::size_t count) {
        if (const std::size_t size = FixedSize(array.elementPrimitive)) {
            // Divides because count * size could overflow. With 10 bytes left and 4-byte elements
            // the quotient is 2, so 3 elements are refused.
            if (count > c_.left() / size)
                c_.Fail("the stream ends inside an array of " + std::to_string(count) + " elements of " +
                        std::to_string(size) + " bytes: " + std::to_string(c_.left()) + " bytes left");
            auto s = c_.Take(count * size, "an array's elements");
            array.raw.assign(s.begin(), s.end());
            return;
        }
        // Char and Decimal elements have no fixed size; each takes one byte at least.
        c_.Need(count, "an array's elements");
        SpendValues(count);
        array.values.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            array.values.push_back(ReadPrimitive(array.elementPrimitive));
    }

    // The general array record, for any rank and lower bounds. The elements of all dimensions end
    // up in one flat list: lengths 3 and 4 take count from 1 to 3 to 12. A zero length makes the
    // array empty whatever the other lengths are.
    std::int32_t ReadBinaryArray() {
        const std::int32_t id = c_.I32("an array record");
        const std::uint8_t arrayType = c_.U8("an array record");
        if (arrayType > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset))
            c_.Fail("unknown array kind " + std::to_string(arrayType));
        const std::int32_t rank = c_.I32("an array's rank");
        if (rank < 1 || rank > limits_.maxRank)
            c_.Fail("an array's rank of " + std::to_string(rank) + " is out of range");
        Object& array = Add(id, Object::Kind::Array);
        array.arrayType = static_cast<BinaryArrayType>(arrayType);
        std::uint64_t count = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            const std::int32_t length = c_.Count("an array length");
            array.lengths.push_back(length);
            // Held at 2^32 so the product cannot overflow; the element checks refuse anything that large.
            count =
                std::min<std::uint64_t>(count * static_cast<std::uint64_t>(length), std::uint64_t(1) << 32);
        }
        // Only the offset kinds carry lower bounds in the stream; reading them for the others
        // would swallow the element type. The others get zeros, so lowerBounds has one entry per
        // dimension either way.
        const bool offset = array.arrayType == BinaryArrayType::SingleOffset ||
                            array.arrayType == BinaryArrayType::JaggedOffset ||
                            array.arrayType == BinaryArrayType::RectangularOffset;
        for (std::int32_t i = 0; i < rank; ++i)
            array.lowerBounds.push_back(offset ? c_.I32("a lower bound") : 0);
        const std::uint8_t t = c_.U8("an array's element type");
        if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
            c_.Fail("unknown element type " + std::to_string(t));
        array.elementType = static_cast<BinaryType>(t);
        ReadTypeInfo(array.elementType, array.elementPrimitive);
        if (array.elementType == BinaryType::Primitive)
            ReadPrimitiveElements(array, static_cast<std::size_t>(count));
        else
            ReadValues(static_cast<std::size_t>(count), nullptr, array.values);
        return id;
    }

    Cursor c_;
    const Limits& limits_;
    Document& doc_;
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> classes_; ///< metadata by object id
    std::vector<std::int32_t> references_; ///< checked once the whole stream is in
    std::size_t values_ = 0;
    int depth_ = 0;
};

} // namespace

// Reports bad input through `error` instead of an exception.
ReadResult Read(std::span<const std::uint8_t> bytes, const Limits& limits) {
    ReadResult result;
    try {
        Parser(bytes, limits, result.document).Run();
    } catch (const Failure& f) {
        result.error = f.message;
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while reading the stream";
    } catch (const std::length_error&) {
        // Containers throw length_error, not bad_alloc, when asked for more than their max_size().
        result.error = "out of memory while reading the stream";
    }
    // Objects read before the failure are dropped, so a caller never sees a half-filled document.
    if (!result.ok()) result.document = Document{};
    return result;
}

// --- the writer ---

void Writer::Header(std::int32_t rootId, std::int32_t headerId) {
    // Writer methods append to `bytes` without checking the order. For the parser above to accept
    // the result, the header comes first, a library before the classes that name it, a class's
    // values right after its record, and MessageEnd last.
    Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(headerId);
    Int32(1); // major version
    Int32(0); // minor version
}

void Writer::Library(std::int32_t libraryId, std::string_view name) {
    Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
    Int32(libraryId);
    String(name);
}

// Writes the description of the class and none of its values. The caller follows with one value
// per member in the same order: bare for Primitive members (Int32, Single, Boolean), as a record
// such as MemberReference for the others.
void Writer::ClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                      std::span<const Member> members, std::int32_t libraryId) {
    Byte(static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes));
    Int32(objectId);
    String(name);
    Int32(static_cast<std::int32_t>(members.size()));
    for (const Member& m : members)
        String(m.name);
    // Separate loops because names, type bytes and additional information are three consecutive
    // lists in the format; ReadMemberTypes relies on that layout.
    for (const Member& m : members)
        Byte(static_cast<std::uint8_t>(m.type));
    // Additional information is written for these two types alone, so the other members should be
    // of types that need none, such as String.
    for (const Member& m : members)
        if (m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray)
            Byte(static_cast<std::uint8_t>(m.primitive));
    Int32(libraryId);
}

// Low byte first, matching Cursor::Le: -2 becomes FE FF FF FF. The cast to unsigned makes the
// shifts work on the plain bit pattern.
void Writer::Int32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Sends the bit pattern, not the rounded number: 1.0f goes out as 00 00 80 3F.
void Writer::Single(float value) { Int32(static_cast<std::int32_t>(BitCast<std::uint32_t>(value))); }

// One bare byte without a record type, which suits both a Primitive member and an array element.
void Writer::Boolean(bool value) { Byte(value ? 1 : 0); }

// The object may be written later, but it has to be there before MessageEnd, or Finish refuses the
// stream.
void Writer::MemberReference(std::int32_t objectId) {
    Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
    Int32(objectId);
}

// The length stands before the element type, as the parser reads them. Each flag takes a whole
// byte, so {true, false} ends in 01 00 after a length of 2.
void Writer::BooleanArray(std::int32_t objectId, const std::vector<bool>& values) {
    Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
    Int32(objectId);
    Int32(static_cast<std::int32_t>(values.size()));
    Byte(static_cast<std::uint8_t>(PrimitiveType::Boolean));
    for (bool v : values)
        Boolean(v);
}

void Writer::MessageEnd() { Byte(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

// The length counts bytes, not characters, in groups of seven bits with the low group first: 200
// becomes C8 01. The do-while still writes one zero byte for an empty text, which the reader needs
// as its length.
void Writer::String(std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    do {
        std::uint8_t b = length & 0x7f;
        length >>= 7;
        if (length) b |= 0x80;
        Byte(b);
    } while (length);
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace hp::nrbf
