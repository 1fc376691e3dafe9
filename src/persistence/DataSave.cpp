#include "persistence/DataSave.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"

namespace hp {

HP_REGISTER(DataSave) { type.Method("Save", &DataSave::Save); }

void DataSave::Save() {
    // A failed save has already logged its error; claiming success would hide it.
    if (GameData::SaveData()) Log::Warning("Game Saved");
}

} // namespace hp
