/*
 * Binds the six marker lists to the keys the level fills them by, ready for each maid to copy her
 * job's two.
 */
#include "npc/MaidLocationManager.h"

namespace hp {

HP_REGISTER(MaidLocationManager) {
    type.Field("_job_1", &MaidLocationManager::_job_1);
    type.Field("_job_2", &MaidLocationManager::_job_2);
    type.Field("_job_3", &MaidLocationManager::_job_3);
    type.Field("_cleaning_1", &MaidLocationManager::_cleaning_1);
    type.Field("_cleaning_2", &MaidLocationManager::_cleaning_2);
    type.Field("_cleaning_3", &MaidLocationManager::_cleaning_3);
}

} // namespace hp
