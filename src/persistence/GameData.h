#pragma once
// GameData: the process-wide store of progress, equipped items and settings. Every scene reads and writes
// its static fields directly; it lives until the process ends and survives every scene load. The saved
// part goes to Application::persistentDataPath() + "/playerData.dat" as one Data record (see DataFile.h).
//
// Saving writes a temporary file beside the save and renames it over the old one, so a crash or a full
// disk mid-save leaves the last good save in place. A save file that cannot be read as a Data is refused
// with an error line, the store keeps what it held (the defaults at start-up), and the damaged file is
// moved aside to "playerData.dat.bad" (replacing an older one) rather than overwritten by the next save.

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

    /// Writes the saved part to the save file. Returns false, with an error line, when it could not; the
    /// previous file is then still whole.
    static bool SaveData();

    enum class LoadResult { NoFile, Loaded, Damaged };
    /// Reads the save file into the store. No file changes nothing; a damaged one changes nothing either
    /// and is moved aside. The in-memory currentLevel is never touched.
    static LoadResult LoadData();

    static bool SaveDataExists();
    /// Deletes the save file if there is one; the store is not touched.
    static void DeleteAllKeys();

    static std::string SavePath();
    /// Where a damaged save file is kept.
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
};

} // namespace hp
