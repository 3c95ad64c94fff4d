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
#include "Budgets.h"
#include "Player.h"

namespace moviehost {

class ChildProcess : public Player {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() override;

    // This program, with `args`. A child started with --wait waits for its
    // Go line on its standard input before it opens its window: started
    // ahead, it has its process and libraries ready when its turn comes.
    bool Start(const std::vector<std::string>& args, double timeout) override;
    void Go(const std::string& line, double speed) override;
    bool Poll(const std::function<void(double position, double length)>& progress) override;
    void Stop() override;

    bool answered() const override { return answered_; }
    const nlohmann::json& answer() const override { return answer_; }
    const ProcessFacts& end() const override { return end_; }

private:
    void Read(const std::function<void(double, double)>& progress);
    void Finish(bool killed);
    void ReadMemory();

    HANDLE process_ = nullptr;
    HANDLE job_ = nullptr;
    HANDLE pipe_ = nullptr;
    HANDLE go_ = nullptr;  // the writing end of its standard input
    DWORD id_ = 0;         // its process id, which names the file of the platform's printing
    DWORD start_ = 0;
    DWORD answeredAt_ = 0;
    double timeout_ = 0.0;
    double speed_ = 1.0;
    double limit_ = Budgets::kStart;
    double reached_ = -1.0, length_ = 0.0;  // its last progress
    uint64_t peakVirtual_ = 0;
    bool answered_ = false;
    bool done_ = false;
    nlohmann::json answer_;
    ProcessFacts end_;
    ChildReader reader_;
};

}  // namespace moviehost
