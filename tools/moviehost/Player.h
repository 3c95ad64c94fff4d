// A player: the process that checks one file (or the platform) and answers
// with what it saw. The scheduler of check --jobs sees players through this
// only, so that a native test can give it players of its own that answer,
// die or hang as the test says.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Facts.h"

namespace moviehost {

class Player {
public:
    virtual ~Player() = default;

    // Starts it with `args` (UTF-8, without the program's name). `timeout`
    // is the --timeout it was given, 0 for none. False, with end() saying
    // why, when it cannot start.
    virtual bool Start(const std::vector<std::string>& args, double timeout) = 0;
    // A player started to wait reads this line before it opens its window;
    // its time limit counts from here, scaled by the machine's `speed`
    // (Budgets.h), which the line tells the player too.
    virtual void Go(const std::string& line, double speed) = 0;
    // Reads what it sent and looks at its end; true once it is over
    // (answered and ended, dead, or killed at its limit). `progress` is told
    // of each progress line.
    virtual bool Poll(const std::function<void(double position, double length)>& progress) = 0;
    // Ends it now, with whatever it started, and waits for its end: its
    // window is gone when this returns. Nothing when it is over already.
    virtual void Stop() = 0;

    virtual bool answered() const = 0;
    virtual const nlohmann::json& answer() const = 0;  // the result line's object
    // How it ended; end().end is kAnswered when it answered.
    virtual const ProcessFacts& end() const = 0;
};

}  // namespace moviehost
