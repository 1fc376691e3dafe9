#include "ui/AppRating.h"

#include "platform/app/Application.h"
#include "platform/packages/ReviewService.h"
#include "core/ObjectPool.h"
#include "persistence/GameData.h"
#include "platform/time/Time.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hp {
namespace {

/// The review prompt with a scripted service that answers after two frames, after its first frame.
class AppRatingTest : public ::testing::Test {
public:
    AppRatingTest() {
        auto fake = std::make_unique<FakeReviewService>();
        service = fake.get();
        service->framesToAnswer = 2;
        ReviewService::Install(std::move(fake));
        Application::SetHeadless(true);
    }
    ~AppRatingTest() override { ReviewService::Install(nullptr); }

    AppRating& Start(bool failFirstRequest = false) {
        service->failRequests = failFirstRequest;
        rating = tw.Create("AppRating").AddComponent<AppRating>();
        rating->storeDetailsAddress = "https://store.example/details?id=";
        before = Application::lastOpenedURL();
        Frames(4);
        return *rating;
    }
    /// Frames in which the service advances its answers, as the platform's would.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            service->Poll();
            tw.Step();
        }
    }
    bool StoreOpened() const { return Application::lastOpenedURL() != before; }

    test::TestWorld tw;
    FakeReviewService* service = nullptr;
    AppRating* rating = nullptr;
    std::string before;
};

// Two victories in one run: the first uses the ticket prepared at start-up, the second prepares a new one
// first (forced) and then launches. The victory's frozen level does not hold the prompt up.
TEST_F(AppRatingTest, EachVictoryLaunchesWithAFreshTicket) {
    AppRating& r = Start();
    EXPECT_EQ(service->requests, 1);
    EXPECT_TRUE(r.HasTicket());

    Time::SetTimeScale(0.f);
    r.RateAndReview();
    Frames(4);
    EXPECT_EQ(service->requests, 1) << "the start-up ticket is used";
    EXPECT_EQ(service->launches, 1);
    EXPECT_FALSE(r.HasTicket()) << "a launch consumes its ticket";

    r.RateAndReview();
    Frames(8);
    EXPECT_EQ(service->requests, 2);
    EXPECT_EQ(service->launches, 2);
    EXPECT_FALSE(r.HasTicket());
    EXPECT_FALSE(StoreOpened());
}

// A failed preparation at start-up is silent; the victory prepares again with force, and only when that
// fails as well does the store page open, once, without a launch on no ticket.
TEST_F(AppRatingTest, FailuresFallBackToTheStorePage) {
    AppRating& r = Start(/*failFirstRequest=*/true);
    EXPECT_FALSE(r.HasTicket());
    EXPECT_FALSE(StoreOpened()) << "silent at start-up";

    r.RateAndReview();
    Frames(8);
    EXPECT_EQ(service->requests, 2) << "prepared again, forced";
    EXPECT_EQ(service->launches, 0);
    EXPECT_EQ(Application::lastOpenedURL(), "https://store.example/details?id=" + std::string(Application::identifier));

    // The forced preparation succeeds this time, the launch fails: the store page again.
    service->failRequests = false;
    service->failLaunches = true;
    Application::OpenURL("https://elsewhere.example/");
    before = Application::lastOpenedURL();
    r.RateAndReview();
    Frames(8);
    EXPECT_EQ(service->launches, 1);
    EXPECT_TRUE(StoreOpened());
    EXPECT_FALSE(r.HasTicket());
}

// A victory while the start-up preparation is still waiting: that one is dropped and a forced one runs.
TEST_F(AppRatingTest, VictoryDuringThePreparationPreparesAgain) {
    service->framesToAnswer = 10;
    rating = tw.Create("AppRating").AddComponent<AppRating>();
    Frames(2);
    ASSERT_EQ(service->requests, 1);
    rating->RateAndReview();
    Frames(30);
    EXPECT_EQ(service->requests, 2);
    EXPECT_EQ(service->launches, 1);
}

// One prompt for the whole run: it survives scene loads, and a copy in the next scene removes itself.
TEST_F(AppRatingTest, OnePersistentInstance) {
    AppRating& r = Start();
    EXPECT_EQ(AppRating::Instance(), &r);
    GameObject& copy = tw.Create("AnotherAppRating");
    copy.AddComponent<AppRating>();
    tw.Step();
    EXPECT_EQ(AppRating::Instance(), &r);
    EXPECT_EQ(service->requests, 1) << "the copy prepared nothing";
}

// A platform without a store (the desktop): a failed review shows the game's own rating panel over the
// victory, and opens no address; once the game is rated, no more prompts.
TEST(AppRatingStorelessTest, AFailedReviewShowsTheGamesOwnPanelUntilTheGameIsRated) {
    test::ContentRootScope root; // the test fixtures' panels
    auto fake = std::make_unique<FakeReviewService>();
    FakeReviewService* service = fake.get();
    service->failRequests = true;
    ReviewService::Install(std::move(fake));
    Application::SetHeadless(true);
    const bool rated = GameData::gameRated;
    for (const bool alreadyRated : {false, true}) {
        SCOPED_TRACE(alreadyRated ? "rated" : "not rated");
        GameData::gameRated = alreadyRated;
        test::TestWorld tw;
        GameObject& panels = tw.Create("Panels");
        panels.AddComponent<ObjectPool>()->templates = {Template("PanelTestA")};
        PanelManager* manager = panels.AddComponent<PanelManager>();
        AppRating* rating = tw.Create("AppRating").AddComponent<AppRating>();
        rating->storeDetailsAddress = "";
        rating->ratePanel = "PanelTestA";
        const std::string before = Application::lastOpenedURL();
        tw.Step(3);
        EXPECT_FALSE(manager->AnyPanelShowing()) << "silent at start-up";
        rating->RateAndReview();
        for (int i = 0; i < 4; ++i) {
            service->Poll();
            tw.Step();
        }
        EXPECT_EQ(manager->GetAmountPanelsInQueue(), alreadyRated ? 0 : 1);
        EXPECT_EQ(Application::lastOpenedURL(), before) << "no address is opened";
    }
    GameData::gameRated = rated;
    ReviewService::Install(nullptr);
}

} // namespace
} // namespace hp
