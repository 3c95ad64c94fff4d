// check's players, several at once (--jobs N): each file's player started
// ahead of its turn, one waiting a slot, so that a process's start (slow under
// Wine) falls within others' playing; a player told to go when a slot is
// free, its window in that slot; its outcome taken when known, and written
// in the order of the files whatever order they finish in. A slot stays its
// player's until the player's process has ended, so that no window lies over
// another's while it is read off the screen.
//
// Platform-free: the players, the clock and what is done with an outcome are
// the host's (main.cpp under Windows, fakes in the native tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Batch.h"
#include "Player.h"

namespace moviehost {

class SchedulerHost {
public:
    virtual ~SchedulerHost() = default;
    // File `index`'s player, started to wait for its word.
    virtual std::unique_ptr<Player> StartFile(size_t index) = 0;
    // The platform's own check's player, started with its window in `slot`.
    virtual std::unique_ptr<Player> StartPlatform(const ScreenRect& slot) = 0;
    // The platform's player has answered or ended: the host reads what it
    // found, before any file's player is told to go.
    virtual void PlatformKnown(const Player& player) = 0;
    // Whether file `index`'s outcome is known, from its player (`over`: its
    // process has ended); the host keeps it. `windowClosed`: the person closed
    // its window, and wants no files after it.
    virtual bool Known(size_t index, const Player& player, bool over, bool& windowClosed) = 0;
    // It is file `index`'s turn to be written: named, its progress shown.
    virtual void Turn(size_t index) = 0;
    virtual void Progress(double position, double length) = 0;
    // File `index`'s outcome, in the order of the files.
    virtual void Write(size_t index) = 0;
    // A slot's player has ended: `index` is its file, or kPlatform.
    virtual void Ended(size_t index, const ScreenRect& slot, const Player& player, uint64_t goMs, uint64_t knownMs) = 0;
    virtual uint64_t NowMs() = 0;
    // Nothing moved: a pause before the next look.
    virtual void Idle() = 0;

    static constexpr size_t kPlatform = static_cast<size_t>(-1);
};

// The slots a batch uses: those of the plan that the screen shows (the first
// always: a single check has always had it), with what the person should
// know of those left out. `shows` reads whether the screen shows a slot.
struct ChosenSlots {
    std::vector<ScreenRect> slots;
    std::vector<std::string> said;  // lines for the standard error
};
ChosenSlots ChooseSlots(const ScreenRect& area, int frameWidth, int frameHeight, int jobs,
                        const std::function<bool(const ScreenRect&)>& shows);

class Scheduler {
public:
    Scheduler(SchedulerHost& host, std::vector<ScreenRect> slots, size_t files);
    // Checks the platform, then every file; returns how many were written
    // (fewer than the files when a window was closed).
    size_t Run();

private:
    struct File {
        std::unique_ptr<Player> player;
        bool went = false;     // told to go, with a slot
        bool known = false;    // its outcome is known
        uint64_t wentMs = 0, knownMs = 0;
    };
    static constexpr size_t kFree = static_cast<size_t>(-2);
    struct Slot {
        ScreenRect rect;
        size_t holder = kFree;  // the file whose window it holds, SchedulerHost::kPlatform, or kFree
    };

    void StartAhead();
    void CheckPlatform();
    void ReleaseEnded(bool stop);
    void HandOutSlots(size_t head);
    bool LookAtPlayers(size_t head);
    bool WriteInTurn();
    void StopAfter(size_t last);
    size_t SlotOf(size_t file) const;

    SchedulerHost& host_;
    std::vector<Slot> slots_;
    std::vector<File> files_;
    size_t started_ = 0;  // files whose players were started
    size_t end_ = 0;      // past the last file to check
    size_t next_ = 0;     // the file whose turn it is to be written
    size_t announced_ = kFree;
    std::unique_ptr<Player> platform_;
    uint64_t platformGoMs_ = 0, platformKnownMs_ = 0;
};

}  // namespace moviehost
