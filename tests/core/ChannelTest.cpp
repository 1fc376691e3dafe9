#include "core/Channel.h"
#include "core/EventManager.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

Channel<int> testChannel; // process-wide, like the game's channels

/// Hears testChannel while enabled, as every listener of the game does, and writes what it heard.
class Hearer : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    Component* disableOnHear = nullptr;

    void OnEnable() override { testChannel.Subscribe(this, &Hearer::Hear); }
    void OnDisable() override { testChannel.Unsubscribe(this, &Hearer::Hear); }

    void Hear(int value) {
        journal->push_back(label + std::to_string(value));
        if (disableOnHear) disableOnHear->SetEnabled(false);
    }
};

class ChannelTest : public ::testing::Test {
public:
    Hearer& AddHearer(std::string label) {
        GameObject& go = tw.Create(label);
        go.SetActive(false); // set up before OnEnable subscribes
        auto* h = go.AddComponent<Hearer>();
        h->journal = &journal;
        h->label = std::move(label);
        go.SetActive(true);
        return *h;
    }

    std::vector<std::string> journal;
    test::TestWorld tw;
    using Lines = std::vector<std::string>;
};

TEST_F(ChannelTest, ListenerDisabledDuringARaiseIsStillCalledThenAndNotNextTime) {
    Hearer& a = AddHearer("a");
    Hearer& b = AddHearer("b");
    Hearer& c = AddHearer("c");
    a.disableOnHear = &b; // one still to be called in this raise
    c.disableOnHear = &a; // one already called

    testChannel.Raise(1);
    EXPECT_EQ(journal, (Lines{"a1", "b1", "c1"}));

    journal.clear();
    testChannel.Raise(2);
    EXPECT_EQ(journal, (Lines{"c2"}));
}

TEST_F(ChannelTest, ListenerEnabledDuringARaiseIsCalledFromTheNextOn) {
    AddHearer("a");
    Hearer& b = AddHearer("b");
    b.SetEnabled(false);

    // a turns b on from inside the raise: the list a raise walks does not change under it.
    class Enabler : public Component {
    public:
        Component* target = nullptr;
        void OnEnable() override { testChannel.Subscribe(this, &Enabler::Hear); }
        void OnDisable() override { testChannel.Unsubscribe(this, &Enabler::Hear); }
        void Hear(int) { target->SetEnabled(true); }
    };
    GameObject& go = tw.Create("enabler");
    go.AddComponent<Enabler>()->target = &b;

    testChannel.Raise(1);
    EXPECT_EQ(journal, (Lines{"a1"}));
    journal.clear();
    testChannel.Raise(2);
    EXPECT_EQ(journal, (Lines{"a2", "b2"}));
}

/// Listeners outside the object model, to register the same pair several times.
struct Ear {
    std::vector<std::string>* journal;
    std::string label;
    void Left(int) { journal->push_back(label + ".Left"); }
    void Right(int) { journal->push_back(label + ".Right"); }
};

TEST(ChannelRegistrationTest, UnsubscribeRemovesTheMostRecentEqualRegistration) {
    std::vector<std::string> journal;
    Ear x{&journal, "x"}, y{&journal, "y"};
    Channel<int> channel;
    channel.Subscribe(&x, &Ear::Left);
    channel.Subscribe(&y, &Ear::Left);
    channel.Subscribe(&x, &Ear::Left);
    channel.Subscribe(&x, &Ear::Right);

    // Equal in one half of the pair only: nothing goes.
    Ear z{&journal, "z"};
    channel.Unsubscribe(&z, &Ear::Left);
    channel.Unsubscribe(&y, &Ear::Right);
    EXPECT_EQ(channel.ListenerCount(), 4u);

    channel.Unsubscribe(&x, &Ear::Left);
    channel.Raise(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Left", "y.Left", "x.Right"}));

    journal.clear();
    channel.Unsubscribe(&x, &Ear::Left);
    channel.Unsubscribe(&x, &Ear::Left); // no registration left: nothing happens
    channel.Raise(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"y.Left", "x.Right"}));
}

TEST(ChannelRegistrationTest, NestedRaiseSeesChangesMadeBeforeItBegan) {
    std::vector<std::string> journal;
    Channel<int> channel;
    struct Relay {
        Channel<int>* channel;
        std::vector<std::string>* journal;
        Ear* late;
        void Hear(int depth) {
            journal->push_back("relay" + std::to_string(depth));
            if (depth > 0) return;
            channel->Subscribe(late, &Ear::Left);
            channel->Raise(1); // begins after the subscription: hears the late one
        }
    };
    Ear late{&journal, "late"};
    Relay relay{&channel, &journal, &late};
    channel.Subscribe(&relay, &Relay::Hear);

    channel.Raise(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"relay0", "relay1", "late.Left"}));
}

/// Subscribes and never unsubscribes.
class Forgetful : public Component {
public:
    void OnEnable() override { testChannel.Subscribe(this, &Forgetful::Hear); }
    void Hear(int) { ++heard; }
    static inline int heard = 0;
};

TEST_F(ChannelTest, ListenerWhoseObjectIsGoneIsNotCalled) {
    // A listener that forgets to unsubscribe must not be called through a dangling pointer.
    Scene& level = tw.world.CreateScene("Level");
    level.CreateGameObject("forgetful").AddComponent<Forgetful>();
    Hearer& stays = AddHearer("stays");

    tw.world.UnloadScene(level);
    testChannel.Raise(7);
    EXPECT_EQ(Forgetful::heard, 0);
    EXPECT_EQ(journal, (Lines{"stays7"}));

    stays.gameObject().SetActive(false);
    EXPECT_EQ(testChannel.ListenerCount(), 1u) << "only the forgotten one";
    stays.gameObject().SetActive(true); // a new subscription sweeps it out
    EXPECT_EQ(testChannel.ListenerCount(), 1u);
}

TEST(PlayerStateTest, ContentNamesTheFixedValues) {
    int value = -1;
    ASSERT_TRUE(EnumNames::Parse(typeid(PlayerState), "CARRYBODYBAG", value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(EnumName(PlayerState::PERFORMSUSPICIOUSACTION), "PERFORMSUSPICIOUSACTION");
    EXPECT_EQ(EnumName(PlayerState::LAUGHS), "LAUGHS");
}

} // namespace
} // namespace hp
