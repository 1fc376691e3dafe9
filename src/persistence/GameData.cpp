#include "persistence/GameData.h"

#include "persistence/Data.h"
#include "persistence/DataFile.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace hp {
namespace {

/// A save is a few hundred bytes; anything near this is not one of ours, and is not read into memory.
constexpr std::uintmax_t kMaxSaveBytes = 1u << 20;
/// The furthest Set grows an array: far beyond any level or item count.
constexpr int kMaxFlagIndex = 4095;

/// Writes `bytes` to `path` and flushes them to the disk before returning.
bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
#if __has_include(<unistd.h>)
    // Without this the rename may reach the disk before the contents, and a power cut would leave an
    // empty save.
    ok = ok && ::fsync(::fileno(f)) == 0;
#endif
    if (!ok) error = std::strerror(errno);
    if (std::fclose(f) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(path.c_str()); // a partial file is of no use to anyone
    return ok;
}

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (size > kMaxSaveBytes) {
        error = "the file is " + std::to_string(size) + " bytes, far more than a saved game";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "it cannot be opened";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        error = "it could not be read to the end";
        return false;
    }
    return true;
}

/// Moves a save that cannot be read out of the way, so the next save does not destroy it.
void KeepAside(const std::string& path, const std::string& reason) {
    const std::string bad = GameData::DamagedSavePath();
    std::error_code ec;
    fs::rename(path, bad, ec);
    if (ec)
        Log::Error("the saved game " + path + " cannot be read (" + reason +
                   "); starting from the defaults. It could not be moved aside (" + ec.message() +
                   ") and the next save replaces it");
    else
        Log::Error("the saved game " + path + " cannot be read (" + reason +
                   "); starting from the defaults. The damaged file is kept as " + bad);
}

bool IndexInRange(int index, int count) { return index >= 0 && index < count; }

} // namespace

std::string GameData::SavePath() { return Application::persistentDataPath() + "/playerData.dat"; }

std::string GameData::DamagedSavePath() { return SavePath() + ".bad"; }

Data GameData::MakeData() {
    Data d;
    d.currentCostumeIndex = currentCostumeIndex;
    d.currentHairColorIndex = currentHairColorIndex;
    d.currentEyesColorIndex = currentEyesColorIndex;
    d.currentHatIndex = currentHatIndex;
    d.costumeUnlocked = costumeUnlocked;
    d.hatUnlocked = hatUnlocked;
    d.hairColorUnlocked = hairColorUnlocked;
    d.eyesColorUnlocked = eyesColorUnlocked;
    d.level = level;
    d.currentLevel = 0; // the level being played is never saved
    d.dumpster = dumpster;
    d.sewers = sewers;
    d.ground = ground;
    d.gameRated = gameRated;
    d.launchCount = launchCount;
    d.farClipPlane = farClipPlane;
    d.masterVolume = masterVolume;
    d.musicVolume = musicVolume;
    d.SFXVolume = SFXVolume;
    d.qualityIndex = qualityIndex;
    return d;
}

void GameData::ApplyData(const Data& d) {
    // The shop and the player index their tables with the equipped items, and the camera and mixers take
    // the floats as they are: a value that no save of ours can hold is left at what the store had.
    auto index = [](int& field, int value, int count, const char* name) {
        if (IndexInRange(value, count))
            field = value;
        else
            Log::Warning(std::string("saved game: ") + name + " " + std::to_string(value) +
                         " is out of range; kept " + std::to_string(field));
    };
    auto finite = [](float& field, float value, const char* name) {
        if (std::isfinite(value))
            field = value;
        else
            Log::Warning(std::string("saved game: ") + name + " is not a finite number; kept " +
                         std::to_string(field));
    };
    index(currentCostumeIndex, d.currentCostumeIndex, kCostumeCount, "currentCostumeIndex");
    index(currentHairColorIndex, d.currentHairColorIndex, kHairColorCount, "currentHairColorIndex");
    index(currentEyesColorIndex, d.currentEyesColorIndex, kEyesColorCount, "currentEyesColorIndex");
    index(currentHatIndex, d.currentHatIndex, kHatCount, "currentHatIndex");
    costumeUnlocked = d.costumeUnlocked;
    hatUnlocked = d.hatUnlocked;
    hairColorUnlocked = d.hairColorUnlocked;
    eyesColorUnlocked = d.eyesColorUnlocked;
    level = d.level;
    // d.currentLevel is ignored: the in-memory level being played stays what it is.
    dumpster = d.dumpster;
    sewers = d.sewers;
    ground = d.ground;
    gameRated = d.gameRated;
    launchCount = d.launchCount;
    finite(farClipPlane, d.farClipPlane, "farClipPlane");
    finite(masterVolume, d.masterVolume, "masterVolume");
    finite(musicVolume, d.musicVolume, "musicVolume");
    finite(SFXVolume, d.SFXVolume, "SFXVolume");
    index(qualityIndex, d.qualityIndex, std::numeric_limits<int>::max(), "qualityIndex");
}

bool GameData::SaveData() {
    const std::vector<std::uint8_t> bytes = EncodeData(MakeData());
    const std::string path = SavePath();
    const std::string temporary = path + ".tmp";
    std::string error;
    std::error_code ec;
    if (!WriteWhole(temporary, bytes, error)) {
        Log::Error("cannot save the game to " + path + ": " + error + "; the previous save is kept");
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        Log::Error("cannot save the game to " + path + ": " + ec.message() + "; the previous save is kept");
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

GameData::LoadResult GameData::LoadData() {
    const std::string path = SavePath();
    if (!SaveDataExists()) return LoadResult::NoFile;

    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadWhole(path, bytes, error)) {
        KeepAside(path, error);
        return LoadResult::Damaged;
    }
    // Members the file lacks keep what the store holds.
    Data data = MakeData();
    const DecodeResult decoded = DecodeData(bytes, data);
    if (!decoded.ok()) {
        KeepAside(path, decoded.error);
        return LoadResult::Damaged;
    }
    for (const std::string& w : decoded.warnings)
        Log::Warning("saved game: " + w);
    ApplyData(data);
    return LoadResult::Loaded;
}

bool GameData::SaveDataExists() {
    std::error_code ec;
    return fs::exists(SavePath(), ec);
}

void GameData::DeleteAllKeys() {
    std::error_code ec;
    fs::remove(SavePath(), ec);
    if (ec) Log::Error("cannot delete the saved game " + SavePath() + ": " + ec.message());
}

bool GameData::IsSet(const std::vector<bool>& flags, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < flags.size() && flags[index];
}

void GameData::Set(std::vector<bool>& flags, int index, bool value) {
    if (index < 0 || index > kMaxFlagIndex) {
        Log::Warning("GameData: flag index " + std::to_string(index) + " is out of range; nothing set");
        return;
    }
    if (static_cast<std::size_t>(index) >= flags.size()) flags.resize(index + 1);
    flags[index] = value;
}

void GameData::Reset() {
    level.assign(kLevelSlots, false);
    currentLevel = 0;
    sceneToLoad = 0;
    dumpster.assign(kLevelSlots, false);
    sewers.assign(kLevelSlots, false);
    ground.assign(kLevelSlots, false);
    previewCostumeIndex = previewHairColorIndex = previewEyesColorIndex = previewHatIndex = 0;
    currentCostumeIndex = currentHairColorIndex = currentEyesColorIndex = currentHatIndex = 0;
    costumeUnlocked.assign(kCostumeCount, false);
    hatUnlocked.assign(kHatCount, false);
    hairColorUnlocked.assign(kHairColorCount, false);
    eyesColorUnlocked.assign(kEyesColorCount, false);
    gameRated = false;
    launchCount = 0;
    isSoundMuted = false;
    farClipPlane = masterVolume = musicVolume = SFXVolume = 0.f;
    qualityIndex = 0;
}

} // namespace hp
