/*
 * Checks that a Data record becomes a save file in the .NET binary format and comes back
 * unchanged, and what the reader makes of foreign, odd or damaged streams. Input comes from two
 * independent sides, EncodeData and streams assembled by hand with Bytes, so a mistake shared by
 * writer and reader still shows. DecodeData fills a record the caller passes in. A member it
 * cannot use keeps the value that record held and adds a warning, while a stream refused as a
 * whole sets the error and leaves the record untouched.
 */
#include "persistence/DataFile.h"

#include "persistence/NrbfBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::Bytes;
using namespace test;

/// Every field different from its default and from the others, arrays of their usual sizes.
Data Sample() {
    Data d;
    d.currentCostumeIndex = 3;
    d.currentHairColorIndex = 4;
    d.currentEyesColorIndex = 5;
    d.currentHatIndex = 90;
    // The flags set here include the first and last entries, 0 and 25, so a shifted or shortened
    // array would not compare equal.
    d.costumeUnlocked.assign(26, false);
    d.costumeUnlocked[0] = d.costumeUnlocked[3] = d.costumeUnlocked[25] = true;
    d.hatUnlocked.assign(91, true);
    d.hatUnlocked[1] = false;
    d.hairColorUnlocked = {true, false, false, false, true, false, false, false, false, true};
    d.eyesColorUnlocked.assign(16, false);
    d.eyesColorUnlocked[5] = true;
    d.level = {true, true, true, false, false, false, false, false, false, false, false, false};
    d.currentLevel = 0;
    d.dumpster.assign(12, false);
    d.dumpster[1] = true;
    d.sewers.assign(12, false);
    d.sewers[2] = true;
    d.ground.assign(12, false);
    d.ground[0] = d.ground[11] = true;
    d.gameRated = true;
    d.launchCount = 17;
    d.farClipPlane = 40.f;
    d.masterVolume = -6.5f;
    d.musicVolume = -20.f;
    d.SFXVolume = -3.25f;
    d.qualityIndex = 2;
    return d;
}

// Expectations rather than assertions, so one run reports every field that differs. The floats are
// compared exactly because the file stores their bits unrounded. A field added to Data has to be
// added here, in Sample and in ExpectedFile, or it goes untested.
void ExpectSameData(const Data& a, const Data& b) {
    EXPECT_EQ(a.currentCostumeIndex, b.currentCostumeIndex);
    EXPECT_EQ(a.currentHairColorIndex, b.currentHairColorIndex);
    EXPECT_EQ(a.currentEyesColorIndex, b.currentEyesColorIndex);
    EXPECT_EQ(a.currentHatIndex, b.currentHatIndex);
    EXPECT_EQ(a.costumeUnlocked, b.costumeUnlocked);
    EXPECT_EQ(a.hatUnlocked, b.hatUnlocked);
    EXPECT_EQ(a.hairColorUnlocked, b.hairColorUnlocked);
    EXPECT_EQ(a.eyesColorUnlocked, b.eyesColorUnlocked);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.currentLevel, b.currentLevel);
    EXPECT_EQ(a.dumpster, b.dumpster);
    EXPECT_EQ(a.sewers, b.sewers);
    EXPECT_EQ(a.ground, b.ground);
    EXPECT_EQ(a.gameRated, b.gameRated);
    EXPECT_EQ(a.launchCount, b.launchCount);
    EXPECT_EQ(a.farClipPlane, b.farClipPlane);
    EXPECT_EQ(a.masterVolume, b.masterVolume);
    EXPECT_EQ(a.musicVolume, b.musicVolume);
    EXPECT_EQ(a.SFXVolume, b.SFXVolume);
    EXPECT_EQ(a.qualityIndex, b.qualityIndex);
}

/// The save file's layout, record by record, built by hand from the format's grammar.
Bytes ExpectedFile(const Data& d) {
    Bytes s;
    // The header names object 1 as the root, which is the id the Data record takes below. Library
    // 2 is the one that record refers to after its member types.
    s.Header(1, -1).Library(2, "Hallpass, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    s.U8(kClassWithMembersAndTypes)
        .ClassInfo(1, "Data",
                   {"currentCostumeIndex",
                    "currentHairColorIndex",
                    "currentEyesColorIndex",
                    "currentHatIndex",
                    "costumeUnlocked",
                    "hatUnlocked",
                    "hairColorUnlocked",
                    "eyesColorUnlocked",
                    "level",
                    "currentLevel",
                    "dumpster",
                    "sewers",
                    "ground",
                    "gameRated",
                    "launchCount",
                    "farClipPlane",
                    "masterVolume",
                    "musicVolume",
                    "SFXVolume",
                    "qualityIndex"});
    const std::pair<Bt, Pt> i32{kPrimitive, kInt32}, f32{kPrimitive, kSingle},
        flags{kPrimitiveArray, kBoolean};
    // One type for each name above, in the same order: 20 of each. The reader has only the
    // position to match them by, so names, types and values have to be changed together.
    s.Types({i32,   i32,   i32, i32,   flags, flags, flags,
             flags, flags, i32, flags, flags, flags, {kPrimitive, kBoolean},
             i32,   f32,   f32, f32,   f32,   i32});
    // The id of the library the class belongs to; it stands between the member types and the
    // values.
    s.I32(2);
    s.I32(d.currentCostumeIndex)
        .I32(d.currentHairColorIndex)
        .I32(d.currentEyesColorIndex)
        .I32(d.currentHatIndex);
    // Arrays are not stored in place. The record holds references 3 to 10, with currentLevel
    // written directly between 7 and 8, and the arrays follow later under these ids.
    s.Ref(3).Ref(4).Ref(5).Ref(6).Ref(7).I32(d.currentLevel).Ref(8).Ref(9).Ref(10);
    s.U8(d.gameRated)
        .I32(d.launchCount)
        .Le(d.farClipPlane)
        .Le(d.masterVolume)
        .Le(d.musicVolume)
        .Le(d.SFXVolume);
    s.I32(d.qualityIndex);
    // The ids have to match the references above; swapping two would load one array's flags into
    // another field.
    s.Bools(3, d.costumeUnlocked)
        .Bools(4, d.hatUnlocked)
        .Bools(5, d.hairColorUnlocked)
        .Bools(6, d.eyesColorUnlocked);
    s.Bools(7, d.level).Bools(8, d.dumpster).Bools(9, d.sewers).Bools(10, d.ground);
    // The closing record is part of the file: a stream that lacks it is refused, as the test of
    // cut files shows.
    s.End();
    return s;
}

// A round trip alone would still pass if writer and reader changed together, so the bytes are held
// against a layout that uses neither.
TEST(DataFileTest, WritesTheRecordsOfTheSaveFileByteForByte) {
    const Data d = Sample();
    EXPECT_EQ(EncodeData(d), ExpectedFile(d).b);
}

TEST(DataFileTest, EveryFieldComesBackIntoItsOwnField) {
    Data original = Sample();
    // The sample has 0 here; 6 differs from its other numbers (3, 4, 5, 90, 17 and 2), so a mix-up
    // between fields would show.
    original.currentLevel = 6; // the record itself carries whatever it holds
    Data read;
    const DecodeResult r = DecodeData(EncodeData(original), read);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    ExpectSameData(read, original);
}

TEST(DataFileTest, ArraysOfOtherLengthsAreReadWithThoseLengths) {
    Data d = Sample();
    // The usual lengths are 12 for levels and 91 for hats. With 3, 120 and none, the reader has to
    // take each length from the file and neither pad nor trim to the usual one.
    d.level.assign(3, true);
    d.hatUnlocked.assign(120, true);
    d.dumpster.clear();
    Data read;
    ASSERT_TRUE(DecodeData(ExpectedFile(d).b, read).ok());
    EXPECT_EQ(read.level.size(), 3u);
    EXPECT_EQ(read.hatUnlocked.size(), 120u);
    EXPECT_TRUE(read.dumpster.empty());
}

TEST(DataFileTest, ReaderAndWriterAgreeOnTheLongestArraysAndTheLargestFile) {
    Data longest = Sample();
    for (std::vector<bool>* flags : {&longest.costumeUnlocked, &longest.hatUnlocked, &longest.hairColorUnlocked,
                                     &longest.eyesColorUnlocked, &longest.level, &longest.dumpster,
                                     &longest.sewers, &longest.ground})
        flags->assign(kMaxFlags, true);
    // An empty text means the record can be written; otherwise the text names the member that is
    // too long.
    EXPECT_EQ(CheckEncodable(longest), "");
    const std::vector<std::uint8_t> bytes = EncodeData(longest);
    // The longest record the writer accepts has to fit the reader's byte limit, or the game could
    // write a file it then refuses to load.
    EXPECT_LE(bytes.size(), kMaxSaveFileBytes);
    Data read;
    const DecodeResult r = DecodeData(bytes, read);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    ExpectSameData(read, longest);

    // One entry more, and the writer refuses what the reader would cut.
    longest.sewers.push_back(false);
    EXPECT_NE(CheckEncodable(longest).find("sewers"), std::string::npos) << CheckEncodable(longest);
    Data cut;
    // EncodeData writes the overlong array without complaint, and reading it back drops the last
    // entry with a warning. Only a call to CheckEncodable beforehand prevents that loss.
    const DecodeResult c = DecodeData(EncodeData(longest), cut);
    ASSERT_TRUE(c.ok()) << c.error;
    EXPECT_EQ(cut.sewers.size(), kMaxFlags);
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("sewers"), std::string::npos) << c.warnings[0];

    // A stream past the byte limit is refused whatever it holds.
    std::vector<std::uint8_t> padded = EncodeData(Sample());
    // The stream starts with a complete save and is one byte over the limit, so its size alone has
    // to lead to the refusal.
    padded.resize(kMaxSaveFileBytes + 1, 0);
    EXPECT_NE(DecodeData(padded, read).error.find("far more than a saved game"), std::string::npos);
}

/// A Data as another writer of the format might lay it out: another library, members in another order
/// and without types, unknown members, arrays as BinaryArray records placed anywhere, a boxed number.
Bytes ForeignData() {
    Bytes s;
    s.Header(1, -1).Library(5, "SomeoneElse, Version=3.1.0.0, Culture=neutral, PublicKeyToken=null");
    // This kind of class record lists names without types, so every value below is a record of its
    // own that says what it is. The reader therefore has to match members by name and check each
    // value's type as it comes.
    s.U8(kClassWithMembers)
        .ClassInfo(1, "Data",
                   {"qualityIndex", "nickname", "level", "launchCount", "SFXVolume", "musicVolume", "extra",
                    "ground", "gameRated", "hatUnlocked", "currentHatIndex", "unusedArray", "farClipPlane"})
        .I32(5);
    s.U8(kMemberPrimitiveTyped).U8(kInt32).I32(2); // qualityIndex
    s.Ref(20);                                     // nickname, a later string
    // After the record type come id 3, 0 for a one-dimensional array, rank 1, length 4 and the
    // element type. The bytes 1, 1, 0, 1 then give level as true, true, false, true.
    s.U8(kBinaryArray)
        .I32(3)
        .U8(0)
        .I32(1)
        .I32(4)
        .U8(kPrimitive)
        .U8(kBoolean) // level, inline
        .U8(1)
        .U8(1)
        .U8(0)
        .U8(1);
    // The reference points forward to object 21, so it can be resolved only after the later
    // records have been read. There a System.Int32 holds 9, which becomes launchCount.
    s.Ref(21);                                         // launchCount, a boxed Int32 defined later
    s.U8(kMemberPrimitiveTyped).U8(kSingle).Le(-1.5f); // SFXVolume
    s.U8(kMemberPrimitiveTyped).U8(kDouble).Le(-9.0);  // musicVolume as a Double
    // Although the member is ignored, its whole body has to be read, down to the Int64; otherwise
    // the next record would be looked for in the wrong place.
    s.U8(kClassWithMembersAndTypes)
        .ClassInfo(4, "Extra", {"x"}) // an unknown nested object
        .Types({{kPrimitive, kInt64}})
        .I32(5)
        .Le<std::int64_t>(1);
    s.Ref(22);                                      // ground, defined later
    s.U8(kMemberPrimitiveTyped).U8(kBoolean).U8(1); // gameRated
    // One record stands for two nulls, so the 13 names are served by 12 records. Counting it once
    // would shift unusedArray and farClipPlane by one member.
    s.U8(kNullMultiple256).U8(2);                   // hatUnlocked and currentHatIndex are null
    s.U8(kArraySinglePrimitive).I32(6).I32(2).U8(kInt32).I32(1).I32(2); // unusedArray
    s.U8(kMemberPrimitiveTyped).U8(kSingle).Le(40.f);                   // farClipPlane
    s.String(20, "Kit");
    // A system class belongs to no library, so the value 9 follows the types directly, without the
    // library id that the other class records carry.
    s.U8(kSystemClassWithMembersAndTypes)
        .ClassInfo(21, "System.Int32", {"m_value"})
        .Types({{kPrimitive, kInt32}})
        .I32(9);
    s.Bools(22, {false, true});
    s.End();
    return s;
}

TEST(DataFileTest, ReadsADataThatAnotherWriterLaidOutDifferently) {
    // Starts from the sample, not from defaults, so that a field left alone can be told from one
    // that was reset.
    Data read = Sample();
    const Data before = read;
    const DecodeResult r = DecodeData(ForeignData().b, read);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(read.qualityIndex, 2);
    EXPECT_EQ(read.level, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(read.launchCount, 9);
    EXPECT_EQ(read.SFXVolume, -1.5f);
    EXPECT_EQ(read.musicVolume, -9.f);
    EXPECT_EQ(read.ground, (std::vector<bool>{false, true}));
    EXPECT_TRUE(read.gameRated);
    EXPECT_EQ(read.farClipPlane, 40.f);
    // Null, and members the file lacks, keep what the record held, each with a warning.
    EXPECT_EQ(read.hatUnlocked, before.hatUnlocked);
    EXPECT_EQ(read.currentHatIndex, before.currentHatIndex);
    EXPECT_EQ(read.costumeUnlocked, before.costumeUnlocked);
    EXPECT_EQ(read.masterVolume, before.masterVolume);
    // Joined into one text because the test asks which members are named, not in which order the
    // warnings come.
    std::string all;
    for (const auto& w : r.warnings)
        all += w + "\n";
    for (const char* name : {"hatUnlocked", "currentHatIndex", "costumeUnlocked", "masterVolume", "dumpster"})
        EXPECT_NE(all.find(name), std::string::npos) << name << " in\n" << all;
    EXPECT_EQ(all.find("nickname"), std::string::npos) << "unknown members are ignored quietly";
}

TEST(DataFileTest, MembersOfAnUnusableTypeKeepTheirFields) {
    struct Case {
        const char* member;
        Bt type;
        Pt primitive;
        Bytes value;
    };
    // Each row offers a value close to what the field needs: a number of 2 to the power 40 for a
    // 32-bit field, the text 7 for a count, a 1 for a flag, a null, an array of numbers for flags,
    // and a reference back to the object being read. None of them is converted.
    const Case cases[] = {
        {"launchCount", kPrimitive, kInt64, Bytes().Le<std::int64_t>(1ll << 40)}, // does not fit
        {"launchCount", kString, kInt32, Bytes().String(2, "7")},
        {"gameRated", kPrimitive, kInt32, Bytes().I32(1)},
        {"farClipPlane", kObject, kInt32, Bytes().U8(kObjectNull)},
        {"level", kPrimitiveArray, kInt32, Bytes().U8(kArraySinglePrimitive).I32(2).I32(1).U8(kInt32).I32(1)},
        {"level", kObject, kInt32, Bytes().Ref(1)}, // the root itself
    };
    for (const Case& c : cases) {
        Bytes s;
        s.Header().Library(2, "L").U8(kClassWithMembersAndTypes).ClassInfo(1, "Data", {c.member});
        s.U8(c.type);
        // Only these two kinds carry a further type byte in the format, so the kInt32 in the
        // string and object rows is never written.
        if (c.type == kPrimitive || c.type == kPrimitiveArray) s.U8(c.primitive);
        s.I32(2).Append(c.value).End();
        Data read = Sample();
        const DecodeResult r = DecodeData(s.b, read);
        ASSERT_TRUE(r.ok()) << c.member << ": " << r.error;
        // The file has a single member, so this covers both the unusable value and all the fields
        // that are absent.
        ExpectSameData(read, Sample());
        bool warned = false;
        // Absent members may be warned about too, so the search is for a warning that opens with
        // this very member.
        for (const auto& w : r.warnings)
            warned |= w.starts_with(std::string("member ") + c.member + ":");
        EXPECT_TRUE(warned) << c.member;
    }
}

TEST(DataFileTest, ARootThatIsNotADataIsRefused) {
    // Four near misses: a class of another name, a system class whose name merely ends in Data, a
    // string that reads Data, and a bare array. All are well formed, so they have to be refused
    // for what they are and not as damaged.
    const Bytes notData[] = {
        Bytes().Header().Library(2, "L").U8(kClassWithMembers).ClassInfo(1, "Settings", {}).I32(2).End(),
        Bytes().Header().U8(kSystemClassWithMembers).ClassInfo(1, "System.Data", {}).End(),
        Bytes().Header().String(1, "Data").End(),
        Bytes().Header().Bools(1, {true}).End(),
    };
    for (const Bytes& s : notData) {
        Data read = Sample();
        const DecodeResult r = DecodeData(s.b, read);
        EXPECT_NE(r.error.find("invalid type"), std::string::npos) << r.error;
        ExpectSameData(read, Sample());
    }
}

TEST(DataFileTest, EveryCutOfTheFileIsRefusedAndChangesNothing) {
    const std::vector<std::uint8_t> whole = EncodeData(Sample());
    // From the empty stream up to the file without its last byte. Comparing with a default Data
    // shows that nothing read before the cut leaks out, so the reader may fill the caller's record
    // only once the whole stream has been accepted.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        Data read;
        const DecodeResult r = DecodeData(std::span(whole).first(n), read);
        EXPECT_FALSE(r.ok()) << "cut at " << n;
        ExpectSameData(read, Data{});
    }
}

TEST(DataFileTest, DamagedBytesNeverCrashTheReader) {
    // Single-byte damage at every position, with a few values each, then random garbage. Whatever the
    // outcome, the reader answers; a read that succeeds still yields a usable record.
    const std::vector<std::uint8_t> whole = EncodeData(Sample());
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    int refused = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (std::uint8_t b : {std::uint8_t(0x00), std::uint8_t(0x7f), std::uint8_t(0x80), std::uint8_t(0xff),
                               static_cast<std::uint8_t>(random())}) {
            std::vector<std::uint8_t> damaged = whole;
            // The new value may equal the old one, or merely change a flag or a number, and such a
            // file can still be read. That is why the loop counts refusals and asks only for more
            // than none.
            damaged[at] = b;
            Data read;
            refused += !DecodeData(damaged, read).ok();
        }
    }
    EXPECT_GT(refused, 0);
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 511, so an empty stream can occur as well. Unlike the damaged
        // saves, all of these have to be refused.
        std::vector<std::uint8_t> garbage(random() % 512);
        for (auto& b : garbage)
            b = static_cast<std::uint8_t>(random());
        Data read;
        EXPECT_FALSE(DecodeData(garbage, read).ok());
    }
}

} // namespace
} // namespace hp
