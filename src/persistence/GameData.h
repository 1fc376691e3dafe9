#pragma once
// GameData: the process-wide store of progress, equipped items and settings. Every scene reads and writes
// its static fields directly; it lives until the process ends and survives every scene load. The saved
// part goes to Application::persistentDataPath() + "/playerData.dat" as one Data record (see DataFile.h).
//
// Saving writes a temporary file of its own beside the save (so two games on one data folder never share
// one), flushes it, renames it over the old save and flushes the folder, so a crash, a full disk or a
// power cut mid-save leaves the last good save in place. A save that the reader would refuse is not
// written at all.
//
// A save file that was read and found not to be a Data is refused with an error line, the store keeps
// what it held (the defaults at start-up), and the damaged file is moved aside under a name of its own
// ("playerData.dat.bad-<date>-<time>", a counter after it when needed), never over another kept file.
// A save file that cannot be opened or read at all (no permission, a folder or a pipe in its place, a
// read error) is left exactly as it is: the load logs one error, and every later save of the process
// refuses to write over it, so the player's progress is there again once the file can be read. The same
// holds for a damaged file that could not be moved aside.

#include "persistence/PlayerSettings.h"

#include <string>
#include <vector>

namespace hp {

class Data;

class GameData {
public:
    GameData() = delete;

    // --- sizes of the arrays when the store is first touched ---
    static constexpr int kLevelSlots = 12;
    static constexpr int kCostumeCount = 26;
    static constexpr int kHatCount = 91;
    static constexpr int kHairColorCount = 10;
    static constexpr int kEyesColorCount = 16;

    // --- the store, in declared order; "saved" marks what the save file carries ---
    using Flags = std::vector<bool>;
    static inline Flags level = Flags(kLevelSlots);    ///< saved: the level with that index is unlocked
    static inline int currentLevel = 0;                ///< the level being played, 0 to 9
    static inline int sceneToLoad = 0;                 ///< build index the load button loads
    static inline Flags dumpster = Flags(kLevelSlots); ///< saved: the level was won after a dumpster disposal
    static inline Flags sewers = Flags(kLevelSlots);   ///< saved: likewise the sewers
    static inline Flags ground = Flags(kLevelSlots);   ///< saved: likewise the ground hole
    static inline int previewCostumeIndex = 0;
    static inline int previewHairColorIndex = 0;
    static inline int previewEyesColorIndex = 0;
    static inline int previewHatIndex = 0;
    static inline int currentCostumeIndex = 0;                      ///< saved: equipped costume
    static inline int currentHairColorIndex = 0;                    ///< saved
    static inline int currentEyesColorIndex = 0;                    ///< saved
    static inline int currentHatIndex = 0;                          ///< saved
    static inline Flags costumeUnlocked = Flags(kCostumeCount);     ///< saved
    static inline Flags hatUnlocked = Flags(kHatCount);             ///< saved
    static inline Flags hairColorUnlocked = Flags(kHairColorCount); ///< saved
    static inline Flags eyesColorUnlocked = Flags(kEyesColorCount); ///< saved
    static inline bool gameRated = false; ///< saved: the store page was opened from the rating prompt
    static inline int launchCount = 0;    ///< saved: start-ups so far
    static inline bool isSoundMuted = false;
    static inline float farClipPlane = 0.f; ///< saved: the main camera's far clipping distance, world units
    static inline float masterVolume = 0.f; ///< saved: mixer parameter "MasterVolume"
    static inline float musicVolume = 0.f;  ///< saved: "MusicVolume"
    static inline float SFXVolume = 0.f;    ///< saved: "SFXVolume"
    static inline int qualityIndex = 0;     ///< saved: the engine's quality level
    /// Camera, interface and accessibility choices: in their own file beside the save (PlayerSettings.h).
    static inline PlayerSettings settings;

    /// Reads the settings file into `settings` (the defaults when it is missing or damaged).
    static void LoadSettings();
    /// Writes `settings` to their file; false, with an error line, when it could not.
    static bool SaveSettings();

    /// Writes the saved part to the save file. Returns false, with an error line, when it could not; the
    /// previous file is then still whole.
    static bool SaveData();

    enum class LoadResult {
        NoFile,     ///< nothing at the save path: a first start
        Loaded,     ///< the store holds what the file held
        Damaged,    ///< read and found not to be a save; moved aside (or, if it could not be, guarded)
        Unreadable, ///< there, but could not be opened or read; left alone and guarded
    };
    /// Reads the save file into the store. No file changes nothing; a damaged or unreadable one changes
    /// nothing either (see above for what happens to the file). The in-memory currentLevel is never
    /// touched.
    static LoadResult LoadData();

    static bool SaveDataExists();
    /// Deletes the save file if there is one; the store is not touched.
    static void DeleteAllKeys();

    static std::string SavePath();
    /// Where the last damaged save file this process found was kept; empty when none was.
    static std::string DamagedSavePath();

    /// Entry `index` of one of the flag arrays; false outside it (a save may have brought shorter arrays).
    static bool IsSet(const Flags& flags, int index);
    /// Sets entry `index`, first growing a shorter array to hold it. A negative or absurd index is refused
    /// with a warning.
    static void Set(Flags& flags, int index, bool value = true);

    /// Back to the start values of a process start.
    static void Reset();

private:
    static Data MakeData();
    static void ApplyData(const Data& data);

    /// Why the file at the save path must not be written over (it could not be read, or a damaged one
    /// could not be moved aside); empty when saving may replace it.
    static inline std::string guardedSave_;
    static inline std::string damagedSavePath_;
};

} // namespace hp
