#pragma once
// TeacherLocationsManager: the teachers' places, placed once in the level. Each teacher who sits in the
// faculty room takes a desk from teacherFacultyRoom_Stack for good; the classrooms, the patrol routes
// and the principal's office are shared and read without taking.

#include "core/Singleton.h"
#include "npc/MarkerStack.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"

#include <vector>

namespace hp {

class TeacherLocationsManager : public Singleton<TeacherLocationsManager> {
    HP_COMPONENT(TeacherLocationsManager)
public:
    using Markers = std::vector<Ref<Transform>>;

    Transform* Classroom_1() const { return _classroom_1.get(); }
    Transform* Classroom_2() const { return _classroom_2.get(); }
    const Markers& TeacherRoute_1() const { return _teacherRoute_1; }
    const Markers& TeacherRoute_2() const { return _teacherRoute_2; }
    const Markers& TeacherRoute_3() const { return _teacherRoute_3; }
    Transform* PrincipalOffice() const { return _principalOffice.get(); }

    /// Pushes every faculty-room desk onto the stack, in list order (the last desk is taken first).
    void PushFacultyRoomToStack();

    /// Fills the desk stack.
    void Start() override;

    Markers teacherFacultyRooms; ///< the faculty-room desks; set in the level
    MarkerStack teacherFacultyRoom_Stack{"teacherFacultyRoom_Stack"};

private:
    Ref<Transform> _classroom_1;
    Ref<Transform> _classroom_2;
    Markers _teacherRoute_1; ///< in walking order
    Markers _teacherRoute_2;
    Markers _teacherRoute_3;
    Ref<Transform> _principalOffice;
};

} // namespace hp
