#pragma once
// A folder of the test's own under the temporary folder, with one small file in it that the test writes
// and reads back whole (the keys, the settings); the folder goes with the test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace hp::test {

class SmallFileTest : public ::testing::Test {
protected:
    SmallFileTest(std::string_view what, std::string_view fileName) {
        folder = std::filesystem::temp_directory_path() /
                 ("hallpass-" + std::string(what) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / std::string(fileName)).string();
    }
    ~SmallFileTest() override { std::filesystem::remove_all(folder); }

    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Contents() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::string path;
};

} // namespace hp::test
