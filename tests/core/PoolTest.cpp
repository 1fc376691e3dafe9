/*
 * Tests two kinds of pool. A ring pool makes its copies as children of its holder on its first
 * frame, then hands them out in a circle, reusing one that is still out when the circle closes.
 * ObjectPool keeps parked objects by name and makes a new one when none is parked under the name
 * asked for. A ring test therefore sets the fields first, runs one step, and only then takes
 * copies; PoolTestProbe records how a copy was switched on and off meanwhile.
 */
#include "core/ObjectPool.h"
#include "core/RingPools.h"

#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {

/// Sits on every copy of the test template and notes its enables and disables.
class PoolTestProbe : public Component {
    HP_COMPONENT(PoolTestProbe)
public:
    void OnEnable() override { journal.push_back("enable"); }
    void OnDisable() override { journal.push_back("disable"); }
    std::vector<std::string> journal;
};
HP_REGISTER(PoolTestProbe) {}

namespace {

using Lines = std::vector<std::string>;

class PoolTest : public ::testing::Test {
public:

    /// Sets a field as the level would.
    void SetField(Component& c, const char* field, const Json& value) {
        // The field is found through the registry by its registered name, so the test needs no
        // access to the member itself. For a ring pool this has to happen before the first step,
        // because the copies are made then from these values.
        FieldReader reader("test", c.gameObject().name);
        Registry::Find(c)->FindField(field)->read(c, value, reader);
    }

    test::ContentRootScope root_; // before the world, so that it outlives it
    test::TestWorld tw;
};

// --- ring pools ---

TEST_F(PoolTest, RingPoolMakesInactiveCopiesOnItsFirstFrame) {
    GameObject& holder = tw.Create("FoodPool");
    auto* pool = holder.AddComponent<FoodPool>();
    SetField(*pool, "food", "PoolTestItem");
    EXPECT_EQ(holder.transform().childCount(), 0);
    tw.Step();
    ASSERT_EQ(holder.transform().childCount(), 20) << "20 unless the level says otherwise";
    for (Transform* copy : holder.transform().children())
        EXPECT_FALSE(copy->gameObject().activeSelf());
}

// The ring moves on before it hands out, so a fresh pool starts with child 1 and reaches child 0
// last: with three copies the order is 1, 2, 0 and then 1 again.
TEST_F(PoolTest, RingOfThreeHandsOutOneTwoZeroOne) {
    GameObject& holder = tw.Create("BroomPool");
    auto* pool = holder.AddComponent<BroomPool>();
    SetField(*pool, "broom", "PoolTestItem");
    SetField(*pool, "poolSize", 3);
    tw.Step();
    ASSERT_EQ(holder.transform().childCount(), 3);
    const auto copy = [&](int i) { return &holder.transform().GetChild(i)->gameObject(); };

    std::vector<GameObject*> taken;
    // Four takes from three copies: the fourth returns the object the first one gave, though
    // nobody handed it back.
    for (int i = 0; i < 4; ++i)
        taken.push_back(BroomPool::Take());
    EXPECT_EQ(taken, (std::vector<GameObject*>{copy(1), copy(2), copy(0), copy(1)}));
    for (GameObject* t : taken)
        EXPECT_TRUE(t->activeSelf());
}

TEST_F(PoolTest, BodyBagIsTheCopyJustPlaced) {
    GameObject& holder = tw.Create("BodyBagPool");
    auto* pool = holder.AddComponent<BodyBagPool>();
    SetField(*pool, "bodyBag", "PoolTestItem");
    tw.Step();

    for (const Vector3 at : {Vector3(4.f, 0.f, -2.f), Vector3(-1.f, 0.5f, 7.f)}) {
        BodyBagPool::Take(at);
        GameObject* bag = BodyBagPool::BodyBag();
        ASSERT_NE(bag, nullptr);
        EXPECT_TRUE(bag->activeInHierarchy());
        EXPECT_EQ(bag->transform().position(), at);
        EXPECT_EQ(bag->transform().parent(), &holder.transform()) << "stays a child of the pool";
    }
    // Two takes from a ring that moves on first: child 1, then child 2. The pool size is left at
    // its default, so the ring does not wrap here.
    EXPECT_EQ(BodyBagPool::BodyBag(), &holder.transform().GetChild(2)->gameObject());
}

TEST_F(PoolTest, EveryTakeRestartsTheCopy) {
    GameObject& holder = tw.Create("AcidBarrelPool");
    auto* pool = holder.AddComponent<AcidBarrelPool>();
    SetField(*pool, "acidBarrel", "PoolTestItem");
    SetField(*pool, "poolSize", 2);
    tw.Step();
    // Child 1 is the one to watch: in a ring of two it is handed out by the first and the third
    // take.
    auto& probe = *holder.transform().GetChild(1)->gameObject().GetComponent<PoolTestProbe>();
    probe.journal.clear(); // what it saw while being made

    AcidBarrelPool::Take(Vector3(0.f));
    EXPECT_EQ(probe.journal, (Lines{"enable"}));
    AcidBarrelPool::Take(Vector3(0.f)); // the other copy
    AcidBarrelPool::Take(Vector3(1.f)); // this one again, still out in the level
    // The third take finds the copy still active, so it must be switched off and on again; merely
    // activating it would run no OnEnable and leave the journal at one entry.
    EXPECT_EQ(probe.journal, (Lines{"enable", "disable", "enable"}));
    EXPECT_EQ(AcidBarrelPool::AcidBarrel(), &probe.gameObject());
}

TEST_F(PoolTest, DecoysAndTrapsArePlacedWhereTheLevelsSpotStandsAndTheLastPlacedIsKnown) {
    // Captureless lambdas convert to plain function pointers, which lets one table drive both pool
    // types. Each casts the component down without a check, so the pool created in the loop must
    // be of the type its row names.
    struct Case {
        const char* pool;
        const char* field;
        void (*placeAt)(Component&, GameObject*);
        GameObject* (*last)();
    };
    const Case cases[] = {
        {"DecoyPool", "decoy", [](Component& p, GameObject* s) { static_cast<DecoyPool&>(p).PlaceAt(s); },
         &DecoyPool::Decoy},
        {"TrapPool", "trap", [](Component& p, GameObject* s) { static_cast<TrapPool&>(p).PlaceAt(s); },
         &TrapPool::Trap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        GameObject& holder = tw.Create(c.pool);
        // Comparing with a std::string compares the text, not the two pointers. The cast gives
        // both branches the common type Component*.
        Component* pool = c.pool == std::string("DecoyPool") ? static_cast<Component*>(holder.AddComponent<DecoyPool>())
                                                              : holder.AddComponent<TrapPool>();
        SetField(*pool, c.field, "PoolTestItem");
        SetField(*pool, "poolSize", 2);
        tw.Step();
        ASSERT_EQ(holder.transform().childCount(), 2);
        EXPECT_EQ(c.last(), &holder.transform().GetChild(0)->gameObject()) << "none handed out yet: the first copy";

        GameObject& spot = tw.Create("Spot");
        std::vector<GameObject*> placed;
        // Three placings in a ring of two, so that the third has to reuse a copy: children 1, 0,
        // 1.
        for (const Vector3 at : {Vector3(3.f, 0.9f, -2.f), Vector3(-6.f, 0.f, 4.f), Vector3(1.f, 0.f, 1.f)}) {
            spot.transform().SetPosition(at);
            c.placeAt(*pool, &spot);
            GameObject* copy = c.last();
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(copy->activeInHierarchy());
            EXPECT_EQ(copy->transform().position(), at);
            EXPECT_EQ(copy->transform().parent(), &holder.transform()) << "stays a child of the pool";
            placed.push_back(copy);
        }
        EXPECT_EQ(placed, (std::vector<GameObject*>{&holder.transform().GetChild(1)->gameObject(),
                                                    &holder.transform().GetChild(0)->gameObject(),
                                                    &holder.transform().GetChild(1)->gameObject()}))
            << "a ring of two: the third placed moves the first";

        test::LogCapture log;
        c.placeAt(*pool, nullptr);
        EXPECT_TRUE(log.Contains("no spot")) << "a binding without its spot says so";
        EXPECT_EQ(c.last(), placed.back()) << "and places nothing";
        // Destruction waits for the end of the frame, so the step is what really removes this pool
        // before the next row makes its own.
        tw.world.Destroy(holder);
        tw.Step();
    }
}

// --- ObjectPool ---

TEST_F(PoolTest, ParkedNameReturnsTheFirstParkedInstanceThenNewOnes) {
    // No step is run in this test: ObjectPool must park and hand out objects before its first
    // frame, unlike the ring pools.
    GameObject& holder = tw.Create("ObjectPool");
    holder.transform().SetPosition(Vector3(5.f, 0.f, 0.f));
    auto* pool = holder.AddComponent<ObjectPool>();
    SetField(*pool, "templates", Json::array({"PoolTestItem"}));
    // These two are plain objects that merely share the template's name, which is what they are
    // parked under.
    GameObject& first = tw.Create("PoolTestItem");
    GameObject& second = tw.Create("PoolTestItem");
    pool->PoolObject(&first);
    pool->PoolObject(&second);
    pool->PoolObject(&first); // parked twice, handed out once
    EXPECT_FALSE(first.activeSelf());

    EXPECT_EQ(pool->GetObjectFromPool("PoolTestItem"), &first);
    EXPECT_TRUE(first.activeSelf());
    EXPECT_EQ(pool->GetObjectFromPool("PoolTestItem"), &second);

    // Both parked objects are out by now. Had the second parking of the first object been stored,
    // this call would return it again instead of making a new one.
    GameObject* made = pool->GetObjectFromPool("PoolTestItem");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &first);
    EXPECT_EQ(made->name, "PoolTestItem");
    EXPECT_EQ(made->transform().parent(), &holder.transform());
    EXPECT_EQ(made->transform().localPosition(), Vector3(0.f)) << "not the template's own position";
    EXPECT_TRUE(made->activeInHierarchy());

    GameObject* another = pool->GetObjectFromPool("PoolTestItem");
    EXPECT_NE(another, made) << "nothing parked: a new instance";

    // A made instance can be parked like the others and comes back as the same object, not as
    // another copy.
    pool->PoolObject(made);
    EXPECT_EQ(pool->GetObjectFromPool("PoolTestItem"), made);
}

TEST_F(PoolTest, MissingNameWarnsAndGivesNone) {
    auto* pool = tw.Create("ObjectPool").AddComponent<ObjectPool>();
    SetField(*pool, "templates", Json::array({"PoolTestItem"}));
    test::LogCapture log;
    // Nothing is parked and the only template has another name, so each of the two lookups fails
    // and logs a warning of its own, which gives the count of 2 below.
    EXPECT_EQ(pool->GetObjectFromPool("PauseMenu"), nullptr);
    EXPECT_EQ(pool->GetObjectFromPool("poolTestItem"), nullptr) << "names match exactly";
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("PauseMenu"));
}

} // namespace
} // namespace hp
