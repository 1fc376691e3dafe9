#include "ui/AppRating.h"

#include "platform/app/Application.h"
#include "platform/packages/ReviewService.h"

#include <string>

namespace hp {

HP_REGISTER(AppRating) {
    type.Field("storeDetailsAddress", &AppRating::storeDetailsAddress);
    type.Method("RateAndReview", &AppRating::RateAndReview);
}

void AppRating::Start() { _preparationTask = StartCoroutine(PreparationTask(false)); }

void AppRating::RateAndReview() { StartCoroutine(LaunchTask()); }

Task AppRating::PreparationTask(bool force) {
    if (!_reviewManager) _reviewManager = &ReviewService::Current();
    const std::shared_ptr<ReviewRequest> request = _reviewManager->RequestReviewFlow();
    // Polled frame by frame; the service answers whatever the time scale (victory freezes the level).
    co_await Wait::Until([request] { return request->isDone(); });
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
    co_await Wait::Until([launch] { return launch->isDone(); });
    _playReviewInfo.reset();
    if (!launch->succeeded()) OpenStorePage();
}

void AppRating::OpenStorePage() { Application::OpenURL(storeDetailsAddress + std::string(Application::identifier)); }

} // namespace hp
