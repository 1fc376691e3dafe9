#pragma once
// The in-store review service: ask for a review flow (a ticket), then launch it with the ticket. Both
// answer asynchronously; callers poll the request frame by frame (co_await Wait::Until(...)).
//
// The desktop build has no store: its service answers every request with an error, so the game falls
// back to opening the store page. Tests install a FakeReviewService.

#include <memory>
#include <string>
#include <vector>

namespace hp {

/// What the service hands out for one review flow.
struct ReviewTicket {
    int id = 0;
};

/// One asynchronous answer of the service.
class ReviewRequest {
public:
    bool isDone() const { return done_; }
    bool succeeded() const { return done_ && error_.empty(); }
    const std::string& error() const { return error_; }
    /// The ticket a successful RequestReviewFlow answered with; null otherwise.
    const std::shared_ptr<ReviewTicket>& ticket() const { return ticket_; }

    void Finish(std::string error = {}, std::shared_ptr<ReviewTicket> ticket = nullptr) {
        done_ = true;
        error_ = std::move(error);
        ticket_ = std::move(ticket);
    }

private:
    bool done_ = false;
    std::string error_;
    std::shared_ptr<ReviewTicket> ticket_;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    /// Asks for a review flow; the request holds the ticket once it is done.
    virtual std::shared_ptr<ReviewRequest> RequestReviewFlow() = 0;
    /// Shows the review flow of a ticket; done when the flow has ended.
    virtual std::shared_ptr<ReviewRequest> LaunchReviewFlow(const ReviewTicket& ticket) = 0;

    /// The service of this platform, or the one a test installed.
    static ReviewService& Current();
    /// Replaces the service (tests); null puts the platform's own back.
    static void Install(std::unique_ptr<ReviewService> service);
};

/// The desktop's answer: no review facility.
class UnavailableReviewService final : public ReviewService {
public:
    std::shared_ptr<ReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<ReviewRequest> LaunchReviewFlow(const ReviewTicket& ticket) override;
};

/// A scripted service for tests: answers are given by the test, request by request.
class FakeReviewService final : public ReviewService {
public:
    bool failRequests = false; ///< requests end with an error
    bool failLaunches = false; ///< launches end with an error
    int framesToAnswer = 0;    ///< answers come after this many Poll() calls; 0: at once
    int requests = 0, launches = 0;

    std::shared_ptr<ReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<ReviewRequest> LaunchReviewFlow(const ReviewTicket& ticket) override;
    /// Advances pending answers by one frame.
    void Poll();

private:
    struct Pending {
        std::shared_ptr<ReviewRequest> request;
        bool wantsTicket = false;
        bool fail = false;
        int framesLeft = 0;
        int ticketId = 0;
    };
    void Answer(Pending& p);
    std::vector<Pending> pending_;
    int nextTicket_ = 1;
};

} // namespace hp
