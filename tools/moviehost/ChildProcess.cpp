#include "ChildProcess.h"

#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Json.h"
#include "MovieProbe.h"
#include "PlatformOutput.h"
#include "Text.h"

namespace moviehost {

namespace {

std::string LastErrorText()
{
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = text ? Utf8(text) : std::string();
    if (text) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return words + Format(" (error %lu)", static_cast<unsigned long>(error));
}

}  // namespace

ChildProcess::~ChildProcess()
{
    if (process_ && !done_) TerminateJobObject(job_, 1);
    if (pipe_) CloseHandle(pipe_);
    if (go_) CloseHandle(go_);
    if (process_) CloseHandle(process_);
    if (job_) CloseHandle(job_);  // ends whatever is left in it
}

bool ChildProcess::Start(const std::vector<std::string>& args, double timeout)
{
    timeout_ = timeout;
    limit_ = Budgets::Player(false, 0.0, timeout, speed_);
    wchar_t exe[32768];
    const DWORD n = GetModuleFileNameW(nullptr, exe, 32768);
    std::string line = QuoteArgument(Utf8(std::wstring(exe, n)));
    for (const std::string& arg : args) line += " " + QuoteArgument(arg);
    std::wstring command = Wide(line);

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&pipe_, &write, &inherit, 1 << 16)) {
        end_.end = ProcessFacts::End::kNotStarted;
        end_.startError = "no pipe: " + LastErrorText();
        done_ = true;
        return false;
    }
    SetHandleInformation(pipe_, HANDLE_FLAG_INHERIT, 0);
    // its standard input: the parent's word to begin, when it waits for one
    HANDLE input = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&input, &go_, &inherit, 1 << 16)) {
        CloseHandle(write);
        end_.end = ProcessFacts::End::kNotStarted;
        end_.startError = "no pipe: " + LastErrorText();
        done_ = true;
        return false;
    }
    SetHandleInformation(go_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION info = {};
    // Started in the program's own folder: the child is told the one it
    // works in, which may be longer than a process can start in.
    std::wstring folder(exe, n);
    folder = folder.substr(0, folder.find_last_of(L"\\/"));
    // Suspended until it is in the job, so that nothing it starts escapes it.
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &info);
    const std::string why = started ? "" : LastErrorText();
    CloseHandle(write);  // the child holds the only writing end: its end closes the pipe
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        end_.end = ProcessFacts::End::kNotStarted;
        end_.startError = why;
        done_ = true;
        return false;
    }
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        AssignProcessToJobObject(job_, process_);
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    start_ = GetTickCount();
    return true;
}

void ChildProcess::Go(const std::string& line, double speed)
{
    if (!go_) return;
    speed_ = speed;
    limit_ = Budgets::Player(length_ > 0, length_, timeout_, speed_);
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(go_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(go_);
    go_ = nullptr;
    start_ = GetTickCount();  // its time counts from here
}

void ChildProcess::Read(const std::function<void(double, double)>& progress)
{
    char buffer[4096];
    DWORD available = 0;
    while (PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        DWORD got = 0;
        if (!ReadFile(pipe_, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        for (const auto& line : reader_.Feed(buffer, got)) {
            if (line.first == "progress") {
                double position = 0.0, length = 0.0;
                if (std::sscanf(line.second.c_str(), "%lf %lf", &position, &length) == 2) {
                    limit_ = Budgets::Player(length > 0, length, timeout_, speed_);
                    reached_ = position;
                    length_ = length;
                    if (progress) progress(position, length);
                }
            } else if (line.first == "result" && !answered_) {
                nlohmann::json value;
                if (ParseJsonText(line.second, value) && value.is_object()) {
                    answer_ = std::move(value);
                    answered_ = true;
                    answeredAt_ = GetTickCount();
                }
            }
        }
    }
}

#ifdef MOVIEHOST_TEST_FAULTS
// The test build's: MOVIEHOST_TEST_READ_AFTER_END=1 holds the parent, once a
// file's player has its word, between its look at the pipe and its look at
// the process until that process has ended (or a while has passed): as if
// every player printed its answer and exited at once, between the two. What
// a player said is then only there for the reading after its end.
static void WaitForTheEndBetweenLooks(HANDLE process)
{
    if (GetEnvironmentVariableW(L"MOVIEHOST_TEST_READ_AFTER_END", nullptr, 0) > 0) WaitForSingleObject(process, 30000);
}
#else
static void WaitForTheEndBetweenLooks(HANDLE) {}
#endif

bool ChildProcess::Poll(const std::function<void(double, double)>& progress)
{
    if (done_) return true;
    Read(progress);
    ReadMemory();
    if (!go_) WaitForTheEndBetweenLooks(process_);
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        Read(progress);  // what it wrote before its end
        Finish(false);
        return true;
    }
    // Waiting for its word, it has no time limit yet; once it answered, its
    // end only stops a graph and releases a window no longer looked at.
    if (go_) return false;
    const DWORD now = GetTickCount();
    // After its answer a child only stops its graph and exits: one that takes
    // longer than that is ended, and its answer stands.
    const double exitAfterAnswer = Budgets::ExitAfterAnswer(speed_);
    if ((answered_ && (now - answeredAt_) / 1000.0 > exitAfterAnswer) || (now - start_) / 1000.0 > limit_) {
        TerminateJobObject(job_, 1);
        TerminateProcess(process_, 1);  // should the job not hold it
        WaitForSingleObject(process_, 5000);
        Read(progress);
        Finish(true);
        return true;
    }
    return false;
}

void ChildProcess::Stop()
{
    if (done_ || !process_) return;
    TerminateJobObject(job_, 1);
    TerminateProcess(process_, 1);  // should the job not hold it
    WaitForSingleObject(process_, 5000);
    Read(nullptr);
    Finish(true);
}

// How much of its address space the child uses, read while it lives: after a
// death nothing can be asked, and a process that ran out of it may print
// nothing where the parent reads (under Wine the platform's own libraries
// write to the terminal, not to the child's standard handles).
void ChildProcess::ReadMemory()
{
    typedef LONG(WINAPI * QueryProcess)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    static const QueryProcess query =
        reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    VM_COUNTERS counters = {};
    if (query && query(process_, ProcessVmCounters, &counters, sizeof counters, nullptr) == 0)
        peakVirtual_ = std::max<uint64_t>(peakVirtual_, std::max(counters.PeakVirtualSize, counters.VirtualSize));
}

void ChildProcess::Finish(bool killed)
{
    done_ = true;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    end_.exitCode = code;
    end_.limit = limit_;
    end_.peakVirtual = peakVirtual_;
    end_.addressSpace = AddressSpace(peakVirtual_);
    // what the platform's own libraries printed in it, after its own lines
    const std::string platform = TakePlatformOutput(id_, 16 * 1024);
    if (!platform.empty()) reader_.Feed(platform.data(), platform.size());
    reader_.Feed("\n", 1);
    end_.end = ClassifyEnd(answered_, killed, code, reader_.Printed(), peakVirtual_);
    end_.excerpt = reader_.Excerpt();
    // the player ran where this process runs
    const std::string wine = WineVersion();
    end_.release = wine.empty() ? "windows" : "wine-" + wine;
    end_.reached = reached_;
    end_.length = length_;
}

}  // namespace moviehost
