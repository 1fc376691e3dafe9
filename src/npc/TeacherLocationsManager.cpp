/*
 * Offers the teachers' places to the level's data and, on the first frame, loads the faculty-room
 * desks onto the stack that TeacherAllocateFacultyRoom pops from.
 */
#include "npc/TeacherLocationsManager.h"

namespace hp {

HP_REGISTER(TeacherLocationsManager) {
    type.Field("teacherFacultyRooms", &TeacherLocationsManager::teacherFacultyRooms);
    type.Field("_classroom_1", &TeacherLocationsManager::_classroom_1);
    type.Field("_classroom_2", &TeacherLocationsManager::_classroom_2);
    type.Field("_teacherRoute_1", &TeacherLocationsManager::_teacherRoute_1);
    type.Field("_teacherRoute_2", &TeacherLocationsManager::_teacherRoute_2);
    type.Field("_teacherRoute_3", &TeacherLocationsManager::_teacherRoute_3);
    type.Field("_principalOffice", &TeacherLocationsManager::_principalOffice);
    type.Method("PushFacultyRoomToStack", &TeacherLocationsManager::PushFacultyRoomToStack);
}

// Adds to the stack without emptying it, so a second call would put each desk on it twice and two
// teachers could be given the same one.
void TeacherLocationsManager::PushFacultyRoomToStack() {
    for (const Ref<Transform>& desk : teacherFacultyRooms)
        teacherFacultyRoom_Stack.Push(desk.get());
}

void TeacherLocationsManager::Start() { PushFacultyRoomToStack(); }

} // namespace hp
