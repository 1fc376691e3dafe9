#include "persistence/GameData.h"

#include "persistence/Data.h"
#include "persistence/DataFile.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hp {
namespace {

/// The furthest Set grows an array: the last entry a save holds.
constexpr int kMaxFlagIndex = static_cast<int>(kMaxFlags) - 1;

std::string ErrnoText() { return std::strerror(errno); }

/// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    /// Closes now and says whether the close went well (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

/// Whether anything at all stands at `path`, a dangling link included.
bool SomethingAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// A fresh file beside `path`, named for this process and this call, so that neither a second game on
/// the same data folder nor a second save of this one can write into it.
std::string TemporaryPath(const std::string& path) {
    static std::atomic<unsigned> calls{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(calls.fetch_add(1));
}

/// Writes `bytes` to a new temporary file beside `path` and flushes them to the disk. Returns its name,
/// or an empty text with `error` set.
std::string WriteTemporary(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temporary = TemporaryPath(path);
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST) continue; // left by an earlier process that had our pid
            error = ErrnoText();
            return {};
        }
        // Without the fsync the rename may reach the disk before the contents, and a power cut would
        // leave an empty save.
        bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
        if (!ok) error = ErrnoText();
        if (!fd.Close() && ok) {
            error = ErrnoText();
            ok = false;
        }
        if (ok) return temporary;
        ::unlink(temporary.c_str()); // a partial file is of no use to anyone
        return {};
    }
    error = "no free name for a temporary file";
    return {};
}

/// Flushes the folder that holds `path`, so that a rename into it survives a power cut.
bool FlushFolder(const std::string& path, std::string& error) {
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) {
        error = ErrnoText();
        return false;
    }
    return true;
}

/// What reading the save file gave.
enum class Read { Whole, Missing, Malformed, Unreadable };

/// Reads the save at `path` into `bytes`. Only a regular file is opened, and without waiting, so a pipe
/// or a device in its place never holds up the start. Malformed here means the file is there and
/// readable but cannot be a save (far too large); a failure to open, inspect or read it is Unreadable.
Read ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return Read::Missing;
        error = "it cannot be opened: " + ErrnoText();
        return Read::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = "it cannot be inspected: " + ErrnoText();
        return Read::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return Read::Unreadable;
    }
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > kMaxSaveFileBytes) {
        error = "the file is " + std::to_string(size) + " bytes, far more than a saved game";
        return Read::Malformed;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "it cannot be read: " + ErrnoText();
            return Read::Unreadable;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done != bytes.size()) {
        // Our saves are replaced whole by a rename, never shortened in place: this is not the save's end.
        error = "it could not be read to the end";
        return Read::Unreadable;
    }
    return Read::Whole;
}

/// "playerData.dat.bad-20240131-081500", then "-2", "-3"... for more in the same second.
std::string KeptName(const std::string& path, std::time_t when, int counter) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".bad-" + stamp;
    if (counter > 1) name += "-" + std::to_string(counter);
    return name;
}

/// Moves `from` to `to` unless something is already there: a hard link is made or refused atomically.
/// Where the folder allows no hard links (some removable cards), a checked rename does.
bool MoveWithoutReplacing(const std::string& from, const std::string& to, int& error) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str()); // should this fail, the kept name still holds the bytes
        return true;
    }
    error = errno;
    if (error == EEXIST || (error != EPERM && error != EOPNOTSUPP && error != EXDEV))
        return false;
    if (SomethingAt(to)) {
        error = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

/// Moves a damaged save out of the way under a name no other kept file has, so that neither the next
/// save nor the next damaged file destroys it. Returns the name, or an empty text with `error` set.
std::string KeepAside(const std::string& path, std::string& error) {
    const std::time_t now = std::time(nullptr);
    for (int counter = 1; counter <= 1000; ++counter) {
        const std::string kept = KeptName(path, now, counter);
        int code = 0;
        if (MoveWithoutReplacing(path, kept, code)) return kept;
        if (code != EEXIST) {
            error = std::strerror(code);
            return {};
        }
    }
    error = "every name for it is taken";
    return {};
}

bool IndexInRange(int index, int count) { return index >= 0 && index < count; }

} // namespace

std::string GameData::SavePath() { return Application::persistentDataPath() + "/playerData.dat"; }

std::string GameData::DamagedSavePath() { return damagedSavePath_; }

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
    const std::string path = SavePath();
    // Said only when true: a first save that fails leaves nothing behind it.
    auto failed = [&path](const std::string& why) {
        std::error_code ec;
        Log::Error("cannot save the game to " + path + ": " + why +
                   (fs::is_regular_file(path, ec) ? "; the previous save is kept" : "; nothing is saved"));
        return false;
    };
    if (!guardedSave_.empty()) {
        // Until the next start reads it, the file there holds progress this process never saw.
        if (SomethingAt(path))
            return failed("the saved game there " + guardedSave_ +
                          " and is not written over until a later start can read it");
        guardedSave_.clear(); // it is gone (deleted): nothing left to protect
    }
    const Data data = MakeData();
    if (std::string why = CheckEncodable(data); !why.empty()) return failed(why);
    std::string error;
    const std::string temporary = WriteTemporary(path, EncodeData(data), error);
    if (temporary.empty()) return failed(error);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = ErrnoText();
        ::unlink(temporary.c_str());
        return failed(error);
    }
    if (!FlushFolder(path, error))
        Log::Warning("the game is saved to " + path + ", but its folder could not be flushed (" + error +
                     "); a power cut now could still lose it");
    Application::PersistentDataWritten();
    return true;
}

GameData::LoadResult GameData::LoadData() {
    const std::string path = SavePath();
    guardedSave_.clear();
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (ReadWhole(path, bytes, error)) {
    case Read::Missing:
        return LoadResult::NoFile;
    case Read::Unreadable:
        guardedSave_ = "could not be read (" + error + ")";
        Log::Error("the saved game " + path + " cannot be read (" + error +
                   "); it is left as it is and not written over, and the game starts from the defaults");
        return LoadResult::Unreadable;
    case Read::Malformed:
        break;
    case Read::Whole: {
        // Members the file lacks keep what the store holds.
        Data data = MakeData();
        const DecodeResult decoded = DecodeData(bytes, data);
        if (decoded.ok()) {
            for (const std::string& w : decoded.warnings)
                Log::Warning("saved game: " + w);
            ApplyData(data);
            return LoadResult::Loaded;
        }
        error = decoded.error;
        break;
    }
    }

    std::string moveError;
    const std::string kept = KeepAside(path, moveError);
    if (kept.empty()) {
        guardedSave_ = "is damaged and could not be moved aside (" + moveError + ")";
        Log::Error("the saved game " + path + " is damaged (" + error +
                   "); starting from the defaults. It could not be moved aside (" + moveError +
                   "), so it is left in place and not written over");
    } else {
        damagedSavePath_ = kept;
        Log::Error("the saved game " + path + " is damaged (" + error +
                   "); starting from the defaults. The damaged file is kept as " + kept);
    }
    return LoadResult::Damaged;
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

void GameData::LoadSettings() { settings = PlayerSettings::Load(PlayerSettings::Path()); }

bool GameData::SaveSettings() {
    std::string why;
    if (settings.Save(PlayerSettings::Path(), why)) {
        Application::PersistentDataWritten();
        return true;
    }
    Log::Error("settings: not saved: " + why);
    return false;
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
    settings = PlayerSettings();
    guardedSave_.clear();
    damagedSavePath_.clear();
}

} // namespace hp
