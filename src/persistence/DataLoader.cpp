#include "persistence/DataLoader.h"

#include "persistence/GameData.h"

#include <limits>

namespace hp {

HP_REGISTER(DataLoader) {}

void DataLoader::Start() { LoadSavedGame(); }

void DataLoader::LoadSavedGame() {
    // what the last run saved
    const GameData::LoadResult loaded = GameData::LoadData();
    // and how the player likes to play, from the file beside the save
    GameData::LoadSettings();
    // no usable distance yet: the one quality 1 uses
    if (!(GameData::farClipPlane > 0.f)) GameData::farClipPlane = 500.f;
    // every start begins at quality 1
    GameData::qualityIndex = 1;
    // a first start gets the first level and the first item of each kind. So does a start whose save
    // could not be used, or the player would have nothing to play: a damaged save has been moved aside,
    // and one that could not be read is guarded, so this session's saves never replace it and its
    // progress is back at the first start that can read it.
    if (loaded != GameData::LoadResult::Loaded) {
        GameData::Set(GameData::costumeUnlocked, 0);
        GameData::Set(GameData::hairColorUnlocked, 0);
        GameData::Set(GameData::eyesColorUnlocked, 0);
        GameData::Set(GameData::hatUnlocked, 0);
        GameData::Set(GameData::level, 0);
    }
    // count the start
    if (GameData::launchCount < std::numeric_limits<int>::max()) ++GameData::launchCount;
    // and save at once, so the file exists from the first start on
    GameData::SaveData();
}

} // namespace hp
