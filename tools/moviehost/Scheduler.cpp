#include "Scheduler.h"

#include <algorithm>

#include "Json.h"
#include "Text.h"

namespace moviehost {

ChosenSlots ChooseSlots(const ScreenRect& area, int frameWidth, int frameHeight, int jobs,
                        const std::function<bool(const ScreenRect&)>& shows, bool automatic)
{
    ChosenSlots chosen;
    const SlotPlan plan = PlanSlots(area, frameWidth, frameHeight, jobs);
    chosen.slots = {plan.slots[0]};
    for (size_t s = 1; s < plan.slots.size(); ++s)
        if (shows(plan.slots[s])) chosen.slots.push_back(plan.slots[s]);
    const size_t n = chosen.slots.size();
    if (n < plan.slots.size())
        chosen.said.push_back(Format(
            "moviehost: the desktop is %dx%d, but the screen shows %u of the %u windows side by side that it "
            "holds (under Wine a desktop has the size of the screen of the first program in its prefix): "
            "checking %u file%s at a time\n",
            area.Width(), area.Height(), static_cast<unsigned>(n), static_cast<unsigned>(plan.slots.size()),
            static_cast<unsigned>(n), n == 1 ? "" : "s"));
    if (plan.fit < jobs) {
        const std::string holds = plan.fit == 0 ? std::string("holds no whole window")
                                                : Format("holds %d window%s", plan.fit, plan.fit == 1 ? "" : "s");
        const std::string asked = automatic ? Format("the %d --jobs auto chose for the cores", jobs)
                                            : Format("the %d asked for (--jobs %d)", jobs, jobs);
        chosen.said.push_back(Format("moviehost: the desktop's %dx%d %s of %dx%d side by side, not %s: checking %u "
                                     "file%s at a time\n",
                                     area.Width(), area.Height(), holds.c_str(), frameWidth, frameHeight, asked.c_str(),
                                     static_cast<unsigned>(n), n == 1 ? "" : "s"));
    }
    return chosen;
}

size_t FewerPlayers(size_t running) { return std::max<size_t>(1, running / 2); }

Scheduler::Scheduler(SchedulerHost& host, std::vector<ScreenRect> slots, size_t files)
    : host_(host), files_(files), end_(files)
{
    for (const ScreenRect& r : slots) slots_.push_back({r, kFree});
    if (slots_.empty()) slots_.push_back({ScreenRect(), kFree});
    atOnce_ = slots_.size();
}

size_t Scheduler::SlotOf(size_t file) const
{
    for (size_t s = 0; s < slots_.size(); ++s)
        if (slots_[s].holder == file) return s;
    return slots_.size();
}

// As many players waiting for their word as there are slots.
void Scheduler::StartAhead()
{
    size_t waiting = 0;
    for (size_t i = 0; i < started_; ++i) waiting += files_[i].player && !files_[i].went;
    for (; started_ < end_ && waiting < atOnce_; ++started_, ++waiting) files_[started_].player = host_.StartFile(started_);
}

// The platform first, in the first slot, while the first files' players start.
void Scheduler::CheckPlatform()
{
    slots_[0].holder = SchedulerHost::kPlatform;
    platformGoMs_ = host_.NowMs();
    platform_ = host_.StartPlatform(slots_[0].rect);
    while (!platform_->Poll(nullptr) && !platform_->answered()) host_.Idle();
    platformKnownMs_ = host_.NowMs();
    const SchedulerHost::Measured measured = host_.PlatformKnown(*platform_);
    speed_ = measured.speed;
    if (measured.atOnce > 0) atOnce_ = std::min(atOnce_, measured.atOnce);
}

// A slot whose player's process has ended is free again; `stop` ends them all.
void Scheduler::ReleaseEnded(bool stop)
{
    for (Slot& slot : slots_) {
        if (slot.holder == kFree) continue;
        if (slot.holder == SchedulerHost::kPlatform) {
            if (stop) platform_->Stop();
            if (!platform_->Poll(nullptr)) continue;
            host_.Ended(SchedulerHost::kPlatform, slot.rect, *platform_, platformGoMs_, platformKnownMs_);
            platform_.reset();
        } else {
            const size_t i = slot.holder;
            File& f = files_[i];
            if (!f.known && !stop) continue;  // LookAtPlayers polls it
            if (stop) f.player->Stop();
            if (!f.player->Poll(nullptr)) continue;
            host_.Ended(i, slot.rect, *f.player, f.wentMs, f.knownMs);
            if (i < next_) f.player.reset();  // written already
        }
        slot.holder = kFree;
    }
}

// The free slots to the waiting players, in the order of the files.
void Scheduler::HandOutSlots(size_t head)
{
    for (size_t s = 0; s < atOnce_; ++s) {
        Slot& slot = slots_[s];
        for (size_t i = head; slot.holder == kFree && i < started_; ++i) {
            File& f = files_[i];
            if (!f.player || f.went) continue;
            f.went = true;
            if (f.player->Poll(nullptr)) continue;  // it never started, or died waiting: no window for it
            f.wentMs = host_.NowMs();
            f.wentAtOnce = atOnce_;
            f.player->Go("go " + JsonText(nlohmann::json{{"at", {slot.rect.left, slot.rect.top}}, {"speed", speed_}}),
                         speed_);
            slot.holder = i;
        }
    }
}

// The players at work: an outcome known is the host's; a window closed ends
// the batch after its file.
bool Scheduler::LookAtPlayers(size_t head)
{
    bool moved = false;
    size_t playing = 0;  // files' players in a slot, answered or not
    for (const Slot& slot : slots_) playing += slot.holder != kFree && slot.holder != SchedulerHost::kPlatform;
    for (size_t i = head; i < started_; ++i) {
        File& f = files_[i];
        if (!f.went || f.known) continue;
        f.beside = std::max(f.beside, playing > 0 ? playing - 1 : 0);
        const bool over = f.player->Poll(i == head ? std::function<void(double, double)>([this](double p, double l) {
                                                         host_.Progress(p, l);
                                                     })
                                                   : nullptr);
        bool windowClosed = false;
        if (!host_.Known(i, *f.player, over, windowClosed)) continue;
        f.known = moved = true;
        f.knownMs = host_.NowMs();
        if (windowClosed) closed_ = true;
        if (windowClosed && i + 1 < end_) StopAfter(i);
    }
    return moved;
}

// The person closed file `last`'s window: they want no more files than
// those before it and it. The players after it are ended, with their windows.
void Scheduler::StopAfter(size_t last)
{
    end_ = last + 1;
    for (size_t j = end_; j < started_; ++j) {
        const size_t s = SlotOf(j);
        if (s < slots_.size()) {
            files_[j].player->Stop();
            host_.Ended(j, slots_[s].rect, *files_[j].player, files_[j].wentMs, host_.NowMs());
            slots_[s].holder = kFree;
        }
        files_[j].player.reset();
    }
    started_ = std::min(started_, end_);
}

// What is next in turn, written.
bool Scheduler::WriteInTurn()
{
    bool moved = false;
    while (next_ < end_ && files_[next_].known) {
        if (announced_ != next_) host_.Turn(announced_ = next_);
        File& f = files_[next_];
        if (!f.again && !closed_ && host_.CheckAgain(next_)) {
            // not written now: checked again, alone, once the others are done
            f.again = true;
            again_.push_back(next_);
            host_.Again(next_, f.beside);
            if (f.beside > 0 && atOnce_ > 1 && f.wentAtOnce <= atOnce_) {
                const size_t fewer = FewerPlayers(atOnce_);
                host_.Fewer(next_, atOnce_, fewer);
                atOnce_ = fewer;
            }
            if (SlotOf(next_) == slots_.size()) f.player.reset();
            ++next_;
            moved = true;
            continue;
        }
        host_.Write(next_);
        ++written_;
        if (SlotOf(next_) == slots_.size()) files_[next_].player.reset();
        ++next_;
        moved = true;
    }
    return moved;
}

// Until every file from next_ to end_ is written or set aside to check again.
void Scheduler::Pass()
{
    while (next_ < end_) {
        const size_t head = next_;
        if (announced_ != head) host_.Turn(announced_ = head);
        ReleaseEnded(false);
        StartAhead();
        HandOutSlots(head);
        bool moved = LookAtPlayers(head);
        moved = WriteInTurn() || moved;
        if (!moved) host_.Idle();
    }
    // The players that answered and are still ending: their graphs are
    // stopped, and only their windows are left.
    ReleaseEnded(true);
}

// Each file set aside, once more, alone: every other player has ended. A
// window closed meanwhile leaves the rest as they were first found.
void Scheduler::CheckAgainAlone()
{
    for (size_t i : again_) {
        if (closed_) {
            if (announced_ != i) host_.Turn(announced_ = i);
            host_.Write(i);
            ++written_;
            continue;
        }
        files_[i] = File();
        files_[i].again = true;
        started_ = next_ = i;
        end_ = i + 1;
        atOnce_ = 1;
        announced_ = kFree;  // its second turn
        Pass();
    }
}

size_t Scheduler::Run()
{
    StartAhead();
    CheckPlatform();
    Pass();
    CheckAgainAlone();
    files_.clear();
    return written_;
}

}  // namespace moviehost
