/*
 * Feeds hand-built byte streams to the reader and checks the object table that comes back, or the
 * reason given when a stream is refused. A test chains builder calls into records, reads the
 * bytes, asserts that the result is ok and then looks objects up by id or follows references
 * through the document. The builder checks nothing, so ids, counts and the order of fields must
 * agree by hand unless their disagreement is what is tested. The later tests turn to streams that
 * must fail, through their content or through the reader's limits.
 */
#include "persistence/Nrbf.h"

#include "persistence/NrbfBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::Bytes;
using namespace test; // record, binary and primitive type bytes

// Reads with the default limits. The limits test calls nrbf::Read itself when it needs to pass its
// own.
nrbf::ReadResult Read(const Bytes& bytes) { return nrbf::Read(bytes.b); }

// Looks an object up by id. A missing id records a failure but does not stop the test, so the
// caller still gets an object to look at. Keep the ReadResult in a local while the reference is in
// use, since the object belongs to its document.
const nrbf::Object& Get(const nrbf::Document& doc, std::int32_t id) {
    const nrbf::Object* o = doc.Find(id);
    EXPECT_NE(o, nullptr) << "object " << id;
    // Static, so that the reference returned for a missing id outlives the call.
    static const nrbf::Object none;
    return o ? *o : none;
}

// --- primitives ---

/// A primitive, the bytes it is written as, and what the reader must make of it.
struct PrimitiveCase {
    // Compared by number with the reader's own primitive type, so the two enums must use the same
    // values.
    Pt type;
    // The payload alone, without a type byte, so that the same bytes can stand bare in a typed
    // class or behind a tag in an untyped one.
    Bytes value;
    // Holds just the one field the type decodes into. Its kind and type are not filled in, and
    // ExpectValues checks those against constants and the case's type instead.
    nrbf::Value expected;
};

// Signed integers, Boolean, Char, TimeSpan and DateTime are expected in this field, and the other
// fields keep their defaults.
nrbf::Value Int(std::int64_t v) {
    nrbf::Value x;
    x.integer = v;
    return x;
}
// Byte and the UInt types are expected here, which lets the largest UInt64 be compared without
// turning into -1.
nrbf::Value Uns(std::uint64_t v) {
    nrbf::Value x;
    x.unsignedInteger = v;
    return x;
}
// Single is widened to double. The comparison is exact, so the cases use 2.5 and 0.25, which
// binary floating point holds without rounding.
nrbf::Value Real(double v) {
    nrbf::Value x;
    x.real = v;
    return x;
}
// A Decimal stays text, so the trailing zero of "-12.50" must survive reading.
nrbf::Value Text(std::string v) {
    nrbf::Value x;
    x.text = std::move(v);
    return x;
}

// The values are picked to show mistakes of sign, width and decoding. Byte 0xfe must give 254
// while SByte 0x80 must give -128. The Char is two UTF-8 bytes for one code point: 0xc3 0xa9 gives
// (0x03 << 6) | 0x29 = 0xe9. The DateTime has bit 62 set and must come back with all 64 bits as
// stored.
std::vector<PrimitiveCase> PrimitiveCases() {
    return {
        {kBoolean, Bytes().U8(1), Int(1)},
        {kByte, Bytes().U8(0xfe), Uns(254)},
        {kChar, Bytes().U8(0xc3).U8(0xa9), Int(0xe9)}, // é in UTF-8
        {kDecimal, Bytes().Str("-12.50"), Text("-12.50")},
        {kDouble, Bytes().Le(2.5), Real(2.5)},
        {kInt16, Bytes().Le<std::int16_t>(-2), Int(-2)},
        {kInt32, Bytes().I32(-100000), Int(-100000)},
        {kInt64, Bytes().Le<std::int64_t>(-5'000'000'000'000), Int(-5'000'000'000'000)},
        {kSByte, Bytes().U8(0x80), Int(-128)},
        {kSingle, Bytes().Le(0.25f), Real(0.25)},
        {kTimeSpan, Bytes().Le<std::int64_t>(36'000'000'000), Int(36'000'000'000)},
        {kDateTime, Bytes().Le<std::int64_t>(0x48d0'0000'1234'5678), Int(0x48d0'0000'1234'5678)},
        {kUInt16, Bytes().Le<std::uint16_t>(65535), Uns(65535)},
        {kUInt32, Bytes().Le<std::uint32_t>(4'000'000'000u), Uns(4'000'000'000u)},
        {kUInt64, Bytes().Le<std::uint64_t>(~0ull), Uns(~0ull)},
    };
}

// Compares an object's values with the cases, position by position, so the stream must have
// written its members in the order of the cases.
void ExpectValues(const nrbf::Object& o, const std::vector<PrimitiveCase>& cases) {
    // Must stop here on a mismatch, because the loop indexes both lists by the same number. It
    // leaves this helper alone, and the calling test goes on.
    ASSERT_EQ(o.values.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const nrbf::Value& v = o.values[i];
        const nrbf::Value& e = cases[i].expected;
        SCOPED_TRACE("primitive type " + std::to_string(cases[i].type));
        EXPECT_EQ(v.kind, nrbf::Value::Kind::Primitive);
        EXPECT_EQ(static_cast<int>(v.type), cases[i].type);
        // All four fields are compared, not just the one in use, so a value that lands in the
        // wrong field fails twice: where it is missing and where it turned up.
        EXPECT_EQ(v.integer, e.integer);
        EXPECT_EQ(v.unsignedInteger, e.unsignedInteger);
        EXPECT_EQ(v.real, e.real);
        EXPECT_EQ(v.text, e.text);
    }
}

TEST(NrbfReadTest, ReadsEveryPrimitiveTypeBareInTypedClassesAndTaggedInUntypedOnes) {
    const auto cases = PrimitiveCases();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < cases.size(); ++i)
        names.push_back("m" + std::to_string(i));

    // A system class with member types: values bare, one after another.
    Bytes typed;
    // The member types come in two runs before the first value: one binary type byte for each
    // member, then one primitive type byte for each. Here every binary type is kPrimitive, so both
    // runs are as long as the list of cases.
    typed.Header().U8(kSystemClassWithMembersAndTypes).ClassInfo(1, "System.Probe", names);
    typed.b.insert(typed.b.end(), cases.size(), kPrimitive);
    for (const auto& c : cases)
        typed.U8(c.type);
    for (const auto& c : cases)
        typed.Append(c.value);
    typed.End();

    // A class without member types: each value a MemberPrimitiveTyped record.
    Bytes untyped;
    // The library record comes before the class that names it. The closing 2 is that library's id,
    // which follows the member names because this class record carries no member types.
    untyped.Header().Library(2, "Probes").U8(kClassWithMembers).ClassInfo(1, "Probe", names).I32(2);
    for (const auto& c : cases)
        untyped.U8(kMemberPrimitiveTyped).U8(c.type).Append(c.value);
    untyped.End();

    // Both layouts must decode to the same values, so one list of expectations serves for both.
    for (const Bytes* stream : {&typed, &untyped}) {
        auto r = Read(*stream);
        ASSERT_TRUE(r.ok()) << r.error;
        ExpectValues(Get(r.document, 1), cases);
    }
    auto r = Read(untyped);
    EXPECT_EQ(Get(r.document, 1).info->libraryName, "Probes");
    // The flag tells that the class record gave no member types, which is why its values had to
    // carry their own.
    EXPECT_EQ(Get(r.document, 1).info->typed, false);
}

// Fixed-size elements can be kept as the bytes of the stream, while Char and Decimal vary in size
// and must be decoded one at a time to find where the array ends.
TEST(NrbfReadTest, PrimitiveArraysKeepFixedSizeElementsRawAndDecodeTheOthers) {
    Bytes s;
    // The root array refers to ids 2, 3 and 4, which are defined after it as records of their own.
    s.Header(1).U8(kArraySingleObject).I32(1).I32(3).Ref(2).Ref(3).Ref(4);
    s.U8(kArraySinglePrimitive).I32(2).I32(2).U8(kInt32).I32(7).I32(-1);
    // The count is of characters, not bytes: these three take 1 + 2 + 3 = 6 bytes.
    s.U8(kArraySinglePrimitive).I32(3).I32(3).U8(kChar).U8('a').U8(0xc3).U8(0xa9).U8(0xe2).U8(0x82).U8(0xac);
    s.U8(kArraySinglePrimitive).I32(4).I32(1).U8(kDecimal).Str("3.1");
    s.End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& ints = Get(r.document, 2);
    // Two Int32 elements stay as eight little-endian bytes, 7 first and then -1 as four 0xff.
    EXPECT_EQ(ints.raw, (std::vector<std::uint8_t>{7, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_TRUE(ints.IsPrimitiveVector(nrbf::PrimitiveType::Int32));
    const auto& chars = Get(r.document, 3);
    ASSERT_EQ(chars.values.size(), 3u);
    EXPECT_EQ(chars.values[0].integer, 'a');
    EXPECT_EQ(chars.values[1].integer, 0xe9);
    // The three bytes give (0x2 << 12) | (0x02 << 6) | 0x2c = 0x20ac.
    EXPECT_EQ(chars.values[2].integer, 0x20ac); // €
    EXPECT_EQ(Get(r.document, 4).values.at(0).text, "3.1");
}

// Each length byte holds seven bits, lowest group first, with the top bit set while more follow.
// 128 is written 80 01, and 20000 is a0 9c 01: 32 + 28 * 128 + 1 * 16384.
TEST(NrbfReadTest, StringLengthsUseSevenBitGroups) {
    // 127 fits one length byte, 128 needs two, 20000 three.
    for (std::size_t n : {0u, 127u, 128u, 20000u}) {
        const std::string text(n, 'x');
        nrbf::Writer w;
        w.String(text);
        // Taking off the text leaves the size of the prefix, which grows at 128 and again at
        // 16384.
        EXPECT_EQ(w.bytes.size() - n, n < 128 ? 1u : n < 16384 ? 2u : 3u) << n;
        // The game's writer and the test's builder must agree byte for byte, so a slip in either
        // one shows here.
        EXPECT_EQ(w.bytes, Bytes().Str(text).b) << n;

        Bytes s;
        s.Header().String(1, text).End();
        auto r = Read(s);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(Get(r.document, 1).text, text);
    }
    // A length of more than 2^31 - 1 is refused, whatever follows.
    Bytes big;
    // Four groups of 0x7f and a last one of 0x0f make 2^32 - 1. No text follows, yet the message
    // must be about the length and not about the stream ending early.
    big.Header().U8(kObjectString).I32(1).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0x0f);
    EXPECT_NE(Read(big).error.find("length"), std::string::npos) << Read(big).error;
}

// --- the record kinds ---

TEST(NrbfReadTest, ClassWithIdReusesTheMetadataOfAnEarlierObject) {
    Bytes s;
    // Objects 5 and 6 are written in place as the two elements of array 1.
    s.Header().Library(2, "Anything at all").U8(kArraySingleObject).I32(1).I32(2);
    s.U8(kClassWithMembersAndTypes)
        .ClassInfo(5, "Point", {"x", "y"})
        .Types({{kPrimitive, kInt32}, {kPrimitive, kSingle}})
        .I32(2);
    // The values of object 5 come right after its library id, bare, because the types were given
    // with the names.
    s.I32(3).Le(1.5f);
    // After its own id 6, the record gives 5, the object whose class it shares. Names, types and
    // library come from there, so just the bare values -4 and 8 follow.
    s.U8(kClassWithId).I32(6).I32(5).I32(-4).Le(8.f);
    s.End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& second = Get(r.document, 6);
    EXPECT_EQ(second.ClassName(), "Point");
    EXPECT_EQ(second.info->libraryName, "Anything at all");
    ASSERT_NE(second.Member("x"), nullptr);
    EXPECT_EQ(second.Member("x")->integer, -4);
    EXPECT_EQ(second.Member("y")->real, 8.0);
    // An object written in place is still kept in the table under its own id, and the array slot
    // holds a reference to it.
    EXPECT_EQ(Get(r.document, 1).values.at(1).objectId, 6);
}

TEST(NrbfReadTest, NullRecordsStandForOneOrManyValues) {
    // 300 elements: a null, 200 nulls, a string, 98 nulls.
    Bytes s;
    s.Header().U8(kArraySingleObject).I32(1).I32(300);
    // The count is one byte in NullMultiple256 and four bytes in NullMultiple. They must add up
    // with the single records to the array's length: 1 + 200 + 1 + 98 = 300.
    s.U8(kObjectNull).U8(kNullMultiple256).U8(200).String(2, "mid").U8(kNullMultiple).I32(98).End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& array = Get(r.document, 1);
    ASSERT_EQ(array.values.size(), 300u);
    // The string follows 1 + 200 nulls, so it sits at index 201 and each other slot must be null.
    for (std::size_t i = 0; i < 300; ++i)
        EXPECT_EQ(array.values[i].IsNull(), i != 201) << i;
    EXPECT_EQ(r.document.Resolve(array.values[201])->text, "mid");

    // Runs of nulls cover class members too.
    Bytes m;
    m.Header().U8(kSystemClassWithMembers).ClassInfo(1, "System.Pair", {"a", "b", "c"});
    // The run of two fills "a" and "b", so the tagged 9 that follows belongs to "c".
    m.U8(kNullMultiple256).U8(2).U8(kMemberPrimitiveTyped).U8(kInt32).I32(9).End();
    auto rm = Read(m);
    ASSERT_TRUE(rm.ok()) << rm.error;
    EXPECT_TRUE(Get(rm.document, 1).Member("b")->IsNull());
    EXPECT_EQ(Get(rm.document, 1).Member("c")->integer, 9);
}

TEST(NrbfReadTest, ReferencesResolveToObjectsBeforeAndAfterThem) {
    Bytes s;
    s.Header()
        .Library(7, "Lib")
        .U8(kClassWithMembersAndTypes)
        .ClassInfo(1, "Holder", {"later", "inline", "strings"});
    // None of these three binary types carries further type information, so the library id follows
    // them at once.
    s.U8(kString).U8(kObject).U8(kStringArray).I32(7);
    s.Ref(4);                               // a string defined after the object
    s.String(2, "inline");                  // a string written in place
    s.U8(kArraySingleString).I32(3).I32(2); // inline array: one reference back, one forward
    s.Ref(2).Ref(4);
    // Id 4 is defined after the holder is complete. The references to it can be followed because
    // they are resolved after the whole stream has been read.
    s.String(4, "later").End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& holder = Get(r.document, 1);
    EXPECT_EQ(r.document.Resolve(*holder.Member("later"))->text, "later");
    EXPECT_EQ(r.document.Resolve(*holder.Member("inline"))->text, "inline");
    const auto* strings = r.document.Resolve(*holder.Member("strings"));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(r.document.Resolve(strings->values.at(0))->text, "inline");
    EXPECT_EQ(r.document.Resolve(strings->values.at(1))->text, "later");
}

TEST(NrbfReadTest, ReferencesRoundInACircleAreReadWithoutWalkingThem) {
    Bytes s;
    // Array 1 holds itself and array 2, which in turn holds array 1.
    s.Header().U8(kArraySingleObject).I32(1).I32(2).Ref(1).Ref(2);
    s.U8(kArraySingleObject).I32(2).I32(1).Ref(1).End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    // Compares addresses: following the reference must lead to the root object itself, not to a
    // copy.
    EXPECT_EQ(r.document.Resolve(Get(r.document, 2).values.at(0)), r.document.Root());
}

// A BinaryArray record gives the id, a shape byte, the rank, one length per dimension, lower
// bounds where the shape has them, and then the element type. The four arrays here change one of
// these at a time.
TEST(NrbfReadTest, BinaryArraysOfEveryShape) {
    Bytes s;
    s.Header().U8(kArraySingleObject).I32(1).I32(4).Ref(2).Ref(3).Ref(4).Ref(5);
    // Single, zero-based: the shape of a bool[].
    s.U8(kBinaryArray).I32(2).U8(0).I32(1).I32(3).U8(kPrimitive).U8(kBoolean).U8(1).U8(0).U8(1);
    // Rectangular 2 x 3 of Int16.
    s.U8(kBinaryArray).I32(3).U8(2).I32(2).I32(2).I32(3).U8(kPrimitive).U8(kInt16);
    // 2 x 3 gives six elements of two bytes, hence the 12 raw bytes expected below.
    for (int i = 0; i < 6; ++i)
        s.Le<std::int16_t>(static_cast<std::int16_t>(i));
    // Single with a lower bound of 1.
    s.U8(kBinaryArray).I32(4).U8(3).I32(1).I32(2).I32(1).U8(kPrimitive).U8(kBoolean).U8(1).U8(1);
    // Jagged: two rows of Boolean arrays, one of them null.
    s.U8(kBinaryArray).I32(5).U8(1).I32(1).I32(2).U8(kPrimitiveArray).U8(kBoolean);
    // The first row is written in place and gets an id of its own, so it can be looked up as
    // object 6.
    s.Bools(6, {true}).U8(kObjectNull).End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(Get(r.document, 2).IsPrimitiveVector(nrbf::PrimitiveType::Boolean));
    EXPECT_EQ(Get(r.document, 2).raw, (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(Get(r.document, 3).lengths, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Get(r.document, 3).raw.size(), 12u);
    // The elements are Int16, but an array of two dimensions does not count as a plain vector.
    EXPECT_FALSE(Get(r.document, 3).IsPrimitiveVector(nrbf::PrimitiveType::Int16));
    // A lower bound of 1 rules it out as well, though it has a single dimension.
    EXPECT_FALSE(Get(r.document, 4).IsPrimitiveVector(nrbf::PrimitiveType::Boolean));
    EXPECT_EQ(Get(r.document, 4).lowerBounds, (std::vector<std::int32_t>{1}));
    ASSERT_EQ(Get(r.document, 5).values.size(), 2u);
    EXPECT_TRUE(Get(r.document, 6).IsPrimitiveVector(nrbf::PrimitiveType::Boolean));
    EXPECT_TRUE(Get(r.document, 5).values[1].IsNull());
}

TEST(NrbfReadTest, ALibraryMayComeJustBeforeTheObjectThatNamesIt) {
    Bytes s;
    s.Header().Library(2, "Outer").U8(kClassWithMembersAndTypes).ClassInfo(1, "Outer", {"inner"});
    // The member's declared type is Object, so its value is a whole record. The 2 is the outer
    // class's library.
    s.U8(kObject).I32(2);
    // This record stands where the value of "inner" is expected. The reader must take in the
    // library and go on to the next record for the value itself.
    s.Library(3, "Inner, Version=2.0.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef");
    s.U8(kClassWithMembersAndTypes).ClassInfo(4, "Inner", {"n"}).Types({{kPrimitive, kByte}}).I32(3).U8(5);
    s.End();
    auto r = Read(s);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto* inner = r.document.Resolve(*Get(r.document, 1).Member("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->info->libraryName,
              "Inner, Version=2.0.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef");
    EXPECT_EQ(inner->Member("n")->unsignedInteger, 5u);
}

// --- streams that are refused ---

Bytes Nested(int depth) {
    Bytes s;
    s.Header();
    // Each array has one element, which is the next array written in place, and the innermost
    // holds a null. Nested(2) is array 1 holding array 2 holding null, so the depth of the stream
    // equals the number of ids.
    for (int i = 0; i < depth; ++i)
        s.U8(kArraySingleObject).I32(i + 1).I32(1);
    s.U8(kObjectNull).End();
    return s;
}

TEST(NrbfReadTest, TruncatedOrHostileStreamsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        Bytes stream;
        // A part of the message that must appear, so that a stream refused for some other reason
        // does not pass.
        const char* mentions;
    };
    Bytes header = Bytes().Header();
    // Several cases claim far more than they contain, and must be refused on the claim. The huge
    // string says 0xffffff bytes and has one. The rectangle of 65536 x 65536 has 2^32 elements, a
    // product that becomes 0 in 32 bits. A run of nulls needs just five bytes to ask for
    // 2147483647 values, so the size of the stream is no bound there.
    const Case cases[] = {
        {"empty", Bytes(), "empty"},
        {"not a stream", Bytes().U8(0x7b).U8('"'), "not an MS-NRBF stream"},
        {"cut inside the header", Bytes().U8(kHeader).I32(1).I32(-1), "ends inside the header"},
        {"another version", Bytes().U8(kHeader).I32(1).I32(-1).I32(2).I32(0), "version 2.0"},
        {"no message end", Bytes().Header().String(1, "x"), "ends inside a record"},
        {"an unknown record", Bytes().Header().U8(99), "record type 99"},
        {"a remote call", Bytes().Header().U8(21), "record type 21"},
        {"a value at the top", Bytes().Header().U8(kObjectNull), "record type 10"},
        {"root missing", Bytes().Header(5).String(1, "x").End(), "root object 5"},
        {"dangling reference", Bytes().Header().U8(kArraySingleObject).I32(1).I32(1).Ref(9).End(),
         "object 9"},
        {"id twice", Bytes().Header().String(1, "a").String(1, "b").End(), "defined twice"},
        {"unknown library", Bytes().Header().U8(kClassWithMembers).ClassInfo(1, "A", {}).I32(4).End(),
         "library 4"},
        {"unknown metadata", Bytes().Header().U8(kClassWithId).I32(1).I32(3).End(), "ClassWithId"},
        {"huge string", Bytes().Header().U8(kObjectString).I32(1).U8(0xff).U8(0xff).U8(0xff).U8(0x07).U8('x'),
         "ends inside a string"},
        {"huge primitive array",
         Bytes().Header().U8(kArraySinglePrimitive).I32(1).I32(0x7fffffff).U8(kInt64).Le<std::int64_t>(1),
         "2147483647 elements"},
        {"huge rectangle",
         Bytes()
             .Header()
             .U8(kBinaryArray)
             .I32(1)
             .U8(2)
             .I32(2)
             .I32(65536)
             .I32(65536)
             .U8(kPrimitive)
             .U8(kBoolean),
         "elements"},
        {"huge object array of nulls",
         Bytes()
             .Header()
             .U8(kArraySingleObject)
             .I32(1)
             .I32(0x7fffffff)
             .U8(kNullMultiple)
             .I32(0x7fffffff)
             .End(),
         "values"},
        {"huge member count", Bytes().Header().U8(kSystemClassWithMembers).I32(1).Str("A").I32(0x7fffffff),
         "members"},
        {"negative length", Bytes().Header().U8(kArraySingleObject).I32(1).I32(-1), "negative"},
        {"nulls overrun",
         Bytes().Header().U8(kArraySingleObject).I32(1).I32(2).U8(kNullMultiple256).U8(3).End(), "overruns"},
        {"empty run of nulls",
         Bytes().Header().U8(kArraySingleObject).I32(1).I32(2).U8(kNullMultiple256).U8(0).End(), "empty run"},
        {"rank 0", Bytes().Header().U8(kBinaryArray).I32(1).U8(0).I32(0).End(), "rank"},
        {"null primitive", Bytes().Header().U8(kArraySinglePrimitive).I32(1).I32(1).U8(17).End(),
         "primitive type 17"},
        {"bad member type",
         Bytes().Header().U8(kSystemClassWithMembersAndTypes).ClassInfo(1, "A", {"m"}).U8(9),
         "unknown type 9"},
        {"deep nesting", Nested(200), "nested"},
    };
    for (const Case& c : cases) {
        auto r = Read(c.stream);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.what << ": " << r.error;
        // Holds even when earlier records were read well: in "id twice" the first string was
        // complete before the second one failed.
        EXPECT_TRUE(r.document.objects.empty()) << c.what << ": nothing half-read is handed out";
    }
    // The other side of the nesting case, so that the limit cannot be lowered to below 60
    // unnoticed.
    EXPECT_TRUE(Read(Nested(60)).ok()) << "nesting within the limit is read";
}

TEST(NrbfReadTest, ManyObjectsOrValuesStopAtTheLimits) {
    // Each ClassWithId of a class of 4096 members costs five bytes with a run of nulls.
    std::vector<std::string> names(4096);
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::to_string(i);
    Bytes s;
    // Object 1 defines the class and fills its 4096 members with a single run of nulls.
    s.Header().U8(kSystemClassWithMembers).ClassInfo(1, "System.Wide", names).U8(kNullMultiple).I32(4096);
    // Ids run from 2 to 101. Together with object 1 that asks for 101 * 4096 = 413696 values from
    // a short stream.
    for (int i = 0; i < 100; ++i)
        s.U8(kClassWithId).I32(i + 2).I32(1).U8(kNullMultiple).I32(4096);
    s.End();
    auto r = Read(s);
    // The message must speak of values, not members: the width of the class is accepted and the
    // total is what stops the reading.
    EXPECT_NE(r.error.find("values"), std::string::npos) << r.error;

    // Four small strings against a limit of three objects, so the count of objects alone causes
    // the refusal.
    nrbf::Limits few;
    few.maxObjects = 3;
    Bytes strings;
    strings.Header().String(1, "a").String(2, "b").String(3, "c").String(4, "d").End();
    EXPECT_NE(nrbf::Read(strings.b, few).error.find("objects"), std::string::npos);
}

} // namespace
} // namespace hp
