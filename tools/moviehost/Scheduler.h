// check's players, several at once (--jobs N): each file's player started
// ahead of its turn, one waiting a slot, so that a process's start (slow under
// Wine) falls within others' playing; a player told to go when a slot is
// free, its window in that slot; its outcome taken when known, and written
// in the order of the files whatever order they finish in. A slot stays its
// player's until the player's process has ended, so that no window lies over
// another's while it is read off the screen.
//
// A file whose outcome the host says is to be checked again (the machine did
// not keep up with it, or a time limit ran out: nothing was judged of the
// file) is not written in its turn: once every other file is done it is
// checked once more, alone, no other player running, and that outcome is
// written, after the others. One that ran beside other players makes the
// batch run fewer at once for the rest (FewerPlayers).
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
    // found, before any file's player is told to go, and says what follows
    // of it for the files: the machine's speed, which scales every player's
    // time limits (Budgets.h), and how many of the slots to use at once
    // (0: all).
    struct Measured {
        double speed = 1.0;
        size_t atOnce = 0;
    };
    virtual Measured PlatformKnown(const Player& player) = 0;
    // Whether file `index`'s outcome is known, from its player (`over`: its
    // process has ended); the host keeps it. `windowClosed`: the person closed
    // its window, and wants no files after it.
    virtual bool Known(size_t index, const Player& player, bool over, bool& windowClosed) = 0;
    // Whether file `index`'s outcome, just known, is one to check again at
    // the end, alone. Asked once a file, of its first outcome only.
    virtual bool CheckAgain(size_t index) = 0;
    // File `index` will be checked again, alone, once the others are done;
    // `beside`: the most players that ran beside it.
    virtual void Again(size_t index, size_t beside) = 0;
    // Because of file `index`, checked beside others, the batch runs at most
    // `to` players at once for the rest, not `from`.
    virtual void Fewer(size_t index, size_t from, size_t to) = 0;
    // It is file `index`'s turn to be written: named, its progress shown
    // (a file checked again has a second turn, at the end).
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
// `automatic`: `jobs` is what --jobs auto chose, not a number given.
ChosenSlots ChooseSlots(const ScreenRect& area, int frameWidth, int frameHeight, int jobs,
                        const std::function<bool(const ScreenRect&)>& shows, bool automatic = false);

// How many players at once after one of `running` did not keep up because
// of the others: half as many, at least one. A file that went before the
// count was last made fewer says nothing of the count now, and changes it no
// more.
size_t FewerPlayers(size_t running);

class Scheduler {
public:
    Scheduler(SchedulerHost& host, std::vector<ScreenRect> slots, size_t files);
    // Checks the platform, then every file, then once more those to check
    // again; returns how many were written (fewer than the files when a
    // window was closed).
    size_t Run();

private:
    struct File {
        std::unique_ptr<Player> player;
        bool went = false;     // told to go, with a slot
        bool known = false;    // its outcome is known
        bool again = false;    // its first outcome is to be checked again
        size_t beside = 0;     // the most players that ran beside it
        size_t wentAtOnce = 0;  // how many the batch ran at once when it went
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
    void Pass();
    void CheckAgainAlone();

    SchedulerHost& host_;
    std::vector<Slot> slots_;
    std::vector<File> files_;
    size_t started_ = 0;  // files whose players were started
    size_t end_ = 0;      // past the last file to check
    size_t next_ = 0;     // the file whose turn it is to be written
    size_t announced_ = kFree;
    size_t atOnce_ = 1;   // the slots in use: the first atOnce_
    size_t written_ = 0;
    bool closed_ = false;  // the person closed a window
    double speed_ = 1.0;
    std::vector<size_t> again_;  // the files to check again, in their order
    std::unique_ptr<Player> platform_;
    uint64_t platformGoMs_ = 0, platformKnownMs_ = 0;
};

}  // namespace moviehost
