// check --jobs' scheduler over players of the test's own: which player gets
// which slot and when, that no two windows share a slot while either is open,
// that files are written in their order whatever order they finish in, what
// a player that dies, hangs or has its window closed costs, and the files
// checked again, alone, at the end.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scheduler.h"

using namespace moviehost;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// What a player does, counted in the scheduler's looks at it (its polls)
// from its word to go.
struct Script {
    int answerAt = 3;         // the poll at which it answers; -1: never
    int endAt = 4;            // ... at which its process ends; -1: only when stopped
    bool windowClosed = false;
    bool startFails = false;  // never started: over at once, no answer
};

struct World;

class FakePlayer : public Player {
public:
    FakePlayer(World& world, size_t index, Script script) : world_(world), index_(index), script_(script) {}
    bool Start(const std::vector<std::string>&, double) override { return !script_.startFails; }
    void Go(const std::string& line, double speed) override;
    bool Poll(const std::function<void(double, double)>& progress) override;
    void Stop() override;
    bool answered() const override { return answered_; }
    const nlohmann::json& answer() const override { return answer_; }
    const ProcessFacts& end() const override { return end_; }

    bool over = false;
    bool went = false;

private:
    void Over(ProcessFacts::End how);
    World& world_;
    size_t index_;
    Script script_;
    int polls_ = 0;
    size_t slot_ = 0;
    bool answered_ = false;
    nlohmann::json answer_ = nlohmann::json::object();
    ProcessFacts end_;
};

// The host: players from the scripts, and a log of what the scheduler did.
struct World : SchedulerHost {
    std::map<size_t, Script> scripts;  // by file; the others answer at their third look
    std::map<size_t, Script> againScripts;  // by file, for its second check; else as its first
    // by file: how many of its checks come out to be checked again (1: the
    // first only, 2: the second too)
    std::map<size_t, int> notJudged;
    std::map<size_t, int> checks;           // by file: its players started
    Measured measured;                      // what the platform's check gives
    std::vector<double> speeds;             // the speed each player was told, in order of their words
    std::vector<std::string> said;          // "again 2 beside 1", "fewer 2 from 4 to 2"
    std::map<size_t, int> writtenCheck;     // by file: which of its checks was written (1, 2)
    Script platformScript{1, 2};
    std::vector<ScreenRect> slots;
    std::vector<std::string> log;          // "go 2 in 1", "write 2", "ended 2", ...
    std::vector<size_t> written, turns;
    std::map<size_t, ProcessFacts::End> endedAs;  // the outcome of each file written, by how its player ended
    std::map<size_t, ProcessFacts::End> outcome;
    std::vector<int> openIn;               // the windows open in each slot now
    size_t mostOpen = 0, open = 0;
    bool sharedSlot = false;
    std::vector<double> progress;
    uint64_t now = 0;
    int idle = 0;
    size_t closedAt = 0;  // where in the log a closed window was known

    size_t SlotAt(int x, int y) const
    {
        for (size_t s = 0; s < slots.size(); ++s)
            if (slots[s].left == x && slots[s].top == y) return s;
        return slots.size();
    }
    void Opened(size_t slot)
    {
        if (slot >= openIn.size()) openIn.resize(slot + 1, 0);
        sharedSlot = sharedSlot || openIn[slot] > 0;
        ++openIn[slot];
        mostOpen = std::max(mostOpen, ++open);
    }
    void Closed(size_t slot)
    {
        --openIn[slot];
        --open;
    }

    std::unique_ptr<Player> StartFile(size_t index) override
    {
        log.push_back("start " + std::to_string(index));
        const int check = ++checks[index];
        const std::map<size_t, Script>& from = check > 1 && againScripts.count(index) ? againScripts : scripts;
        auto p = std::make_unique<FakePlayer>(*this, index, from.count(index) ? from.at(index) : Script());
        p->Start({}, 0);
        return p;
    }
    std::unique_ptr<Player> StartPlatform(const ScreenRect& slot) override
    {
        log.push_back("platform");
        auto p = std::make_unique<FakePlayer>(*this, kPlatform, platformScript);
        p->Go(GoLine(slot), 1.0);
        return p;
    }
    static std::string GoLine(const ScreenRect& r)
    {
        return "go {\"at\":[" + std::to_string(r.left) + "," + std::to_string(r.top) + "]}";
    }
    Measured PlatformKnown(const Player& player) override
    {
        log.push_back(player.answered() ? "platform known" : "platform dead");
        return measured;
    }
    bool CheckAgain(size_t index) override { return checks[index] <= notJudged[index]; }
    void Again(size_t index, size_t beside) override
    {
        said.push_back("again " + std::to_string(index) + " beside " + std::to_string(beside));
    }
    void Fewer(size_t index, size_t from, size_t to) override
    {
        said.push_back("fewer " + std::to_string(index) + " from " + std::to_string(from) + " to " + std::to_string(to));
        log.push_back("fewer");
    }
    bool Known(size_t index, const Player& player, bool over, bool& windowClosed) override
    {
        if (!player.answered() && !over) return false;
        outcome[index] = player.answered() ? ProcessFacts::End::kAnswered : player.end().end;
        windowClosed = player.answered() && player.answer().value("window_closed", false);
        if (windowClosed) closedAt = log.size();
        return true;
    }
    void Turn(size_t index) override { turns.push_back(index); }
    void Progress(double position, double) override { progress.push_back(position); }
    void Write(size_t index) override
    {
        log.push_back("write " + std::to_string(index));
        written.push_back(index);
        writtenCheck[index] = checks[index];
        endedAs[index] = outcome[index];
    }
    void Ended(size_t index, const ScreenRect&, const Player&, uint64_t, uint64_t) override
    {
        log.push_back("ended " + (index == kPlatform ? std::string("platform") : std::to_string(index)));
    }
    uint64_t NowMs() override { return ++now; }
    void Idle() override { ++idle; }
};

void FakePlayer::Go(const std::string& line, double speed)
{
    const nlohmann::json word = nlohmann::json::parse(line.substr(3));
    const nlohmann::json at = word.at("at");
    if (index_ != SchedulerHost::kPlatform) {
        EXPECT_EQ(word.value("speed", -1.0), speed) << "the line tells the player the speed its limits have";
        world_.speeds.push_back(speed);
    }
    const size_t slot = world_.SlotAt(at[0], at[1]);
    EXPECT_LT(slot, world_.slots.size() + (index_ == SchedulerHost::kPlatform)) << line;
    world_.log.push_back("go " + (index_ == SchedulerHost::kPlatform ? std::string("platform") : std::to_string(index_)) +
                         " in " + std::to_string(slot));
    slot_ = slot;
    went = true;
    world_.Opened(slot);
}

bool FakePlayer::Poll(const std::function<void(double, double)>& progress)
{
    if (over) return true;
    if (script_.startFails) {
        Over(ProcessFacts::End::kNotStarted);
        return true;
    }
    if (!went) return false;  // waiting for its word
    ++polls_;
    if (progress && !answered_) progress(polls_, 10);
    if (polls_ == script_.answerAt) {
        answered_ = true;
        answer_ = {{"window_closed", script_.windowClosed}};
    }
    if (polls_ == script_.endAt) Over(answered_ ? ProcessFacts::End::kAnswered : ProcessFacts::End::kCrashed);
    return over;
}

void FakePlayer::Stop()
{
    if (!over) Over(answered_ ? ProcessFacts::End::kAnswered : ProcessFacts::End::kNoAnswer);
}

void FakePlayer::Over(ProcessFacts::End how)
{
    over = true;
    end_.end = how;
    if (went) world_.Closed(slot_);
}

std::vector<ScreenRect> Slots(int n)
{
    std::vector<ScreenRect> slots;
    for (int k = 0; k < n; ++k) slots.push_back({k * 100, 0, k * 100 + 100, 100});
    return slots;
}

size_t Batch(World& world, int slots, size_t files)
{
    world.slots = Slots(slots);
    Scheduler scheduler(world, world.slots, files);
    return scheduler.Run();
}

std::vector<size_t> Order(size_t n)
{
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    return order;
}

size_t At(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

// Later files finish first: the output keeps the order of the files, and no
// slot holds two windows at once, however many slots and files.
TEST(MoviehostSchedulerTest, WritesInFileOrderWithOneWindowASlot)
{
    const struct {
        int slots;
        size_t files;
    } cases[] = {{1, 1}, {1, 4}, {2, 5}, {4, 4}, {4, 9}, {8, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + " slots, " + std::to_string(c.files) + " files");
        World world;
        // the first files take longest: their outcomes come last
        for (size_t i = 0; i < c.files; ++i) world.scripts[i] = {int(3 + 4 * (c.files - i)), int(4 + 4 * (c.files - i))};
        EXPECT_EQ(Batch(world, c.slots, c.files), c.files);
        EXPECT_EQ(world.written, Order(c.files));
        EXPECT_EQ(world.turns, Order(c.files)) << "each file's turn once, in order";
        EXPECT_FALSE(world.sharedSlot) << "two windows in one slot";
        EXPECT_LE(world.mostOpen, size_t(c.slots));
        EXPECT_EQ(world.open, 0u) << "every window gone at the end";
        EXPECT_FALSE(world.progress.empty()) << "the head file's progress shown";
    }
}

// The platform's check comes first, in the first slot, while the first
// files' players start; no file goes before it is known and its window gone
// from the slot that a file's then takes.
TEST(MoviehostSchedulerTest, ThePlatformFirstInTheFirstSlot)
{
    World world;
    world.platformScript = {2, 6};  // its process ends well after its answer
    Batch(world, 2, 3);
    EXPECT_EQ(world.log[0], "start 0");
    EXPECT_EQ(world.log[1], "start 1");
    EXPECT_EQ(world.log[2], "platform");
    EXPECT_EQ(world.log[3], "go platform in 0");
    EXPECT_EQ(world.log[4], "platform known");
    EXPECT_EQ(world.log[5], "go 0 in 1") << "the free slot at once";
    EXPECT_LT(At(world.log, "ended platform"), At(world.log, "go 1 in 0")) << "the platform's slot once its window is gone";
    EXPECT_FALSE(world.sharedSlot);
}

// A player that dies, one that never starts, and one that hangs until it is
// ended at its limit (here: until the batch stops it) cost their own files
// only; the files after them are checked meanwhile and written in order.
TEST(MoviehostSchedulerTest, APlayerThatDiesOrHangsCostsItsFileOnly)
{
    World world;
    world.scripts[1] = {-1, 2};       // dies before it answers
    world.scripts[2].startFails = true;
    world.scripts[3] = {-1, 40};      // gives no answer until its limit
    EXPECT_EQ(Batch(world, 2, 6), 6u);
    EXPECT_EQ(world.written, Order(6));
    EXPECT_EQ(world.endedAs[1], ProcessFacts::End::kCrashed);
    EXPECT_EQ(world.endedAs[2], ProcessFacts::End::kNotStarted);
    EXPECT_EQ(world.endedAs[3], ProcessFacts::End::kCrashed);
    EXPECT_EQ(world.endedAs[5], ProcessFacts::End::kAnswered);
    EXPECT_EQ(At(world.log, "go 2 in 0") + At(world.log, "go 2 in 1"), 2 * world.log.size()) << "no window for it";
    // the hung player held one slot: the files after it went through the other
    EXPECT_LT(At(world.log, "go 5 in 0") + At(world.log, "go 5 in 1"), At(world.log, "ended 3") + world.log.size());
    EXPECT_FALSE(world.sharedSlot);
    EXPECT_EQ(world.open, 0u);
}

// The person closed a window: the files before it and it are written, the
// players after it are ended with their windows, and no more are started.
TEST(MoviehostSchedulerTest, AWindowClosedEndsTheBatchAfterItsFile)
{
    World world;
    world.scripts[1] = {5, 6, true};
    for (size_t i = 2; i < 8; ++i) world.scripts[i] = {-1, -1};  // would play on until stopped
    EXPECT_EQ(Batch(world, 3, 8), 2u);
    EXPECT_THAT(world.written, ElementsAre(0u, 1u));
    EXPECT_EQ(world.open, 0u) << "the windows after it were closed";
    ASSERT_GT(world.closedAt, 0u);
    for (size_t k = world.closedAt; k < world.log.size(); ++k)
        EXPECT_NE(world.log[k].rfind("start ", 0), 0u) << "started after the window was closed: " << world.log[k];
    EXPECT_EQ(At(world.log, "start 7"), world.log.size()) << "the players start no further ahead than the slots";
}

// The slots of the plan that the screen does not show are left out, and the
// check says so; the first is kept whatever the screen says.
TEST(MoviehostSchedulerTest, SlotsOffTheScreenAreLeftOutAndSaid)
{
    const ScreenRect area{0, 0, 2200, 1700};
    const ChosenSlots all = ChooseSlots(area, 1030, 800, 4, [](const ScreenRect&) { return true; });
    EXPECT_EQ(all.slots.size(), 4u);
    EXPECT_TRUE(all.said.empty());

    // a 1280x1024 screen inside a 2200x1700 desktop: one slot shows
    const ChosenSlots shown = ChooseSlots(area, 1030, 800, 4, [](const ScreenRect& r) { return r.right <= 1280 && r.bottom <= 1024; });
    ASSERT_EQ(shown.slots.size(), 1u);
    EXPECT_EQ(shown.slots[0].left, 0);
    ASSERT_EQ(shown.said.size(), 1u);
    EXPECT_EQ(shown.said[0], "moviehost: the desktop is 2200x1700, but the screen shows 1 of the 4 windows side by side that it "
                             "holds (under Wine a desktop has the size of the screen of the first program in its prefix): "
                             "checking 1 file at a time\n");

    // none shows: the first all the same
    EXPECT_EQ(ChooseSlots(area, 1030, 800, 2, [](const ScreenRect&) { return false; }).slots.size(), 1u);

    // a desktop too small for what was asked
    const ChosenSlots small = ChooseSlots({0, 0, 1280, 1024}, 1030, 800, 3, [](const ScreenRect&) { return true; });
    ASSERT_EQ(small.said.size(), 1u);
    EXPECT_EQ(small.said[0], "moviehost: the desktop's 1280x1024 holds 1 window of 1030x800 side by side, not the 3 asked "
                             "for (--jobs 3): checking 1 file at a time\n");
    // ... or for what --jobs auto chose
    const ChosenSlots chose = ChooseSlots({0, 0, 1280, 1024}, 1030, 800, 10, [](const ScreenRect&) { return true; }, true);
    ASSERT_EQ(chose.said.size(), 1u);
    EXPECT_EQ(chose.said[0], "moviehost: the desktop's 1280x1024 holds 1 window of 1030x800 side by side, not the 10 "
                             "--jobs auto chose for the cores: checking 1 file at a time\n");

    // with the slots it has, a batch uses them all and no more
    World world;
    world.slots = shown.slots;
    Scheduler scheduler(world, shown.slots, 3);
    EXPECT_EQ(scheduler.Run(), 3u);
    EXPECT_EQ(world.mostOpen, 1u);
}

}  // namespace

namespace {

// The files to check again: not written in their turn, each checked once
// more after every other file, alone (no other window open when it goes),
// its second outcome written; one still not good enough is written as that.
TEST(MoviehostSchedulerTest, FilesToCheckAgainGoOnceMoreAloneAtTheEnd)
{
    const struct Case {
        const char* what;
        int slots;
        size_t files;
        std::map<size_t, int> notJudged;
        std::vector<size_t> written;
    } cases[] = {
        {"none", 3, 4, {}, {0, 1, 2, 3}},
        {"one, then good", 3, 5, {{1, 1}}, {0, 2, 3, 4, 1}},
        {"one, still not", 3, 5, {{1, 2}}, {0, 2, 3, 4, 1}},
        {"the last, alone from the start", 1, 3, {{2, 1}}, {0, 1, 2}},
        {"two, in their order", 2, 6, {{4, 1}, {0, 2}}, {1, 2, 3, 5, 0, 4}},
        {"every file", 2, 3, {{0, 1}, {1, 1}, {2, 1}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.notJudged = c.notJudged;
        EXPECT_EQ(Batch(world, c.slots, c.files), c.files) << "every file written once";
        EXPECT_EQ(world.written, c.written);
        for (size_t i = 0; i < c.files; ++i) {
            const bool again = c.notJudged.count(i) > 0;
            EXPECT_EQ(world.checks[i], again ? 2 : 1) << "file " << i << ": checked once more, no more";
            EXPECT_EQ(world.writtenCheck[i], again ? 2 : 1) << "file " << i << ": the last check's outcome";
            if (!again) continue;
            // its second player: started after every other file was
            // written and every other window gone, and alone until it ended
            const size_t go = At(world.log, "go " + std::to_string(i) + " in 0");
            size_t second = go;
            for (size_t k = go + 1; k < world.log.size(); ++k)
                if (world.log[k] == "go " + std::to_string(i) + " in 0") second = k;
            ASSERT_LT(second, world.log.size());
            for (size_t j = 0; j < c.files; ++j) {
                if (c.notJudged.count(j)) continue;
                EXPECT_LT(At(world.log, "write " + std::to_string(j)), second) << "file " << j << " written first";
                EXPECT_LT(At(world.log, "ended " + std::to_string(j)), second) << "file " << j << "'s window gone first";
            }
        }
        EXPECT_FALSE(world.sharedSlot);
        EXPECT_EQ(world.open, 0u);
    }
}

// Every player of a file checked again alone had no window beside it: the
// most windows open at once after the first pass is one.
TEST(MoviehostSchedulerTest, TheSecondChecksRunOneAtATime)
{
    World world;
    world.notJudged = {{0, 1}, {2, 1}, {3, 1}};
    world.scripts[5] = {12, 14};  // the last file of the first pass takes long
    world.slots = Slots(4);
    Scheduler scheduler(world, world.slots, 6);
    EXPECT_EQ(scheduler.Run(), 6u);
    // from the first second check on, never more than one window
    size_t starts0 = 0, from = world.log.size();
    for (size_t k = 0; k < world.log.size(); ++k)
        if (world.log[k] == "start 0" && ++starts0 == 2) from = k;
    ASSERT_LT(from, world.log.size()) << "file 0 started twice";
    int open = 0, most = 0;
    for (size_t k = from; k < world.log.size(); ++k) {
        if (world.log[k].rfind("go ", 0) == 0) most = std::max(most, ++open);
        if (world.log[k].rfind("ended ", 0) == 0) --open;
    }
    EXPECT_EQ(most, 1);
    EXPECT_THAT(world.written, ElementsAre(1u, 4u, 5u, 0u, 2u, 3u));
}

// A file to check again that ran beside other players makes the batch run
// fewer at once for the rest, and says so; one that ran alone does not.
TEST(MoviehostSchedulerTest, FewerPlayersAfterOneThatRanBesideOthers)
{
    {
        World world;
        world.notJudged = {{1, 1}};
        for (size_t i = 0; i < 12; ++i) world.scripts[i] = {6, 7};
        EXPECT_EQ(Batch(world, 4, 12), 12u);
        ASSERT_EQ(world.said.size(), 2u);
        EXPECT_EQ(world.said[0], "again 1 beside 3");
        EXPECT_EQ(world.said[1], "fewer 1 from 4 to 2");
        // once it was said, no player goes while two windows are open: those
        // that went before end in their time
        const size_t from = At(world.log, "fewer");
        ASSERT_LT(from, world.log.size());
        int open = 0;
        size_t goesAfter = 0;
        for (size_t k = 0; k < world.log.size(); ++k) {
            if (world.log[k].rfind("go ", 0) == 0) ++open;
            if (world.log[k].rfind("ended ", 0) == 0) --open;
            if (k > from && world.log[k].rfind("go ", 0) == 0) {
                ++goesAfter;
                EXPECT_LE(open, 2) << "at " << world.log[k];
            }
        }
        EXPECT_GT(goesAfter, 4u) << "the rest of the files went after it";
    }
    {
        // three that ran together at four: the count is halved once, by the
        // first; one that went at two halves it again
        World world;
        world.notJudged = {{0, 1}, {1, 1}, {2, 1}, {9, 1}};
        for (size_t i = 0; i < 12; ++i) world.scripts[i] = {6, 7};
        EXPECT_EQ(Batch(world, 4, 12), 12u);
        EXPECT_THAT(world.said, ElementsAre("again 0 beside 3", "fewer 0 from 4 to 2", "again 1 beside 3",
                                            "again 2 beside 3", "again 9 beside 1", "fewer 9 from 2 to 1"));
    }
    {
        World world;  // one slot: nothing beside it, nothing fewer
        world.notJudged = {{1, 1}};
        EXPECT_EQ(Batch(world, 1, 3), 3u);
        EXPECT_THAT(world.said, ElementsAre("again 1 beside 0"));
    }
}

// How many at once after a player did not keep up beside others.
TEST(MoviehostSchedulerTest, FewerPlayersHalvesDownToOne)
{
    const struct {
        size_t running, fewer;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {9, 4}, {64, 32}};
    for (const auto& c : cases) EXPECT_EQ(FewerPlayers(c.running), c.fewer) << c.running;
}

// What the platform's check measured goes to the files: every player is told
// the machine's speed, and no more players go at once than it holds.
TEST(MoviehostSchedulerTest, ThePlatformsMeasureGoesToEveryPlayer)
{
    World world;
    world.measured = {2.5, 2};
    EXPECT_EQ(Batch(world, 4, 7), 7u);
    EXPECT_EQ(world.speeds, std::vector<double>(7, 2.5));
    EXPECT_LE(world.mostOpen, 2u + 1u) << "two files' windows, and the platform's while it ends";
    int open = 0;
    for (const std::string& entry : world.log) {
        if (entry.rfind("go ", 0) == 0 && entry != "go platform in 0") EXPECT_LE(++open, 2) << entry;
        if (entry.rfind("ended ", 0) == 0 && entry != "ended platform") --open;
    }
}

// A window closed by the person: no file is checked again, and those set
// aside before it are written as first found.
TEST(MoviehostSchedulerTest, AWindowClosedChecksNothingAgain)
{
    World world;
    world.notJudged = {{0, 1}};
    world.scripts[2] = {5, 6, true};
    for (size_t i = 3; i < 6; ++i) world.scripts[i] = {-1, -1};
    EXPECT_EQ(Batch(world, 2, 6), 3u);
    EXPECT_THAT(world.written, ElementsAre(1u, 2u, 0u));
    EXPECT_EQ(world.checks[0], 1);
    EXPECT_EQ(world.writtenCheck[0], 1);
}

}  // namespace
