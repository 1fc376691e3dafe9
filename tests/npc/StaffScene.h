#pragma once
// The school of NpcScene with the staff's places (tests/fixtures/scenes/npc/staff.json): the clock, the
// three registries with classrooms, desks, a three-point patrol route, the maid's job and cleaning
// routes, and a broom pool. Teachers and maids are put together as their templates do, and their level
// fields are set through the content registry, as a level sets them.

#include "core/TimeManager.h"
#include "npc/MaidBT.h"
#include "npc/Teacher.h"
#include "npc/TeacherBT.h"
#include "platform/content/SceneBuild.h"
#include "support/ContentRootScope.h"

#include "npc/NpcScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace hp::test {

/// Writes a level field of `component` as content does.
inline void SetLevelField(Component& component, const std::string& field, const Json& value) {
    const TypeInfo* info = Registry::Find(component);
    const FieldInfo* found = nullptr;
    for (const TypeInfo* t = info; t && !found; t = t->Base())
        found = t->FindField(field);
    ASSERT_NE(found, nullptr) << field;
    FieldReader reader("test", component.gameObject().name);
    reader.SetField(field);
    found->read(component, value, reader);
}

class StaffScene {
public:
    explicit StaffScene(std::uint32_t seed = 1) : s(seed) {
        EXPECT_EQ(LoadSceneFile("scenes/npc/staff.json", s.tw.world.activeScene()), "");
        s.tw.Step(); // the pool makes its brooms, the clock starts at 7:00
        // The characters' animators come from the game's own content.
        SetContentRoot(HALLPASS_CONTENT_DIR);
    }

    Transform& Marker(const std::string& name) {
        Transform* m = nullptr;
        for (GameObject* root : s.tw.world.activeScene().GetRootGameObjects())
            if (root->name == "Markers") m = root->transform().Find(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }

    /// A teacher at `position` facing `yaw` degrees, with `timetable` ([{"schedule", "time"}, ...]).
    TeacherBT& Teacher(const std::string& name, const Vector3& position, float yaw, const Json& timetable,
                       const char* route = "ROUTE_1") {
        hp::Teacher& character = s.Npc<hp::Teacher>(name, position);
        character.transform().SetEulerAngles({0.f, yaw, 0.f});
        auto* bt = character.gameObject().AddComponent<TeacherBT>();
        SetLevelField(*bt, "schedule", timetable);
        SetLevelField(*bt, "_patrolRoute", route);
        return *bt;
    }

    /// A maid at `position` facing `yaw`, with her job, a hand for the broom and `timetable`.
    MaidBT& Maid(const std::string& name, const Vector3& position, float yaw, const char* job,
                 const Json& timetable) {
        hp::Teacher& character = s.Npc<hp::Teacher>(name, position);
        character.transform().SetEulerAngles({0.f, yaw, 0.f});
        GameObject& hand = s.tw.Create("BroomPosition", &character.transform());
        hand.transform().SetLocalPosition({0.3f, 1.f, 0.2f});
        auto* bt = character.gameObject().AddComponent<MaidBT>();
        bt->gender = Gender::FEMALE;
        SetLevelField(*bt, "schedule", timetable);
        SetLevelField(*bt, "_maidJob", job);
        bt->broomPosition = &hand.transform();
        return *bt;
    }

    /// Runs the clock to the start of `hours`:`minutes`, which it announces on the frame it gets there.
    void RunTo(int hours, int minutes) {
        char text[8];
        std::snprintf(text, sizeof text, "%d:%02d", hours, minutes);
        TimeManager::Instance()->SetTime(hours * 3600 + minutes * 60 - 1);
        for (int f = 0; f < 240 && TimeManager::Instance()->FormatedTimeString() != text; ++f)
            s.tw.Step();
        EXPECT_EQ(TimeManager::Instance()->FormatedTimeString(), text);
    }

    /// Runs `seconds` of game time within the current minute's neighbourhood (the clock runs on).
    void Run(float seconds) { s.tw.RunFor(seconds); }

    ContentRootScope root_; // before the world, so that it outlives it; restores the root at the end
    NpcScene s;
};

inline float FlatDistance(const Transform& a, const Transform& b) {
    Vector3 d = a.position() - b.position();
    d.y = 0.f;
    return glm::length(d);
}

inline bool PlaysState(const Component& c, const char* state) {
    return AnimOf(c).GetCurrentAnimatorStateInfo(0).IsName(state);
}

} // namespace hp::test
