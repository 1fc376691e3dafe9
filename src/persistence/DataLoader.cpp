#include "persistence/DataLoader.h"

#include "persistence/GameData.h"

#include <limits>

namespace hp {

HP_REGISTER(DataLoader) {}

void DataLoader::Start() { LoadSavedGame(); }

void DataLoader::LoadSavedGame() {
    // 1. what the last run saved
    const GameData::LoadResult loaded = GameData::LoadData();
    // 2. no usable distance yet: the one quality 1 uses
    if (!(GameData::farClipPlane > 0.f)) GameData::farClipPlane = 500.f;
    // 3. every start begins at quality 1
    GameData::qualityIndex = 1;
    // 4. a first start gets the first level and the first item of each kind. A damaged save counts as
    //    none: it has been moved aside, and the player must not be left with nothing to play.
    if (loaded != GameData::LoadResult::Loaded) {
        GameData::Set(GameData::costumeUnlocked, 0);
        GameData::Set(GameData::hairColorUnlocked, 0);
        GameData::Set(GameData::eyesColorUnlocked, 0);
        GameData::Set(GameData::hatUnlocked, 0);
        GameData::Set(GameData::level, 0);
    }
    // 5.
    if (GameData::launchCount < std::numeric_limits<int>::max()) ++GameData::launchCount;
    // 6.
    GameData::SaveData();
}

} // namespace hp
