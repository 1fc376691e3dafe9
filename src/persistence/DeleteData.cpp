/*
 * Removes the save file through GameData when its registered method is called, and hides its
 * object at start.
 */
#include "persistence/DeleteData.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(DeleteData) { type.Method("Delete", &DeleteData::Delete); }

void DeleteData::Start() { gameObject().SetActive(false); }

void DeleteData::Delete() {
    GameData::DeleteAllKeys();
    Log::Warning("Data Deleted");
}

} // namespace hp
