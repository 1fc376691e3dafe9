#pragma once
// A world for tests: fixed frame time, seeded randomness, captured log lines.

#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/World.h"

#include <string>
#include <vector>

namespace hp::test {

/// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        id_ = Log::AddSink([this](LogLevel level, std::string_view line) { lines.emplace_back(line); levels.push_back(level); });
    }
    ~LogCapture() { Log::RemoveSink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int Count(LogLevel level) const {
        int n = 0;
        for (auto l : levels) n += l == level;
        return n;
    }

    std::vector<std::string> lines;
    std::vector<LogLevel> levels;

private:
    int id_ = 0;
};

class TestWorld {
public:
    static constexpr float kFrame = 1.f / 60.f;

    explicit TestWorld(std::uint32_t seed = 1) {
        Random::InitState(seed);
        Log::SetEnabled(true);
    }

    /// Runs `frames` frames of `seconds` each.
    void Step(int frames = 1, float seconds = kFrame) {
        for (int i = 0; i < frames; ++i) world.Step(seconds);
    }
    /// Runs frames until `seconds` of real time have passed.
    void RunFor(float seconds, float frame = kFrame) {
        const int frames = static_cast<int>(seconds / frame + 0.5f);
        Step(frames, frame);
    }

    GameObject& Create(std::string name, Transform* parent = nullptr) {
        return world.CreateGameObject(std::move(name), parent);
    }

    World world;
};

} // namespace hp::test
