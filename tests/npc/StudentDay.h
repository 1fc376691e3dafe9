#pragma once
// A school day for student tests: the small navmesh school of NpcScene with the clock, the students'
// registry (markers made in code) and regular students with their timetables, as a level sets them.

#include "core/TimeManager.h"
#include "npc/NpcScene.h"
#include "npc/Student.h"
#include "npc/StudentBT.h"
#include "npc/StudentLocationsManager.h"
#include "platform/content/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace hp::test {

using Opt = RegularStudentScheduleOptions;

/// Sets a private content field of `c` as a level file would, through the registry.
inline void SetContentField(Component& c, const std::string& field, const Json& value,
                            GameObject* ref = nullptr) {
    struct One : ReferenceResolver {
        GameObject* object = nullptr;
        GameObject* ResolveObject(std::string_view, std::string&) override { return object; }
    } resolver;
    resolver.object = ref;
    const TypeInfo* type = Registry::Find(c);
    const FieldInfo* info = nullptr;
    for (; type && !info; type = type->Base())
        info = type->FindField(field);
    ASSERT_NE(info, nullptr) << field;
    FieldReader reader("test", c.gameObject().name);
    reader.SetField(field);
    info->read(c, value, reader);
    reader.ResolveAll(resolver);
}

class StudentDay {
public:
    explicit StudentDay(std::uint32_t seed = 1) : s(seed) {
        GameObject& clockObject = s.tw.Create("Clock");
        clock = clockObject.AddComponent<TimeManager>();
        GameObject& locationsObject = s.tw.Create("Locations");
        locations = locationsObject.AddComponent<StudentLocationsManager>();
        home = &Marker("Home", {9.f, 0.f, 9.f});
        SetContentField(*locations, "_home", Json{{"ref", "Home"}}, &home->gameObject());
    }

    /// A marker at `position` facing `yaw` degrees about the vertical.
    Transform& Marker(std::string name, const Vector3& position, float yaw = 0.f) {
        GameObject& go = s.tw.Create(std::move(name));
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles({0.f, yaw, 0.f});
        return go.transform();
    }

    /// A regular student (or Senpai, or a target) with its timetable, before its first frame.
    template <class BT = RegularStudentBT>
    BT& Pupil(std::string name, const Vector3& position, std::vector<Schedule_Classroom> timetable,
              Classroom classroom = Classroom::CLASSROOM_1_1, Gender gender = Gender::MALE) {
        Student& character = s.Npc<Student>(std::move(name), position);
        BT* bt = character.gameObject().AddComponent<BT>();
        bt->schedule = std::move(timetable);
        bt->Classroom(classroom);
        bt->gender = gender;
        return *bt;
    }

    /// Jumps the clock to one second before `hours`:`minutes` and runs until it is announced.
    void RunUntilAnnounced(int hours, int minutes) {
        clock->SetTime(hours * 3600 + minutes * 60 - 1);
        s.tw.RunFor(1.1f);
    }

    /// Runs frames until `done` holds or `seconds` have passed; whether it held.
    template <class Pred> bool RunUntil(Pred done, float seconds) {
        const int frames = static_cast<int>(seconds / TestWorld::kFrame);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            s.tw.Step();
        }
        return done();
    }

    static std::string StateOf(const Component& c) {
        return std::string(AnimOf(c).GetCurrentAnimatorStateInfo(0).name);
    }
    static float DistanceTo(const Component& c, const Transform& place) {
        return math::Distance(c.transform().position(), place.position());
    }

    NpcScene s;
    TimeManager* clock = nullptr;
    StudentLocationsManager* locations = nullptr;
    Transform* home = nullptr;
};

} // namespace hp::test
