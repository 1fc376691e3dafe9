/*
 * Save requests set a flag and start one coroutine; its end-of-frame wait or OnDisable, whichever
 * comes first, clears the flag and writes.
 */
#include "appearance/ShopSaver.h"

#include "persistence/GameData.h"

namespace hp {

HP_REGISTER(ShopSaver) { type.Method("Save", &ShopSaver::Save); }

void ShopSaver::Save() {
    if (pending_) return;
    if (!isActiveAndEnabled()) {
        GameData::SaveData();
        return;
    }
    pending_ = true;
    writer_ = StartCoroutine(WriteAtEndOfFrame());
}

Task ShopSaver::WriteAtEndOfFrame() {
    co_await Wait::EndOfFrame();
    Write();
}

void ShopSaver::OnDisable() {
    if (!pending_) return;
    // Without this stop the coroutine could write a second time.
    StopCoroutine(writer_);
    Write();
}

void ShopSaver::Write() {
    pending_ = false;
    GameData::SaveData();
}

} // namespace hp
