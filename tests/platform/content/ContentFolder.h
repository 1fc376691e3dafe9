#pragma once
// A content folder of a test's own, written file by file, in use as the content root while it lives and
// removed afterwards. For fixtures that are generated (deep nesting) or broken on purpose.

#include "platform/anim/Animator.h"
#include "support/ContentRootScope.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace hp::test {

class ContentFolder {
public:
    explicit ContentFolder(const std::string& leaf)
        : path_(std::filesystem::temp_directory_path() / (leaf + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        scope_.emplace(path_.string());
    }
    ~ContentFolder() {
        scope_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    /// Writes `text` to the file at `relative` ("templates/Bag.json"), making its folders; forgets the
    /// parsed templates and controllers, so that the next load reads what was written.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        ClearTemplateCache();
        AnimatorController::ClearCache();
    }

    /// How messages name a file of the folder: "hallpass_reach_123/templates/Bag.json".
    std::string Display(const std::string& relative) const {
        return (path_.filename() / relative).generic_string();
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<ContentRootScope> scope_;
};

} // namespace hp::test
