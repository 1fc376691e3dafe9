#pragma once
// Data: the saved part of GameData, as one record. The save file holds exactly one, as the root object of
// an MS-NRBF stream whose class members carry these names in this order.

#include <vector>

namespace hp {

class Data {
public:
    int currentCostumeIndex = 0;
    int currentHairColorIndex = 0;
    int currentEyesColorIndex = 0;
    int currentHatIndex = 0;
    std::vector<bool> costumeUnlocked;
    std::vector<bool> hatUnlocked;
    std::vector<bool> hairColorUnlocked;
    std::vector<bool> eyesColorUnlocked;
    std::vector<bool> level;
    int currentLevel = 0; ///< always written as 0 and never read back: the level being played is not saved
    std::vector<bool> dumpster;
    std::vector<bool> sewers;
    std::vector<bool> ground;
    bool gameRated = false;
    int launchCount = 0;
    float farClipPlane = 0.f; ///< world units
    float masterVolume = 0.f; ///< mixer parameter values, as the sliders give them
    float musicVolume = 0.f;
    float SFXVolume = 0.f;
    int qualityIndex = 0;
};

} // namespace hp
