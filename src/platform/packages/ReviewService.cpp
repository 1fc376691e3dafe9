/*
 * Keeps the one review service the program uses and implements two: one that fails every request
 * immediately, and a fake that answers after a set number of polls. Callers get a shared request
 * back at once; the fake keeps a second handle to it and finishes it later from Poll().
 */
#include "platform/packages/ReviewService.h"

namespace hp {
namespace {
std::unique_ptr<ReviewService>& Installed() {
    static std::unique_ptr<ReviewService> service;
    return service;
}
} // namespace

ReviewService& ReviewService::Current() {
    auto& service = Installed();
    // Made on demand, so callers get a service even when none was installed or a null one was.
    if (!service) service = std::make_unique<UnavailableReviewService>();
    return *service;
}

// The previous service is destroyed here, so references from an earlier Current() must not be used
// afterwards.
void ReviewService::Install(std::unique_ptr<ReviewService> service) { Installed() = std::move(service); }

// --- desktop ---

std::shared_ptr<ReviewRequest> UnavailableReviewService::RequestReviewFlow() {
    auto request = std::make_shared<ReviewRequest>();
    request->Finish("the review service is not available on this platform");
    return request;
}

std::shared_ptr<ReviewRequest> UnavailableReviewService::LaunchReviewFlow(const ReviewTicket&) {
    auto request = std::make_shared<ReviewRequest>();
    request->Finish("the review service is not available on this platform");
    return request;
}

// --- fake ---

std::shared_ptr<ReviewRequest> FakeReviewService::RequestReviewFlow() {
    ++requests;
    // The failure setting and delay are copied now, so later changes affect new requests alone. A
    // request set to fail uses up a ticket number too.
    Pending p{std::make_shared<ReviewRequest>(), true, failRequests, framesToAnswer, nextTicket_++};
    // Copied out first, since p may be moved into pending_ below.
    auto request = p.request;
    if (p.framesLeft <= 0)
        Answer(p);
    else
        pending_.push_back(std::move(p));
    return request;
}

std::shared_ptr<ReviewRequest> FakeReviewService::LaunchReviewFlow(const ReviewTicket&) {
    ++launches;
    Pending p{std::make_shared<ReviewRequest>(), false, failLaunches, framesToAnswer, 0};
    auto request = p.request;
    if (p.framesLeft <= 0)
        Answer(p);
    else
        pending_.push_back(std::move(p));
    return request;
}

void FakeReviewService::Answer(Pending& p) {
    if (p.fail) {
        p.request->Finish("fake review service error");
        return;
    }
    // A launch succeeds with a null ticket.
    p.request->Finish({}, p.wantsTicket ? std::make_shared<ReviewTicket>(ReviewTicket{p.ticketId}) : nullptr);
}

void FakeReviewService::Poll() {
    // With framesToAnswer at 2, the second poll answers. Answered entries are erased after the
    // loop, so the iteration stays valid and none is answered twice.
    for (auto& p : pending_)
        if (--p.framesLeft <= 0) Answer(p);
    std::erase_if(pending_, [](const Pending& p) { return p.framesLeft <= 0; });
}

} // namespace hp
