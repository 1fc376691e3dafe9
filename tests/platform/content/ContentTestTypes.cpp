/*
 * Registers the test components under the names that content files use, and holds the journal that
 * their lifecycle hooks write to. The strings given to the registry are what scenes and templates
 * write, so renaming one breaks the fixtures that use it. The journal is shared by all tests of a
 * process, which clear it before they load.
 */
#include "platform/content/ContentTestTypes.h"

#include "platform/object/World.h"

namespace hp::test {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// The numbers agree with the enumerators' own values; the tests count on 2 arriving as Sleepy.
HP_ENUM(ContentMood, {"CALM", 0}, {"ANGRY", 1}, {"SLEEPY", 2});

void ContentProbe::Awake() {
    // Every object of a load is active in the hierarchy before the first creation hook runs.
    for (Transform* child : transform().children())
        if (child->gameObject().activeInHierarchy()) awakeSawChildActive = true;
    awakeFoundLastRoot = world().Find("Last") != nullptr;
}

HP_REGISTER(ContentProbe) {
    type.Field("count", &ContentProbe::count);
    type.Field("speed", &ContentProbe::speed);
    type.Field("flag", &ContentProbe::flag);
    type.Field("label", &ContentProbe::label);
    type.Field("mood", &ContentProbe::mood);
    type.Field("offset", &ContentProbe::offset);
    type.Field("turn", &ContentProbe::turn);
    type.Field("numbers", &ContentProbe::numbers);
    type.Field("other", &ContentProbe::other);
    type.Field("partner", &ContentProbe::partner);
    type.Field("targets", &ContentProbe::targets);
    type.Field("spawn", &ContentProbe::spawn);
    type.Field("onFire", &ContentProbe::onFire);
    type.Method("Ping", &ContentProbe::Ping);
    type.Method("SetCount", &ContentProbe::SetCount);
    type.Method("SetSpeed", &ContentProbe::SetSpeed);
    type.Method("SetFlag", &ContentProbe::SetFlag);
    type.Method("SetLabel", &ContentProbe::SetLabel);
    type.Method("SetMood", &ContentProbe::SetMood);
    type.Method("Follow", &ContentProbe::Follow);
    type.Method("Attach", &ContentProbe::Attach);
}

HP_REGISTER(ContentRecorder) { type.Field("note", &ContentRecorder::note); }

HP_REGISTER(ContentBase) {
    type.Field("baseValue", &ContentBase::baseValue);
    type.Method("Hit", &ContentBase::Hit);
}

// Naming the base lets content set `baseValue` and bind `Hit` on a derived component.
HP_REGISTER(ContentDerived) {
    type.Base<ContentBase>();
    type.Field("own", &ContentDerived::own);
}

} // namespace hp::test
