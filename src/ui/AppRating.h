#pragma once
// AppRating: the in-store review prompt after every won level. One persistent component prepares a review
// ticket with the platform's review service on its first frame and launches the review flow with it on
// RateAndReview. When the service fails, the game's store page is opened directly instead, or, on a
// platform without a store, the game's own rating panel is shown over the victory. Whether the
// service's prompt really shows is the service's decision, not the game's.

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/time/Task.h"

#include <memory>
#include <string>

namespace hp {

class ReviewService;
struct ReviewTicket;

class AppRating : public PersistentSingleton<AppRating> {
    HP_COMPONENT(AppRating)
public:
    /// Starts the launch task: prepares a ticket first (forced) when there is none, then launches.
    void RateAndReview();

    /// Prepares a ticket without force: a failure is silent.
    void Start() override;

    /// The store's details address; the application's identifier is appended to it. A setting; empty on a
    /// platform without a store, where the fallback shows `ratePanel` instead (while the game is not rated).
    std::string storeDetailsAddress = "https://play.google.com/store/apps/details?id=";
    std::string ratePanel = "RatePanel"; ///< the panel id of the game's own rating prompt

    bool HasTicket() const { return static_cast<bool>(_playReviewInfo); }

private:
    /// Asks the service for a ticket and waits for the answer. On failure, `force` opens the store page.
    Task PreparationTask(bool force);
    /// Makes sure of a ticket, launches the flow with it and drops it; a failed launch opens the store page.
    Task LaunchTask();
    void OpenStorePage();

    // Fields in declared order.
    ReviewService* _reviewManager = nullptr;      ///< the service's client, made on first use
    std::shared_ptr<ReviewTicket> _playReviewInfo; ///< the prepared ticket, or none
    Coroutine _preparationTask;                    ///< the running preparation, or none
};

} // namespace hp
