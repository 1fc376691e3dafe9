#pragma once
// Notes the game time of every raise of a channel without payload, while it lives.

#include "core/Channel.h"
#include "platform/time/Time.h"

#include <vector>

namespace hp::test {

struct Raises {
    explicit Raises(Channel<>& c) : channel(c) { channel.Subscribe(this, &Raises::On); }
    ~Raises() { channel.Unsubscribe(this, &Raises::On); }
    Raises(const Raises&) = delete;
    Raises& operator=(const Raises&) = delete;
    void On() { times.push_back(Time::time()); }
    Channel<>& channel;
    std::vector<float> times;
};

} // namespace hp::test
