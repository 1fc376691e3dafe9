#pragma once
// Points content loading at another folder (the test fixtures, by default) for the life of the scope.

#include "platform/content/Template.h"

#include <string>

namespace hp::test {

class ContentRootScope {
public:
    explicit ContentRootScope(std::string root = HALLPASS_TEST_FIXTURES) : saved_(ContentRoot()) {
        SetContentRoot(std::move(root));
    }
    ~ContentRootScope() { SetContentRoot(saved_); }
    ContentRootScope(const ContentRootScope&) = delete;
    ContentRootScope& operator=(const ContentRootScope&) = delete;

    /// The folder in use before this scope.
    const std::string& saved() const { return saved_; }

private:
    std::string saved_;
};

} // namespace hp::test
