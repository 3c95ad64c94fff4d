// A child process of moviehost that checks one file: started with a pipe
// for its output and in a job of its own, so that a child that does not
// answer in time is ended with every process it started.
//
// Polled, not waited for: a parent can run several at once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Batch.h"

namespace moviehost {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts this program with `args` (UTF-8, without the program's name).
    // `timeout` is the --timeout the child was given, 0 for none. False, with
    // end() saying why, when it cannot start.
    bool Start(const std::vector<std::string>& args, double timeout);

    // A child started with --wait waits for this line on its standard input
    // before it opens its window; its time limit counts from here. Started
    // ahead, it has its process and libraries ready when its turn comes.
    void Go(const std::string& line);

    // Reads what the child sent and looks at its end; true once it is over
    // (answered and ended, dead, or killed at its limit). `progress` is told
    // of each progress line.
    bool Poll(const std::function<void(double position, double length)>& progress);

    // Ends it now, with whatever it started, and waits for its end: its
    // window is gone when this returns. Nothing when it is over already.
    void Stop();

    bool answered() const { return answered_; }
    const JsonValue& answer() const { return answer_; }  // the result line's object
    // How it ended; end().end is kAnswered when it answered.
    const ProcessFacts& end() const { return end_; }

private:
    void Read(const std::function<void(double, double)>& progress);
    void Finish(bool killed);
    void ReadMemory();

    HANDLE process_ = nullptr;
    HANDLE job_ = nullptr;
    HANDLE pipe_ = nullptr;
    HANDLE go_ = nullptr;  // the writing end of its standard input
    DWORD start_ = 0;
    DWORD answeredAt_ = 0;
    double timeout_ = 0.0;
    double limit_ = ChildLimit::kStart;
    uint64_t peakVirtual_ = 0;
    bool answered_ = false;
    bool done_ = false;
    JsonValue answer_;
    ProcessFacts end_;
    ChildReader reader_;
};

}  // namespace moviehost
