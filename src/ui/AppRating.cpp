#include "ui/AppRating.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/packages/ReviewService.h"
#include "ui/PanelManager.h"

#include <string>

namespace hp {

HP_REGISTER(AppRating) {
    type.Field("storeDetailsAddress", &AppRating::storeDetailsAddress);
    type.Field("ratePanel", &AppRating::ratePanel);
    type.Method("RateAndReview", &AppRating::RateAndReview);
}

void AppRating::Start() { _preparationTask = StartCoroutine(PreparationTask(false)); }

void AppRating::RateAndReview() { StartCoroutine(LaunchTask()); }

Task AppRating::PreparationTask(bool force) {
    if (!_reviewManager) _reviewManager = &ReviewService::Current();
    const std::shared_ptr<ReviewRequest> request = _reviewManager->RequestReviewFlow();
    // Polled frame by frame; the service answers whatever the time scale (victory freezes the level).
    // The condition holds a plain pointer: `request` keeps the answer alive across the wait, and g++ 12
    // may destroy a lambda temporary of a co_await expression twice, which a shared_ptr copy does not survive.
    const ReviewRequest* pending = request.get();
    co_await Wait::Until([pending] { return pending->isDone(); });
    if (request->succeeded() && request->ticket()) {
        _playReviewInfo = request->ticket();
    } else if (force) {
        OpenStorePage();
    }
}

Task AppRating::LaunchTask() {
    if (!_playReviewInfo) {
        if (_preparationTask) StopCoroutine(_preparationTask);
        _preparationTask = {};
        co_await PreparationTask(true);
        // A forced preparation that failed has opened the store page already.
        if (!_playReviewInfo) co_return;
    }
    if (!_reviewManager) _reviewManager = &ReviewService::Current();
    const std::shared_ptr<ReviewRequest> launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    const ReviewRequest* launching = launch.get(); // see PreparationTask
    co_await Wait::Until([launching] { return launching->isDone(); });
    _playReviewInfo.reset();
    if (!launch->succeeded()) OpenStorePage();
}

void AppRating::OpenStorePage() {
    if (!storeDetailsAddress.empty()) {
        Application::OpenURL(storeDetailsAddress + std::string(Application::identifier));
        return;
    }
    // A platform without a store: the game's own prompt, over the victory, until the game is rated.
    if (GameData::gameRated) return;
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel(ratePanel, PanelShowBehaviour::KEEP_PREVIOUS);
}

} // namespace hp
