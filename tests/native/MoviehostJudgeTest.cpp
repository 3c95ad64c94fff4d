// moviehost check's rules, from a table of what was seen of a file to the
// verdict and the reason codes it must give: each threshold from both sides.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Judge.h"

using namespace moviehost;

namespace {

using Code = ReasonCode;

// A 4 s movie that reached the module's renderer, played to its end and
// filled the rectangle at four looks: what "plays" looks like.
Facts Playing(double length = 4.0)
{
    // Cases start from these facts, and the first row of the first table demands that they give no
    // reason and no note. A value set here that Judge remarks on would turn up in a great many
    // rows at once, not just in the one that means to test it.
    Facts f;
    f.path.file = "movies\\intro.mp4";
    // The name read back through the code page is the name itself, so nothing of it counts as
    // lost. The row for a lost character changes both this and the list of lost characters, since
    // the words it expects quote the character and the name the module would look for.
    f.path.ansiAsUtf8 = f.path.file;
    // size() counts UTF-8 bytes, which is the count of wide characters here because the name is
    // plain ASCII: 16 for movies\intro.mp4, far below the 254 that the path rule allows. A name
    // with other characters would need its length set by hand.
    f.path.wideLength = f.path.file.size();
    // The first flag says the module's renderer is in the graph, the second that video is
    // connected to it. Rows about video going elsewhere clear just the second and name the other
    // renderer, so both start out true.
    f.graph.hasWindowless = f.graph.windowlessConnected = true;
    f.graph.hasAudioRenderer = true;
    // 640x480 fits inside the 1024x768 client area set below, so short coverage is not put down to
    // a movie larger than the window. 640 is also 80 times 8, which keeps a garbled picture from
    // being put down to its width until a row gives another one.
    f.graph.videoWidth = 640;
    f.graph.videoHeight = 480;
    // With a device present, sound that is left over counts against the file (kSoundNotDecoded)
    // or, once decoded, against the device (kMachineSoundDeviceRefused). Rows that set this to 0
    // expect the note kNoSoundDevice and a movie that still plays.
    f.graph.soundDevices = 1;
    // IsPlaying as it read before Play. Clearing it alone turns the verdict into "does not play"
    // (kNeverPlaying), and Judge then claims no end for the movie either, as the last test checks.
    f.playback.playingBeforePlay = true;
    f.playback.hasLength = true;
    f.playback.length = length;
    f.playback.ended = true;
    // A little past the length, 4.1 s for a 4 s movie: an end after the length is no fault. A row
    // that makes the movie longer and still wants a proper end has to set this along with the
    // length, since the end is held against it.
    f.playback.stoppedAt = length + 0.1;
    // For the default 4 s this comes to 4 * 1.5 + 5 = 11 s, the time the row without an end
    // expects in its words ("not reached within 11.00 s"). EndWaitRanOut uses twice that, 22 s,
    // for its slower machine.
    f.playback.timeLimit = length * 1.5 + 5;
    f.screen.clientWidth = 1024;
    f.screen.clientHeight = 768;
    f.screen.plannedSamples = 4;
    // One look in the middle of each quarter: at 0.5, 1.5, 2.5 and 3.5 s for a 4 s movie. The rows
    // about late video lean on these times: with video due at 1 s, the look at 0.5 s alone falls
    // before it. The third value is the coverage, the last whether something was drawn outside the
    // rectangle.
    for (int k = 0; k < 4; ++k) f.screen.samples.push_back({length * (2 * k + 1) / 8, length * (2 * k + 1) / 8, 1.0, false});
    return f;
}

// The wait for the end ran out with the movie at `position` (< 0: not read)
// of its 4 s, on a machine twice as slow as an idle one.
void EndWaitRanOut(Facts& f, double position)
{
    // Playing() has set this, and it must be taken back: a wait cannot both run out and have seen
    // the end. The other figures here also assume the 4 s movie that Playing() makes by default.
    f.playback.ended = false;
    f.playback.timeLimit = 22;
    f.playback.stoppedAt = 22;
    f.budgets.speed = 2;
    // With the position below, this tells a movie that never ends from a machine too slow to reach
    // the end. Of 4 s, positions of 3.8, 4.0 and 9.0 s, or one not read, give kNoEnd: the movie
    // got there and went on. At 3.7 s it was still on its way, so the reason is kEndWaitRanOut and
    // the file is not judged.
    f.budgets.endWaitRanOut = true;
    f.budgets.endPosition = position;
}

// The parent knows only the file's name and how its player ended.
void Died(Facts& f, ProcessFacts::End end, uint32_t exitCode)
{
    // Taken as a copy first, because the next line resets the whole of f, its name included.
    // Anything set before the call is lost as well, so a row calls Died first and adds its time
    // limit, excerpt, start error or size change afterwards.
    const std::string file = f.path.file;
    f = Facts();
    f.path.file = file;
    f.process.end = end;
    // Kept as the raw 32 bits, since the words depend on the value: the crash rows expect 139 to
    // be written in decimal and 0xC0000005 in hexadecimal.
    f.process.exitCode = exitCode;
}

// The platform's check over its AVI and its MP4, with `fault` done to both
// (null: they played right).
void Spills(PlatformMovieFacts& m) { m.spillsOut = true; }
// The result of the comparison is assigned, so the flag is set for the AVI and cleared for the
// MP4. This one-sided fault shows that a platform's habit explains files of the same container and
// no others: an AVI in a window of its own then gets kVideoToOtherRendererOnThisPlatform, an MP4
// still gets kVideoToOtherRenderer.
void AviWindow(PlatformMovieFacts& m) { m.otherWindow = m.container == ContainerFacts::Kind::kAvi; }
void NoPicture(PlatformMovieFacts& m) { m.noPicture = true; }
// Set for the MP4 alone, so the platform's judgement has to name the one movie drawn wrong and
// give a single code, where NoPicture, done to both movies, gives its code twice.
void Garbled(PlatformMovieFacts& m) { m.garbled = m.container == ContainerFacts::Kind::kIsoMedia; }
PlatformFacts Platform(void (*fault)(PlatformMovieFacts&))
{
    // Playing() leaves f.platform at its defaults, so a row has to assign this result to f before
    // the platform's habits can bear on a file. ThePlatformsOwnCheck instead hands it straight to
    // JudgePlatform.
    PlatformFacts p;
    p.checked = true;
    // Filled by position: the words for the movie, its container, whether it played, then the
    // fault flags. The words are quoted in the reasons ("shows no picture of an H.264 MP4"), so
    // changing them here changes what ThePlatformsOwnCheck must look for.
    p.movies = {{"an uncompressed AVI", ContainerFacts::Kind::kAvi, true, false, false, false, false},
                {"an H.264 MP4", ContainerFacts::Kind::kIsoMedia, true, false, false, false, false}};
    // By reference, because the fault and the line after it have to change the entries of p itself
    // and not copies of them.
    for (PlatformMovieFacts& m : p.movies) {
        if (fault) fault(m);
        // Worked out after the fault was applied, so that played cannot disagree with the flags. A
        // new kind of fault has to be added to this expression too, or a movie that has it would
        // still be marked as played.
        m.played = !m.otherWindow && !m.spillsOut && !m.noPicture && !m.garbled;
    }
    return p;
}

// Moves the movie's video from the module's renderer to one in a window of its own. The container
// kind is a parameter because the platform's own check saw one movie per container, and the file
// is compared with the one of its own kind: with AviWindow in force, kAvi and kIsoMedia lead to
// different codes.
void OtherWindowOnly(Facts& f, ContainerFacts::Kind kind)
{
    f.container.kind = kind;
    f.graph.windowlessConnected = false;
    f.graph.otherVideoRenderers = {"Video Renderer"};
}

// Replaces the four looks of Playing() with one for each share given. The planned number stays at
// 4, which lets a row show that the mean is over the looks taken: two looks of 1.0 are full
// coverage, not half. {0.0, 0.0, 0.2} has the mean 0.067 and reads 7%. The looks share the time
// 1.0 s, so BlackUntil cannot tell them apart afterwards.
void Coverages(Facts& f, std::vector<double> shares)
{
    f.screen.samples.clear();
    for (double c : shares) f.screen.samples.push_back({1.0, 1.0, c, false});
}

// The screen held against the movie's own frames at looks 0.25 s apart from
// 0.5 s on: each look's share of matching points and, for a hold, whether the
// screen showed what it showed at the look before while the movie moved.
struct Look {
    // Rows fill these fields by position, as in {0.9, 0.1, false, true, 0.4}, so their order must
    // not change. The share is what matches; the words for damage give the rest, so a share of 0.5
    // reads "50% of the rectangle differs".
    double share;
    // Tells damaged from garbled once the share is too low. At a share of 0.6, kGarbledBlocks
    // wrong blocks give kPictureGarbled and 0.01 less gives kPictureDamaged. The default of none
    // suits a look that is right.
    double blocksWrong = 0.0;
    // A look lengthens a hold when both are true. With moved false the movie itself stood still,
    // so an unchanged screen is what it should show: the row with five such looks in a row still
    // plays.
    bool same = false, moved = true;
    // The part of the rectangle that counts as covered once the movie's own black is allowed for.
    // Looks with a raw coverage of 0.75 play when this is 1.0, and when it is 0.9 they read
    // "covers 90%", so it takes the place of the raw figure.
    double covered = 1.0;
};
// Makes the comparison facts anew, one sample for each look. The default width is a multiple of 8,
// so a garbled look gives plain kPictureGarbled unless the row passes another width. A width of 0
// stands for an unknown frame size, and the renderer's width in f.graph is then the one that
// counts.
void Pictures(Facts& f, std::vector<Look> looks, int32_t frameWidth = 640)
{
    PictureFacts& p = f.screen.picture;
    // Throws away what the comparison facts held before, so FirstHeld, notComparedWhy and changes
    // to single samples have to come after a call of Pictures, not before it.
    p = PictureFacts();
    p.compared = true;
    p.frameWidth = frameWidth;
    p.frameHeight = 480;
    for (size_t i = 0; i < looks.size(); ++i) {
        PictureSample s;
        // Look 0 is at 0.50 s, look 1 at 0.75 s and look 4 at 1.50 s, which is where the times in
        // the expected words come from. The place in the movie is set to the same value, as if the
        // movie ran level with the clock since Play.
        s.at = s.stream = 0.5 + 0.25 * i;
        s.match.share = looks[i].share;
        s.match.blocksWrong = looks[i].blocksWrong;
        s.match.covered = looks[i].covered;
        s.sameAsBefore = looks[i].same;
        // The first look has none before it to have moved from, so it never counts as movement,
        // whatever the row says. A hold is thus counted from the first look on, but cannot rest on
        // that look alone.
        s.movieMoved = i > 0 && looks[i].moved;
        p.samples.push_back(s);
    }
}
// The full share and no wrong blocks, with the defaults for the rest: the screen changed along
// with the movie and the whole rectangle is covered.
const Look kRight{1.0};
// A tenth of the points match and 95% of the blocks are wrong, which is past kGarbledBlocks. The
// words then say that "only 10% of the rectangle" shows the movie's frame. The width given to
// Pictures decides whether the code is kPictureGarbledWidth or kPictureGarbled.
const Look kSkewed{0.1, 0.95};

// Nothing reached a renderer; the graph of our own said `status`.
Facts NothingRendered(bool probeRendered, int32_t status, std::string words)
{
    // Starts from a playing movie to keep a good path and window, then clears what a graph without
    // renderers could not have produced. Rows assign the result over f, which wipes their earlier
    // changes, so the assignment has to be the first thing they do.
    Facts f = Playing();
    f.graph = GraphFacts();
    // Put back after the reset of the graph, so that the rows are about the file's format and not
    // about a machine without a sound device.
    f.graph.soundDevices = 1;
    f.graph.probed = true;
    // Splits two causes. When the graph of our own rendered the file, the module's renderer was
    // simply not reached (kVideoReachesNoRenderer), or there was no video to reach it (kNoVideo).
    // When it did not, the status below chooses the reason.
    f.graph.probeRendered = probeRendered;
    // kStatusCannotRender and kStatusUnknownFileType lead to kNoDecoder for a whole file whose
    // format fits its name. 0x80004005 leads to kPlatformCannotRender, which quotes the platform's
    // words. A file that was cut off gets kPlatformCannotRender even with kStatusCannotRender,
    // since a decoder would not help it.
    f.graph.renderStatus = status;
    f.graph.renderStatusWords = std::move(words);
    f.screen.samples.clear();
    // Without this the end and the length from Playing() would remain, and the facts would tell of
    // a movie that played to its end without ever reaching a renderer.
    f.playback = PlaybackFacts();
    return f;
}

// A video and a sound track that begin `video` and `audio` seconds in.
void Tracks(Facts& f, double video, double audio)
{
    // Marks the stream facts as read from the file, as SoundTracks does too; they are then set
    // along with it.
    f.container.streamsKnown = true;
    // One stream of each kind, because a video can be late only against a sound. The row for a
    // silent movie sets audioStreams to 0 after the call and expects the note kStartsLate in place
    // of kVideoAheadOfSound.
    f.container.videoStreams = f.container.audioStreams = 1;
    // Both starts are kept since the gap between them matters as well as each alone. 1.0 and 0.0
    // is a video 1 s late; 5.0 and 5.0 is a movie that starts late as a whole (kStartsLate); 0.04
    // and 0.0 lies within a frame and is not named.
    f.container.videoStart = video;
    f.container.audioStart = audio;
}

// The screen black at the looks before `until`.
void BlackUntil(Facts& f, double until)
{
    // The comparison is strict, so a look at exactly `until` keeps its picture. With the four
    // looks of Playing(), 1.0 blackens the look at 0.5 s and leaves those at 1.5, 2.5 and 3.5 s.
    // Looks that are added later stay as given, which is why the rows call LookAt after this.
    for (ScreenSample& s : f.screen.samples)
        if (s.at < until) s.coverage = 0.0;
}

// One more look, in time order.
void LookAt(Facts& f, double at, double coverage)
{
    // Appended and then sorted, so that a look at 0.94 s lands between those at 0.5 and 1.5 s. The
    // rows use it to come within a frame of a start at 1 s: picture at 0.94 s is ahead of the
    // sound, picture at 0.96 s is not.
    f.screen.samples.push_back({at, at, coverage, false});
    std::sort(f.screen.samples.begin(), f.screen.samples.end(),
              [](const ScreenSample& a, const ScreenSample& b) { return a.at < b.at; });
}

// The screen's first picture, seen at 0.2 s, still there `until`.
void FirstHeld(Facts& f, double until)
{
    // The rows take `until` as the time held, counted from Play and not from the first look: 1.9
    // reads "1.90 s", not 1.70. It is weighed against half of the trimmed start, so for 2 s
    // trimmed 1.0 is a fault and 0.99 is not. Without a trimmed start a held first picture means
    // nothing.
    f.screen.picture.hasFirstHeld = true;
    f.screen.picture.firstLookAt = 0.2;
    f.screen.picture.firstHeldUntil = until;
}

// The file's sound tracks, by codec.
void SoundTracks(Facts& f, std::vector<std::string> codecs)
{
    // Says what the file holds and nothing of what was rendered. The rows set
    // f.graph.soundRenderers or hasAudioRenderer themselves, and the verdict comes from the two
    // side by side: two tracks and two renderers are mixed, two tracks and one renderer play as
    // they should.
    f.container.streamsKnown = true;
    f.container.videoStreams = 1;
    // The count has to be taken before the next line moves the list away. A moved-from vector is
    // valid but its size is not to be relied on.
    f.container.audioStreams = static_cast<int>(codecs.size());
    f.container.soundCodecs = std::move(codecs);
}

// An MJPEG AVI whose frames go from 320x240 to 640x480.
void SizeChange(Facts& f)
{
    // Leaves the rest of f alone, so the same file can be tried with three outcomes: played (a
    // note, kSizeChanges), gave no answer (named as the likely cause), and crashed (not mentioned
    // at all). After Died it has to be called last, or the reset would drop it.
    f.container.kind = ContainerFacts::Kind::kAvi;
    f.container.sizeChanges = true;
    // The two sizes are quoted in the words, "from 320x240 to 640x480", followed in brackets by
    // the place set below.
    f.container.firstWidth = 320, f.container.firstHeight = 240, f.container.laterWidth = 640, f.container.laterHeight = 480;
    f.container.sizeChangeWhere = "a later frame's own header";
}

// An MP4 with its index whose data box runs past the end of the file.
void CutIso(Facts& f)
{
    // The format agrees with the .mp4 of the base name, so no row that uses this also gets a
    // reason or note about a name that says something else.
    f.container.kind = ContainerFacts::Kind::kIsoMedia;
    f.container.format = FileFormat::kIsoMedia;
    // The index is what separates this from a cut that leaves nothing to go by. With it the reason
    // is kCutInsideBox and names the box; the row that sets runsPastEnd without an index expects
    // kCutInsideDataNoIndex. When the movie also ends far early, kEndsEarly alone is expected, so
    // the cut is said once.
    f.container.startsWithFtyp = f.container.hasIndex = f.container.runsPastEnd = true;
    f.container.cutBox = "mdat";
}

// An MP4 with its index, all of it inside the file.
void CompleteIso(Facts& f)
{
    // Like CutIso without running past the end. Bytes after the movie or a box longer than the
    // file are then notes beside the verdict and change nothing about it.
    f.container.kind = ContainerFacts::Kind::kIsoMedia;
    f.container.format = FileFormat::kIsoMedia;
    f.container.startsWithFtyp = f.container.hasIndex = true;
}

// Turns reasons into plain numbers so that two lists can be compared in one EXPECT_EQ, which also
// checks their order and how often a code occurs. The figures and strings inside the reasons are
// left out; those are checked through the words.
std::vector<int> Numbers(const std::vector<Reason>& reasons)
{
    std::vector<int> out;
    for (const Reason& r : reasons) out.push_back(CodeNumber(r.code));
    return out;
}

// One row of a table: a change made to a playing movie and what Judge must say afterwards. Rows
// are filled by position, and the last two fields have defaults, so a row that expects words but
// no notes has to write {} for the notes first.
struct Case {
    const char* name;
    std::function<void(Facts&)> change;  // from a movie that plays
    Verdict verdict;
    std::vector<Code> codes;
    // Leaving this out is a claim too: ExpectCases compares the notes in any case, so a row
    // without them demands that there be none.
    std::vector<Code> notes = {};
    const char* words = "";  // found in the reasons' words, when given
};

// Each case's facts judged: its verdict, its codes and notes in order, and
// its words among the reasons'.
template <size_t N>
void ExpectCases(const Case (&cases)[N])
{
    // N is deduced from the array, so rows can be added without a count to keep in step. A failed
    // expectation does not end the loop, so one run reports on the remaining rows as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so no change carries over to the next one and rows can be moved
        // or removed freely.
        Facts f = Playing();
        c.change(f);
        const Judgement j = Judge(f);
        // Compared as words so that a failure prints the two verdicts in a readable form.
        // EXPECT_STREQ compares the characters; comparing the pointers would say nothing about the
        // text.
        EXPECT_STREQ(VerdictWords(j.verdict), VerdictWords(c.verdict));
        std::vector<int> codes, notes;
        for (Code code : c.codes) codes.push_back(CodeNumber(code));
        for (Code code : c.notes) notes.push_back(CodeNumber(code));
        // The order is part of what is checked. A row with sound left over, half coverage and an
        // end at 1 s expects kSoundNotDecoded, kCoverage, kEndsEarly in just that order.
        EXPECT_EQ(Numbers(j.reasons), codes);
        EXPECT_EQ(Numbers(j.notes), notes);
        // Empty words mean that the row makes no claim about the text. When words are given,
        // finding them anywhere among the reasons is enough, so a row quotes just the part that
        // shows its figures.
        if (*c.words) {
            std::string all;
            // The line break keeps a phrase from being found across the end of one reason and the
            // start of the next. Notes are not added, so words that appear in a note alone would
            // not satisfy a row.
            for (const Reason& r : j.reasons) all += Words(r) + "\n";
            EXPECT_NE(all.find(c.words), std::string::npos) << all;
        }
    }
}

// Goes through the rules for one file with a machine whose pace was not measured. Thresholds are
// tried from both sides: for instance a path of 254 characters plays and one of 255 does not.
TEST(MoviehostJudgeTest, FactsGiveTheirVerdictAndCodes)
{
    // An end may come short by half a second or a tenth of the length, whichever is more. For 4 s
    // that is 0.5 s, so 3.51 plays and 3.49 gives kEndsEarly; for 10 s it is 1 s, so 9.1 plays and
    // 8.9 does not. The rows for a declared length use the same margin: 10 s declared and 8.9 s
    // held is too little.
    const Case cases[] = {
        {"a movie that plays", [](Facts&) {}, Verdict::kPlays, {}},

        // full coverage: 99%, measured over the samples taken
        {"coverage at 99% is full", [](Facts& f) { Coverages(f, {0.99, 0.99}); }, Verdict::kPlays, {}},
        {"coverage just under 99%", [](Facts& f) { Coverages(f, {0.9899}); }, Verdict::kPartial, {Code::kCoverage},
         {}, "picture covers 99% of the 800x600 rectangle"},
        {"coverage 90%", [](Facts& f) { Coverages(f, {0.9, 0.9}); }, Verdict::kPartial, {Code::kCoverage}, {},
         "covers 90%"},
        {"coverage is the mean of the samples taken, not of those planned",
         [](Facts& f) { Coverages(f, {1.0, 1.0}); f.screen.plannedSamples = 4; }, Verdict::kPlays, {}},
        {"the share is rounded, not cut: 98.5% reads 99%", [](Facts& f) { Coverages(f, {0.985}); }, Verdict::kPartial,
         {Code::kCoverage}, {}, "covers 99%"},
        {"the share is rounded: 98.49% reads 98%", [](Facts& f) { Coverages(f, {0.9849}); }, Verdict::kPartial,
         {Code::kCoverage}, {}, "covers 98%"},
        {"some picture at one look, none at the others", [](Facts& f) { Coverages(f, {0.0, 0.0, 0.2}); },
         Verdict::kPartial, {Code::kCoverage}, {}, "covers 7%"},
        {"no picture at any look", [](Facts& f) { Coverages(f, {0.0, 0.0}); }, Verdict::kDoesNotPlay,
         {Code::kNoPicture}},
        {"a movie larger than the window",
         [](Facts& f) { Coverages(f, {0.8}); f.graph.videoWidth = 1280; f.graph.videoHeight = 720; },
         Verdict::kPartial, {Code::kCoverageLargerThanWindow}, {}, "the movie is 1280x720, larger than the window's 1024x768"},
        {"a movie as tall as the window is not larger",
         [](Facts& f) { Coverages(f, {0.8}); f.graph.videoWidth = 1024; f.graph.videoHeight = 768; },
         Verdict::kPartial, {Code::kCoverage}},
        {"picture outside the rectangle", [](Facts& f) { f.screen.samples[2].drawnOutside = true; },
         Verdict::kPartial, {Code::kSpillsOut}},

        // the screen against the movie's own frames
        {"the movie's own picture at every look", [](Facts& f) { Pictures(f, {kRight, kRight, kRight}); },
         Verdict::kPlays, {}},
        {"a look at the right share", [](Facts& f) { Pictures(f, {kRight, {kRightShare}, kRight}); }, Verdict::kPlays, {}},
        {"a look just below it, wrong in places",
         [](Facts& f) { Pictures(f, {kRight, {kRightShare - 0.001, 0.05}, kRight}); }, Verdict::kPartial,
         {Code::kPictureDamaged}, {}, "damaged in places (smears or blocks): at 0.75 s after Play 3% of the rectangle"},
        // a short hold of right looks before the damage: the damage is named
        // by its own look, never "damaged" with 0% differing
        {"a short hold of right looks, then a damaged one",
         [](Facts& f) {
             // The looks fall at 0.50, 0.75, 1.00, 1.25 and 1.50 s. The screen stands still from
             // 0.50 to 1.00 s, too short for a hold, and those looks are right. The look at 1.50 s
             // has a share of 0.5, so it is the one to be named, with 50% differing.
             Pictures(f, {kRight, {1.0, 0.0, true, true}, {1.0, 0.0, true, true}, kRight, {0.5, 0.1}});
         },
         Verdict::kPartial, {Code::kPictureDamaged}, {}, "at 1.50 s after Play 50% of the rectangle differs"},
        {"right looks in a short hold alone", [](Facts& f) { Pictures(f, {kRight, {1.0, 0.0, true, true}, kRight}); },
         Verdict::kPlays, {}},
        {"skewed, width 854",
         [](Facts& f) { Pictures(f, {kSkewed, kSkewed}, 854); }, Verdict::kPartial, {Code::kPictureGarbledWidth}, {},
         "garbled (at 0.50 s after Play only 10% of the rectangle shows what the movie's own frame holds there): its "
         "width, 854, is not a multiple of 8: this platform's renderer draws such pictures skewed"},
        {"garbled at a width that is a multiple of 8",
         [](Facts& f) { Pictures(f, {kSkewed, kSkewed}, 856); }, Verdict::kPartial, {Code::kPictureGarbled}},
        {"garbled, the frames' size unknown: the renderer's",
         [](Facts& f) { Pictures(f, {kSkewed}, 0); f.graph.videoWidth = 250; }, Verdict::kPartial,
         {Code::kPictureGarbledWidth}, {}, "its width, 250,"},
        // widths that are multiples of 4 but not of 8, and the next multiples of 8
        {"skewed, width 852", [](Facts& f) { Pictures(f, {kSkewed, kSkewed}, 852); }, Verdict::kPartial,
         {Code::kPictureGarbledWidth}, {}, "its width, 852, is not a multiple of 8"},
        {"skewed, width 860", [](Facts& f) { Pictures(f, {kSkewed, kSkewed}, 860); }, Verdict::kPartial,
         {Code::kPictureGarbledWidth}, {}, "its width, 860, is not a multiple of 8"},
        {"garbled at 864, a multiple of 8", [](Facts& f) { Pictures(f, {kSkewed, kSkewed}, 864); },
         Verdict::kPartial, {Code::kPictureGarbled}},
        {"garbled, the renderer's width 860", [](Facts& f) { Pictures(f, {kSkewed}, 0); f.graph.videoWidth = 860; },
         Verdict::kPartial, {Code::kPictureGarbledWidth}, {}, "its width, 860,"},
        {"garbled, the renderer's width 856", [](Facts& f) { Pictures(f, {kSkewed}, 0); f.graph.videoWidth = 856; },
         Verdict::kPartial, {Code::kPictureGarbled}},
        {"wrong in most blocks is garbled", [](Facts& f) { Pictures(f, {{0.6, kGarbledBlocks}}, 856); },
         Verdict::kPartial, {Code::kPictureGarbled}},
        {"wrong in fewer blocks is damaged", [](Facts& f) { Pictures(f, {{0.6, kGarbledBlocks - 0.01}}, 856); },
         Verdict::kPartial, {Code::kPictureDamaged}},
        {"a frame held 1 s while the movie moved",
         [](Facts& f) {
             // The four looks marked as the same run from 0.75 to 1.50 s, and the picture they
             // repeat was first seen at 0.50 s, so the hold lasts 1.00 s. Three of the looks also
             // fall short of the right share, yet the hold explains them and no damage is reported
             // beside it. With one look less the hold is 0.75 s and the movie plays.
             Pictures(f, {kRight, {1.0, 0, true}, {0.9, 0.1, true}, {0.9, 0.1, true}, {0.9, 0.1, true}, kRight});
         },
         Verdict::kPartial, {Code::kPictureHeld}, {}, "a frame held 1.00 s: from 0.50 s after Play the screen kept one picture"},
        {"a frame held 0.75 s: a busy machine's",
         [](Facts& f) { Pictures(f, {kRight, {1.0, 0, true}, {0.9, 0.1, true}, {0.9, 0.1, true}, kRight}); },
         Verdict::kPlays, {}},
        {"a still movie, the screen still too",
         [](Facts& f) {
             // The screen repeats itself for 1.25 s, longer than the hold that counts as a fault,
             // but moved is false at these looks. This shows that the length of a still picture is
             // not enough by itself.
             Pictures(f, {kRight, {1.0, 0, true, false}, {1.0, 0, true, false}, {1.0, 0, true, false}, {1.0, 0, true, false},
                          {1.0, 0, true, false}});
         },
         Verdict::kPlays, {}},
        // a movie larger than the window, held against its frames where it shows
        {"a movie larger than the window, right where it shows: its coverage says why it differs",
         [](Facts& f) { Coverages(f, {0.4}); Pictures(f, {{1.0, 0, false, true, 0.4}}, 1920); f.graph.videoWidth = 1920; f.graph.videoHeight = 1080; },
         Verdict::kPartial, {Code::kCoverageLargerThanWindow}, {}, "covers 40%"},
        {"a movie larger than the window and skewed where it shows: both, once each",
         [](Facts& f) {
             // The raw coverage and the covered share of the looks are both 0.75, so the two ways
             // to measure coverage agree. The movie is 1366 wide in a window of 1024, which
             // explains the shortfall but not the wrong picture inside the part that shows.
             Coverages(f, {0.75, 0.75});
             // 1366 is 170 times 8 and 6 over, so the skew is put down to the width. Two garbled
             // looks still give the reason once.
             Pictures(f, {{0.1, 0.95, false, true, 0.75}, {0.1, 0.95, false, true, 0.75}}, 1366);
             f.graph.videoWidth = 1366;
             f.graph.videoHeight = 768;
         },
         Verdict::kPartial, {Code::kCoverageLargerThanWindow, Code::kPictureGarbledWidth}, {}, "its width, 1366,"},
        {"a movie larger than the window and garbled at a width that is a multiple of 8",
         [](Facts& f) { Coverages(f, {0.4}); Pictures(f, {{0.1, 0.95, false, true, 0.4}}, 1920); f.graph.videoWidth = 1920; f.graph.videoHeight = 1080; },
         Verdict::kPartial, {Code::kCoverageLargerThanWindow, Code::kPictureGarbled}},
        {"a movie larger than the window, damaged in places where it shows",
         [](Facts& f) { Coverages(f, {0.4}); Pictures(f, {{0.9, 0.1, false, true, 0.4}}, 1920); f.graph.videoWidth = 1920; f.graph.videoHeight = 1080; },
         Verdict::kPartial, {Code::kCoverageLargerThanWindow, Code::kPictureDamaged}},
        {"a picture drawn over the whole window: the spill says why the rectangle differs",
         [](Facts& f) { f.screen.samples[1].drawnOutside = true; Pictures(f, {{0.26, 0.9}, {0.26, 0.9}}); },
         Verdict::kPartial, {Code::kSpillsOut}},
        // the movie's own black, drawn pure black by a renderer putting out exact values
        {"pure black where the movie's frame is black is picture",
         [](Facts& f) { Coverages(f, {0.75, 0.75}); Pictures(f, {kRight, kRight}); }, Verdict::kPlays, {}},
        {"pure black where the movie's frame is not",
         [](Facts& f) { Coverages(f, {0.75, 0.75}); Pictures(f, {{1.0, 0, false, true, 0.9}, {1.0, 0, false, true, 0.9}}); },
         Verdict::kPartial, {Code::kCoverage}, {}, "covers 90%"},
        {"no frames to compare: coverage alone, and a note",
         [](Facts& f) { f.screen.picture.notComparedWhy = "no decoder of the platform gives a picture of it"; },
         Verdict::kPlays, {}, {Code::kPictureNotCompared}},
        {"no frames to compare, coverage short",
         [](Facts& f) { Coverages(f, {0.75}); f.screen.picture.notComparedWhy = "x"; }, Verdict::kPartial,
         {Code::kCoverage}, {Code::kPictureNotCompared}},
        {"video only to another renderer: its picture is not the module's",
         [](Facts& f) {
             // Kept apart from the skewed looks that follow: what is on the screen is not the
             // module's picture, so the comparison must be passed over and the other renderer
             // named alone, without kPictureGarbled.
             f.graph.windowlessConnected = false;
             f.graph.otherVideoRenderers = {"Video Renderer"};
             Pictures(f, {kSkewed});
         },
         Verdict::kPartial, {Code::kVideoToOtherRenderer}},

        // the end: a tenth of the length short, and never less than half a second
        {"4 s movie, end 0.49 s early", [](Facts& f) { f.playback.stoppedAt = 3.51; }, Verdict::kPlays, {}},
        {"4 s movie, end 0.45 s early: within the half-second floor though past a tenth",
         [](Facts& f) { f.playback.stoppedAt = 3.55; }, Verdict::kPlays, {}},
        {"4 s movie, end 0.51 s early", [](Facts& f) { f.playback.stoppedAt = 3.49; }, Verdict::kPartial,
         {Code::kEndsEarly}, {}, "ends at 3.49 s of its 4.00 s"},
        {"10 s movie, end 0.9 s early", [](Facts& f) { f.playback.length = 10; f.playback.stoppedAt = 9.1; },
         Verdict::kPlays, {}},
        {"10 s movie, end 1.1 s early", [](Facts& f) { f.playback.length = 10; f.playback.stoppedAt = 8.9; },
         Verdict::kPartial, {Code::kEndsEarly}},
        {"an end after the length", [](Facts& f) { f.playback.stoppedAt = 6.0; }, Verdict::kPlays, {}},
        // the header declares more than the platform reads: the same margins
        {"declares 10 s, holds 9.1 s",
         [](Facts& f) { f.container.hasDeclaredLength = true; f.container.declaredLength = 10; f.playback.length = 9.1; f.playback.stoppedAt = 9.1; },
         Verdict::kPlays, {}},
        {"declares 10 s, holds 8.9 s",
         [](Facts& f) { f.container.hasDeclaredLength = true; f.container.declaredLength = 10; f.playback.length = 8.9; f.playback.stoppedAt = 8.9; },
         Verdict::kPartial, {Code::kDeclaresLonger}, {}, "the file declares 10.00 s but holds only 8.90 s"},
        {"declares 4 s, holds 3.55 s",
         [](Facts& f) { f.container.hasDeclaredLength = true; f.container.declaredLength = 4; f.playback.length = 3.55; f.playback.stoppedAt = 3.55; },
         Verdict::kPlays, {}},
        {"no end within the time limit", [](Facts& f) { f.playback.ended = false; f.playback.stoppedAt = 11; },
         Verdict::kPartial, {Code::kNoEnd}, {}, "not reached within 11.00 s"},
        // the end's wait ran out: where the movie was tells the machine from the file
        {"the end's wait ran out at the movie's length: it does not end",
         [](Facts& f) { EndWaitRanOut(f, 4.0); }, Verdict::kPartial, {Code::kNoEnd}},
        {"the end's wait ran out just short of the length: it does not end",
         [](Facts& f) { EndWaitRanOut(f, 3.8); }, Verdict::kPartial, {Code::kNoEnd}},
        {"the end's wait ran out past the length", [](Facts& f) { EndWaitRanOut(f, 9.0); }, Verdict::kPartial,
         {Code::kNoEnd}},
        {"the end's wait ran out with no position read", [](Facts& f) { EndWaitRanOut(f, -1.0); },
         Verdict::kPartial, {Code::kNoEnd}},
        {"the end's wait ran out with the movie short of its length: the machine's",
         [](Facts& f) { EndWaitRanOut(f, 3.7); }, Verdict::kNotJudged, {Code::kEndWaitRanOut}, {},
         "the wait for the end, 22.00 s, ran out with the movie at 3.70 s of 4.00 s"},
        {"the end's wait ran out early in a movie with a fault of its own: the fault stands",
         [](Facts& f) { EndWaitRanOut(f, 1.0); f.container.rotation = 90; }, Verdict::kPartial,
         {Code::kRotationIgnored, Code::kEndWaitRanOut}},
        {"a quick check looks at no end", [](Facts& f) { f.playback.ended = false; f.playback.quick = true; },
         Verdict::kPlays, {}, {Code::kEndNotChecked}},
        {"a quick check of a movie that ended within it", [](Facts& f) { f.playback.quick = true; }, Verdict::kPlays, {}},
        {"the window closed while it played",
         [](Facts& f) { f.playback.ended = false; f.playback.windowGone = true; f.playback.stoppedAt = 1.0; },
         Verdict::kPlays, {}, {Code::kWindowClosed}},
        {"IsPlaying false before Play", [](Facts& f) { f.playback.playingBeforePlay = false; }, Verdict::kDoesNotPlay,
         {Code::kNeverPlaying}},
        {"ended before any picture",
         [](Facts& f) { f.screen.samples.clear(); f.playback.stoppedAt = 0.2; }, Verdict::kDoesNotPlay,
         {Code::kEndedBeforePicture}, {}, "ended 0.20 s after Play"},

        // renderers and streams
        {"video only to another renderer is partial, not 'does not play'",
         [](Facts& f) { f.graph.windowlessConnected = false; f.graph.otherVideoRenderers = {"Video Renderer"}; },
         Verdict::kPartial, {Code::kVideoToOtherRenderer}, {}, "('Video Renderer')"},
        {"another renderer beside the module's is partial too",
         [](Facts& f) { f.graph.otherVideoRenderers = {"Video Renderer"}; }, Verdict::kPartial, {Code::kSecondRenderer},
         {}, "another renderer ('Video Renderer'), in a window of its own"},
        {"a second video stream that reaches no renderer", [](Facts& f) { f.graph.videoLeftOver = true; },
         Verdict::kPlays, {}, {Code::kVideoStreamLeftOver}},
        {"sound not decoded", [](Facts& f) { f.graph.audioLeftOver = true; }, Verdict::kPartial,
         {Code::kSoundNotDecoded}},
        // decoded sound that no renderer took is the device's (other players
        // beside it), not a decoder the file lacks
        {"decoded sound that reached no renderer: the machine's sound device",
         [](Facts& f) { f.graph.audioLeftOver = f.graph.leftOverSoundDecoded = true; }, Verdict::kNotJudged,
         {Code::kMachineSoundDeviceRefused}, {}, "only 0 of its sound streams reached"},
        {"two sound tracks, one taken by the device, the other decoded and left over",
         [](Facts& f) {
             // The file has two sound tracks and one sound renderer was fed. The words count the
             // streams that arrived, "only 1 of its sound streams reached"; the row before this
             // one leaves the count unset and reads 0.
             SoundTracks(f, {"AAC", "AAC"});
             // Sound that was left over but had been decoded points at the device, not at a
             // decoder the file lacks. With audioLeftOver alone the code would be kSoundNotDecoded
             // and the verdict partial.
             f.graph.audioLeftOver = f.graph.leftOverSoundDecoded = true;
             f.graph.hasAudioRenderer = true;
             f.graph.soundRenderers = 1;
         },
         Verdict::kNotJudged, {Code::kMachineSoundDeviceRefused}, {}, "only 1 of its sound streams reached"},
        {"decoded sound left over beside a fault of the file's own: the fault stands",
         [](Facts& f) { f.graph.audioLeftOver = f.graph.leftOverSoundDecoded = true; f.container.rotation = 90; },
         Verdict::kPartial, {Code::kMachineSoundDeviceRefused, Code::kRotationIgnored}},
        {"sound not rendered on a machine without a sound device",
         [](Facts& f) { f.graph.audioLeftOver = true; f.graph.soundDevices = 0; }, Verdict::kPlays, {},
         {Code::kNoSoundDevice}},
        {"several faults at once, in order",
         [](Facts& f) { f.graph.audioLeftOver = true; Coverages(f, {0.5}); f.playback.stoppedAt = 1.0; },
         Verdict::kPartial, {Code::kSoundNotDecoded, Code::kCoverage, Code::kEndsEarly}},

        // what the file asks for
        {"a track turned 90 degrees", [](Facts& f) { f.container.rotation = 90; }, Verdict::kPartial,
         {Code::kRotationIgnored}, {}, "the file asks to be turned 90\xC2\xB0; the game shows it as stored"},
        {"video 1 s after its sound, ending when its video does",
         [](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.0); f.playback.stoppedAt = 3.0; }, Verdict::kPlays, {},
         {Code::kVideoStartsLate}},
        {"video 1 s after its sound, ending far before that",
         [](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.0); f.playback.stoppedAt = 2.4; }, Verdict::kPartial,
         {Code::kEndsEarly}, {Code::kVideoStartsLate}},
        {"sound 1 s after the video is no late video",
         [](Facts& f) { Tracks(f, 0.0, 1.0); f.playback.stoppedAt = 4.0; }, Verdict::kPlays, {}},
        {"a track 0.04 s late is not named", [](Facts& f) { Tracks(f, 0.04, 0.0); }, Verdict::kPlays, {}},
        {"frames that start at 5 s of an 8 s length, ending 3 s after Play",
         [](Facts& f) { Tracks(f, 5.0, 5.0); f.playback.length = 8.0; f.playback.stoppedAt = 3.1; }, Verdict::kPlays,
         {}, {Code::kStartsLate}},
        // the edit list against the screen: a late video shown from Play
        {"video 1 s after its sound, shown from Play",
         [](Facts& f) { Tracks(f, 1.0, 0.0); f.playback.stoppedAt = 3.0; }, Verdict::kPartial,
         {Code::kVideoAheadOfSound}, {}, "the picture runs 1.00 s ahead of its sound"},
        {"video 1 s late, black until 0.95 s: the look at 0.5 s shows none",
         [](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 0.95); f.playback.stoppedAt = 3.0; }, Verdict::kPlays, {},
         {Code::kVideoStartsLate}},
        {"video 1 s late, picture at a look 0.06 s before its start",
         [](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.0); LookAt(f, 0.94, 1.0); f.playback.stoppedAt = 3.0; },
         Verdict::kPartial, {Code::kVideoAheadOfSound}},
        {"video 1 s late, picture at a look 0.04 s before its start: within a frame",
         [](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.0); LookAt(f, 0.96, 1.0); f.playback.stoppedAt = 3.0; },
         Verdict::kPlays, {}, {Code::kVideoStartsLate}},
        {"video 0.04 s late, shown from Play: within a frame", [](Facts& f) { Tracks(f, 0.04, 0.0); }, Verdict::kPlays,
         {}},
        {"a late video without sound is no video ahead of its sound",
         [](Facts& f) { Tracks(f, 1.0, 0.0); f.container.audioStreams = 0; f.playback.stoppedAt = 3.0; },
         Verdict::kPlays, {}, {Code::kStartsLate}},
        // a trimmed start: the screen's first picture held for half of it or more
        {"2 s trimmed, first picture held 1.9 s",
         [](Facts& f) { f.container.videoEdits.trimmedStart = 2.0; FirstHeld(f, 1.9); }, Verdict::kPartial,
         {Code::kTrimmedStartHeld}, {}, "starts it 2.00 s into its frames; this platform holds the first frame it shows 1.90 s"},
        {"2 s trimmed, with sound not trimmed: the picture behind it",
         [](Facts& f) { Tracks(f, 0.0, 0.0); f.container.videoEdits.trimmedStart = 2.0; FirstHeld(f, 1.9); },
         Verdict::kPartial, {Code::kTrimmedStartHeld}, {}, "(the picture behind its sound)"},
        {"2 s trimmed, first picture held exactly 1 s: half of it",
         [](Facts& f) { f.container.videoEdits.trimmedStart = 2.0; FirstHeld(f, 1.0); }, Verdict::kPartial,
         {Code::kTrimmedStartHeld}},
        {"2 s trimmed, first picture held 0.99 s", [](Facts& f) { f.container.videoEdits.trimmedStart = 2.0; FirstHeld(f, 0.99); },
         Verdict::kPlays, {}},
        {"0.25 s trimmed, held all along", [](Facts& f) { f.container.videoEdits.trimmedStart = 0.25; FirstHeld(f, 4.0); },
         Verdict::kPartial, {Code::kTrimmedStartHeld}},
        {"0.24 s trimmed is a few frames: not named",
         [](Facts& f) { f.container.videoEdits.trimmedStart = 0.24; FirstHeld(f, 4.0); }, Verdict::kPlays, {}},
        {"a still first picture without a trimmed start", [](Facts& f) { FirstHeld(f, 4.0); }, Verdict::kPlays, {}},
        // every sound track against the renderers fed
        {"two sound tracks, both rendered", [](Facts& f) { SoundTracks(f, {"AAC", "AAC"}); f.graph.soundRenderers = 2; },
         Verdict::kPartial, {Code::kSoundTracksMixed}, {}, "both of its 2 sound tracks play at once: the player hears them mixed"},
        {"three sound tracks, all rendered",
         [](Facts& f) { SoundTracks(f, {"AAC", "AAC", "MP3"}); f.graph.soundRenderers = 3; }, Verdict::kPartial,
         {Code::kSoundTracksMixed}, {}, "all 3 of its 3 sound tracks play at once"},
        {"three sound tracks, two rendered",
         [](Facts& f) { SoundTracks(f, {"AAC", "AAC", "MP3"}); f.graph.soundRenderers = 2; }, Verdict::kPartial,
         {Code::kSoundTracksMixed}, {}, "2 of its 3 sound tracks play at once"},
        {"two sound tracks, the first alone rendered",
         [](Facts& f) { SoundTracks(f, {"AAC", "AAC"}); f.graph.soundRenderers = 1; }, Verdict::kPlays, {}},
        {"a sound track that reaches no renderer, nothing left over",
         [](Facts& f) { SoundTracks(f, {"IMA ADPCM"}); f.graph.hasAudioRenderer = false; }, Verdict::kPartial,
         {Code::kSoundNotPlayed}, {}, "its sound (IMA ADPCM) reaches no sound renderer"},
        {"two sound tracks of two codecs, neither rendered, each named once",
         [](Facts& f) { SoundTracks(f, {"IMA ADPCM", "GSM 6.10", "IMA ADPCM"}); f.graph.hasAudioRenderer = false; },
         Verdict::kPartial, {Code::kSoundNotPlayed}, {}, "its sound (IMA ADPCM, GSM 6.10) reaches"},
        {"a sound track left over on a machine without a sound device is the machine's",
         [](Facts& f) { SoundTracks(f, {"AAC"}); f.graph.hasAudioRenderer = false; f.graph.audioLeftOver = true; f.graph.soundDevices = 0; },
         Verdict::kPlays, {}, {Code::kNoSoundDevice}},
        {"a sound track rendered", [](Facts& f) { SoundTracks(f, {"PCM"}); f.graph.soundRenderers = 1; }, Verdict::kPlays, {}},
        {"a line of an older moviehost: a sound renderer and no count of them",
         [](Facts& f) { SoundTracks(f, {"AAC"}); f.graph.soundRenderers = 0; }, Verdict::kPlays, {}},
        // a picture size that changes: the likely cause of a player that hangs
        {"a size change, and a player that gave no answer",
         [](Facts& f) { Died(f, ProcessFacts::End::kNoAnswer, 1); f.process.limit = 45; SizeChange(f); },
         Verdict::kDoesNotPlay, {Code::kMachinePlayerNoAnswer, Code::kSizeChangeNoAnswer}, {},
         "from 320x240 to 640x480 (a later frame's own header)"},
        {"a size change, and a player that crashed: no likely cause of that",
         [](Facts& f) { Died(f, ProcessFacts::End::kCrashed, 0xC0000005); SizeChange(f); }, Verdict::kDoesNotPlay,
         {Code::kPlayerCrashed}},
        {"a size change in a movie that played", [](Facts& f) { SizeChange(f); }, Verdict::kPlays, {}, {Code::kSizeChanges}},
        {"a header length not filled in",
         [](Facts& f) { f.container.lengthSetAside = ContainerFacts::SetAside::kNotFilledIn; f.container.setAsideField = "'avih' frame count"; },
         Verdict::kPlays, {}, {Code::kLengthNotFilledIn}},
        {"a header length past belief",
         [](Facts& f) { f.container.lengthSetAside = ContainerFacts::SetAside::kUnbelievable; f.container.setAsideField = "'mvhd' duration"; },
         Verdict::kPlays, {}, {Code::kLengthUnbelievable}},
        {"a GIF named .mp4 that plays and ends early is not cut off",
         [](Facts& f) { f.container.format = FileFormat::kGif; f.playback.stoppedAt = 1.0; }, Verdict::kPartial,
         {Code::kEndsEarlyOtherFormat}, {}, "ends at 1.00 s of its 4.00 s: the file is a GIF image, though its name (.mp4) says an MP4/MOV file"},
        {"a GIF named .gif that ends early is not cut off either",
         [](Facts& f) { f.container.format = FileFormat::kGif; f.path.file = "intro.gif"; f.playback.stoppedAt = 0.27; },
         Verdict::kPartial, {Code::kEndsEarlyImage}, {}, "ends at 0.27 s of its 4.00 s: the file is a GIF image, not a movie"},
        {"Matroska named .mp4 that plays", [](Facts& f) { f.container.format = FileFormat::kMatroska; },
         Verdict::kPlays, {}, {Code::kNameSaysOtherFormat}},
        {"Matroska named .webm is what it says",
         [](Facts& f) { f.container.format = FileFormat::kMatroska; f.path.file = "a.WebM"; }, Verdict::kPlays, {}},
        {"an MP4 whose data runs past the end, ending within the tolerance",
         [](Facts& f) { CutIso(f); f.playback.stoppedAt = 3.6; }, Verdict::kPartial, {Code::kCutInsideBox}, {},
         "the file ends inside its 'mdat' box"},
        {"an MP4 whose data runs past the end, ending far early, is said to be cut once",
         [](Facts& f) { CutIso(f); f.playback.stoppedAt = 1.0; }, Verdict::kPartial, {Code::kEndsEarly}},
        // every frame there, whatever lies past the end: notes, from one byte on
        {"an MP4 with one byte after its movie",
         [](Facts& f) { CompleteIso(f); f.container.bytesAfterMovie = 1; }, Verdict::kPlays, {},
         {Code::kBytesAfterMovie}},
        {"an MP4 with 64 KB after its movie",
         [](Facts& f) { CompleteIso(f); f.container.bytesAfterMovie = 65536; }, Verdict::kPlays, {},
         {Code::kBytesAfterMovie}},
        {"bytes after the movie, and an end far early: the end is the fault",
         [](Facts& f) { CompleteIso(f); f.container.bytesAfterMovie = 65536; f.playback.stoppedAt = 1.0; },
         Verdict::kPartial, {Code::kEndsEarly}, {Code::kBytesAfterMovie}},
        {"an MP4 whose data box is longer than the file, every frame there",
         [](Facts& f) { CompleteIso(f); f.container.longBox = "mdat"; }, Verdict::kPlays, {},
         {Code::kBoxLongerThanFile}},
        {"an AVI without its index, every frame there",
         [](Facts& f) { f.container.kind = ContainerFacts::Kind::kAvi; f.container.aviIndexMissing = true; },
         Verdict::kPlays, {}, {Code::kAviIndexMissing}},
        {"an AVI without its index that the platform reads as shorter than declared",
         [](Facts& f) {
             // Checks that the missing index stays a note while the lost length is the fault. The
             // row before it has the same container facts without a declared length, and it plays.
             f.container.kind = ContainerFacts::Kind::kAvi;
             f.container.aviIndexMissing = true;
             f.container.hasDeclaredLength = true;
             f.container.declaredLength = 4;
             // Both are set to 2, so the movie ends right where the platform's length says and
             // kEndsEarly has no ground. Against the 4 s declared it is 2 s short, far more than
             // the half second allowed, which gives kDeclaresLonger.
             f.playback.length = f.playback.stoppedAt = 2;
         },
         Verdict::kPartial, {Code::kDeclaresLonger}, {Code::kAviIndexMissing}},
        {"an AVI whose data runs past the end",
         [](Facts& f) { f.container.kind = ContainerFacts::Kind::kAvi; f.container.runsPastEnd = true; f.container.cutBox = "movi"; },
         Verdict::kPartial, {Code::kDataPastEnd}, {}, "the file's data runs past its end (inside its 'movi' chunk)"},

        // nothing reached a renderer
        {"no decoder",
         [](Facts& f) { f = NothingRendered(false, kStatusCannotRender, "no filters can play it (0x80040218)"); f.graph.wineVersion = "8.0"; },
         Verdict::kDoesNotPlay, {Code::kNoDecoder}, {}, "(0x80040218); this is Wine 8.0's DirectShow"},
        {"no decoder, not under Wine",
         [](Facts& f) { f = NothingRendered(false, kStatusUnknownFileType, "x"); }, Verdict::kDoesNotPlay,
         {Code::kNoDecoder}, {}, "for its format (0x80040240)"},
        {"a video stream left over is no decoder for it",
         [](Facts& f) { f = NothingRendered(true, 0, ""); f.graph.videoLeftOver = true; }, Verdict::kDoesNotPlay,
         {Code::kNoDecoder}},
        {"the platform's own words", [](Facts& f) { f = NothingRendered(false, int32_t(0x80004005u), "Unspecified error (0x80004005)"); },
         Verdict::kDoesNotPlay, {Code::kPlatformCannotRender}, {}, "Unspecified error (0x80004005)"},
        {"rendered in a graph of our own, yet no video reached the module's",
         [](Facts& f) { f = NothingRendered(true, 0, ""); }, Verdict::kDoesNotPlay, {Code::kVideoReachesNoRenderer}},
        {"a file cut off is no matter of decoders",
         [](Facts& f) {
             // Assigned first, as it replaces all of f; the container facts below would be lost if
             // they came before it.
             f = NothingRendered(false, kStatusCannotRender, "x");
             f.container.kind = ContainerFacts::Kind::kIsoMedia;
             // No index is set, unlike in CutIso, and that chooses kCutInsideDataNoIndex. The
             // status is the one that means no decoder for a whole file, but with the data cut off
             // the second reason has to be kPlatformCannotRender.
             f.container.startsWithFtyp = true;
             f.container.runsPastEnd = true;
         },
         Verdict::kDoesNotPlay, {Code::kCutInsideDataNoIndex, Code::kPlatformCannotRender}},
        {"a file cut off whose rest renders in a graph of our own, yet not to the module's",
         [](Facts& f) { f = NothingRendered(true, 0, ""); CutIso(f); }, Verdict::kDoesNotPlay,
         {Code::kCutInsideBox, Code::kVideoReachesNoRenderer}},

        {"a GIF named .mp4 that nothing plays",
         [](Facts& f) { f = NothingRendered(false, kStatusCannotRender, "x"); f.container.format = FileFormat::kGif; },
         Verdict::kDoesNotPlay, {Code::kNotWhatItsNameSays}, {},
         "the file is a GIF image, though its name (.mp4) says an MP4/MOV file"},
        {"a WAV file: no video, and not what its name says",
         [](Facts& f) { f = NothingRendered(true, 0, ""); f.container.format = FileFormat::kWav; },
         Verdict::kDoesNotPlay, {Code::kNoVideo, Code::kNotWhatItsNameSays}, {}, "no video, only sound (a WAV sound file)"},
        {"an MP4 with a sound track only",
         [](Facts& f) { f = NothingRendered(true, 0, ""); f.container.format = FileFormat::kIsoMedia; f.container.streamsKnown = true; f.container.audioStreams = 1; },
         Verdict::kDoesNotPlay, {Code::kNoVideo}},
        {"sound rendered, no video pin in the graph, no header known",
         [](Facts& f) { f = NothingRendered(true, 0, ""); f.graph.hasAudioRenderer = true; }, Verdict::kDoesNotPlay,
         {Code::kNoVideo}},
        {"sound with no device to render it, no video pin, no header known",
         [](Facts& f) { f = NothingRendered(true, 0, ""); f.graph.audioLeftOver = true; }, Verdict::kDoesNotPlay,
         {Code::kNoVideo}},
        {"nothing rendered and nothing known of sound or video",
         [](Facts& f) { f = NothingRendered(true, 0, ""); }, Verdict::kDoesNotPlay, {Code::kVideoReachesNoRenderer}},
        {"sound rendered and a video pin left unconnected",
         [](Facts& f) { f = NothingRendered(true, 0, ""); f.graph.hasAudioRenderer = f.graph.hasVideoPin = true; },
         Verdict::kDoesNotPlay, {Code::kVideoReachesNoRenderer}},
        {"an AVI cut off that nothing plays",
         [](Facts& f) { f = NothingRendered(false, kStatusCannotRender, "x"); f.container.kind = ContainerFacts::Kind::kAvi; f.container.runsPastEnd = true; },
         Verdict::kDoesNotPlay, {Code::kDataPastEnd, Code::kPlatformCannotRender}, {},
         "the file's data runs past its end: it was cut off"},
        {"a whole file with bytes after it that nothing plays: the platform's reason, the bytes a note",
         [](Facts& f) { f = NothingRendered(false, kStatusCannotRender, "x"); CompleteIso(f); f.container.bytesAfterMovie = 1; },
         Verdict::kDoesNotPlay, {Code::kNoDecoder}, {Code::kBytesAfterMovie}},

        // the path
        {"a character the code page lacks",
         [](Facts& f) { f.path.lost = {"\xE2\x98\x83"}; f.path.ansiAsUtf8 = "movies\\?.mp4"; f.path.codePageName = "1252"; },
         Verdict::kDoesNotPlay, {Code::kNameNotInCodePage}, {},
         "code page 1252: '\xE2\x98\x83' is lost, so the module would look for \"movies\\?.mp4\""},
        {"a path of 254 characters", [](Facts& f) { f.path.wideLength = 254; }, Verdict::kPlays, {}},
        {"a path of 255 characters", [](Facts& f) { f.path.wideLength = 255; f.path.ansiCutAsUtf8 = "C:\\x"; },
         Verdict::kDoesNotPlay, {Code::kPathTooLong}, {}, "the path is 255 characters long; the module reads only the first 254"},
        {"no file", [](Facts& f) { f.path.found = PathFacts::Found::kNoFile; }, Verdict::kDoesNotPlay, {Code::kNoFile},
         {}, "the file does not exist"},
        {"no folder", [](Facts& f) { f.path.found = PathFacts::Found::kNoFolder; }, Verdict::kDoesNotPlay,
         {Code::kNoFolder}},
        {"a folder", [](Facts& f) { f.path.found = PathFacts::Found::kFolder; }, Verdict::kDoesNotPlay,
         {Code::kIsFolder}},
        {"empty", [](Facts& f) { f.path.found = PathFacts::Found::kEmpty; }, Verdict::kDoesNotPlay, {Code::kEmptyFile}},
        {"unreadable",
         [](Facts& f) { f.path.found = PathFacts::Found::kUnreadable; f.path.openStatusWords = "access denied (0x80070005)"; },
         Verdict::kDoesNotPlay, {Code::kUnreadable}, {}, "the file cannot be read: access denied (0x80070005)"},

        // the player process that checked it gave no answer: nothing else counts
        {"a player that crashed, as a shell shows its status",
         [](Facts& f) { Died(f, ProcessFacts::End::kCrashed, 139); f.process.excerpt = "Segmentation fault"; },
         Verdict::kDoesNotPlay, {Code::kPlayerCrashed}, {Code::kPlayerLastPrinted}, "the player crashed with exit code 139"},
        {"a player that crashed, with a status result",
         [](Facts& f) { Died(f, ProcessFacts::End::kCrashed, 0xC0000005u); }, Verdict::kDoesNotPlay,
         {Code::kPlayerCrashed}, {}, "exit code 0xC0000005"},
        {"a player that used up its address space",
         [](Facts& f) {
             // The exit code is 0 here, so the cause has to be read from the memory figures below.
             // The next row is the other way round: no figures, but an exit code and an excerpt,
             // and it gets kPlayerOutOfMemoryTraced.
             Died(f, ProcessFacts::End::kOutOfMemory, 0);
             // A shift by 20 turns megabytes into bytes, and the words turn them back into "4060
             // MB of 4096 MB". The ull suffix is needed: 4096 << 20 is 2 to the power of 32, which
             // does not fit in 32 bits.
             f.process.peakVirtual = 4060ull << 20;
             f.process.addressSpace = 4096ull << 20;
         },
         Verdict::kDoesNotPlay, {Code::kPlayerOutOfMemory}, {}, "its address space reached 4060 MB of 4096 MB"},
        {"a player that said it ran out of memory",
         [](Facts& f) { Died(f, ProcessFacts::End::kOutOfMemory, 3); f.process.excerpt = "std::bad_alloc"; },
         Verdict::kDoesNotPlay, {Code::kPlayerOutOfMemoryTraced}, {Code::kPlayerLastPrinted},
         "the player ran out of memory (exit code 3)"},
        {"a player that ended without an answer", [](Facts& f) { Died(f, ProcessFacts::End::kExited, 0); },
         Verdict::kDoesNotPlay, {Code::kPlayerEndedWithoutAnswer}, {}, "ended with exit code 0 before it answered"},
        // its time ran out: the machine's, not the file's
        {"a player that did not answer in time",
         [](Facts& f) { Died(f, ProcessFacts::End::kNoAnswer, 1); f.process.limit = 59.6; }, Verdict::kNotJudged,
         {Code::kMachinePlayerNoAnswer}, {}, "the player gave no answer within 60 s and was stopped: a machine that"},
        {"a player that did not answer in time, as its movie played",
         [](Facts& f) {
             // Resets f, so the limit, the place reached and the speed all have to follow it.
             Died(f, ProcessFacts::End::kNoAnswer, 1);
             f.process.limit = 80;
             // A known place in the movie changes the reason from kMachinePlayerNoAnswer to
             // kNoAnswerInTimePlaying, whose words give it: stopped "at 13.90 s of 15.00 s". The
             // speed is added to them as the number of times slower the machine ran the platform's
             // check.
             f.process.reached = 13.9;
             f.process.length = 15;
             f.budgets.speed = 2;
         },
         Verdict::kNotJudged, {Code::kNoAnswerInTimePlaying}, {},
         "no answer within 80.00 s and was stopped with its movie at 13.90 s of 15.00 s (this machine ran the "
         "platform's own check 2.00 times as slowly"},
        {"a player that did not answer in time and printed something",
         [](Facts& f) { Died(f, ProcessFacts::End::kNoAnswer, 1); f.process.limit = 45; f.process.excerpt = "x"; },
         Verdict::kNotJudged, {Code::kMachinePlayerNoAnswer}, {Code::kPlayerLastPrinted}},
        // what the platform's own check found in its own movies
        {"picture outside the rectangle, on a platform that draws every movie so",
         [](Facts& f) { f.screen.samples[2].drawnOutside = true; f.platform = Platform(Spills); }, Verdict::kPartial,
         {Code::kSpillsOutOnThisPlatform}, {}, "the platform's fault, not the file's"},
        {"picture outside the rectangle, on a platform whose check saw it keep to it",
         [](Facts& f) { f.screen.samples[2].drawnOutside = true; f.platform = Platform(nullptr); }, Verdict::kPartial,
         {Code::kSpillsOut}},
        {"an AVI's video in a window of its own, on a platform that sends every AVI there",
         [](Facts& f) { OtherWindowOnly(f, ContainerFacts::Kind::kAvi); f.platform = Platform(AviWindow); },
         Verdict::kPartial, {Code::kVideoToOtherRendererOnThisPlatform}},
        {"an MP4's video in a window of its own, on a platform that sends only AVIs there",
         [](Facts& f) { OtherWindowOnly(f, ContainerFacts::Kind::kIsoMedia); f.platform = Platform(AviWindow); },
         Verdict::kPartial, {Code::kVideoToOtherRenderer}},
        {"no picture, on a platform that shows none of any movie",
         [](Facts& f) { Coverages(f, {0.0, 0.0}); f.platform = Platform(NoPicture); }, Verdict::kDoesNotPlay,
         {Code::kNoPictureOnThisPlatform}},

        {"a player that could not start",
         [](Facts& f) { Died(f, ProcessFacts::End::kNotStarted, 0); f.process.startError = "access denied"; },
         Verdict::kDoesNotPlay, {Code::kPlayerNotStarted}, {}, "the player could not be started: access denied"},
    };
    // The lambdas in the table are run here, not where they are written, each on facts of its own.
    ExpectCases(cases);
}

// Judges the platform by its own two movies through JudgePlatform, without any file of the user's.
// The same faults appear in the first table, where they explain what was seen of a file; here they
// are the finding itself.
TEST(MoviehostJudgeTest, ThePlatformsOwnCheck)
{
    // A row of its own kind, since there are no Facts to change: it holds the finished platform
    // facts. There is no field for notes either, as their words are searched together with those
    // of the reasons.
    struct PlatformCase {
        const char* name;
        PlatformFacts platform;
        Verdict verdict;
        std::vector<Code> codes;
        const char* words;
    };
    // Built by hand because Platform() describes a check that came to an answer. This one has no
    // movies and is not marked as checked; what it does have is how the player process ended, and
    // the words must pass that on.
    PlatformFacts died;
    died.process.end = ProcessFacts::End::kCrashed;
    died.process.exitCode = 0xC0000005u;
    // The count of codes differs by fault. A rectangle ignored is one finding for the platform
    // though both movies show it, while a missing picture is reported for each movie, so
    // kPlatformNoPicture stands twice.
    const PlatformCase cases[] = {
        {"its movies played right: nothing to say", Platform(nullptr), Verdict::kPlays, {}, ""},
        {"the rectangle ignored, said once for both movies", Platform(Spills), Verdict::kPartial,
         {Code::kPlatformIgnoresRectangle}, "ignores the destination rectangle"},
        {"the AVI in a window of its own", Platform(AviWindow), Verdict::kPartial, {Code::kPlatformVideoInOwnWindow},
         "sends the video of an uncompressed AVI to a renderer in a window of its own"},
        {"no picture of either", Platform(NoPicture), Verdict::kPartial,
         {Code::kPlatformNoPicture, Code::kPlatformNoPicture}, "shows no picture of an H.264 MP4"},
        {"the MP4 garbled", Platform(Garbled), Verdict::kPartial, {Code::kPlatformGarbled},
         "draws an H.264 MP4 garbled"},
        {"its player crashed", died, Verdict::kDoesNotPlay, {Code::kPlatformCheckFailed},
         "the platform's own check gave no answer: the player crashed with exit code 0xC0000005"},
    };
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Called on the row's facts as they are; there is no baseline to change, so each row has
        // to be complete by itself.
        const Judgement j = JudgePlatform(c.platform);
        EXPECT_STREQ(VerdictWords(j.verdict), VerdictWords(c.verdict));
        std::vector<int> codes;
        for (Code code : c.codes) codes.push_back(CodeNumber(code));
        EXPECT_EQ(Numbers(j.reasons), codes);
        // Gathers reasons and notes alike, unlike ExpectCases. That is what lets the check below
        // claim that a platform which passes has nothing at all to say.
        std::string all;
        for (const Reason& r : j.reasons) all += Words(r) + "\n";
        for (const Reason& r : j.notes) all += Words(r) + "\n";
        // Empty words do not mean "not checked" here, as they do in ExpectCases: they demand that
        // the whole text be empty. A new row that has reasons must therefore give words to look
        // for.
        if (*c.words)
            EXPECT_NE(all.find(c.words), std::string::npos) << all;
        else
            EXPECT_EQ(all, "") << "nothing to say";  // a platform that passes says nothing, not even a note
    }
}

// How an idle machine kept up (the platform notes' figures), then `change`.
std::function<void(Facts&)> KeptUp(std::function<void(Facts&)> change = nullptr)
{
    // Gives back a function and so fits the change field of a Case. `change` is captured by value,
    // because the parameter is gone by the time the table is run. The figures are set first and
    // the row's own change comes last, so a row can spoil one figure and keep the others good.
    return [change](Facts& f) {
        KeepUpFacts& k = f.keepUp;
        // Without this the figures below count for nothing. The last row of the table leaves it
        // unset, gives a pass of 3 s and still expects the hold to be held against the file.
        k.measured = true;
        // This and the read of the screen after it lie under kLongestPassKeptUp and
        // kLongestCaptureKeptUp. Either one going above its limit means the machine fell behind
        // (kMachineStarved), and rows raise one at a time to show that each is enough.
        k.longestPass = 0.07;
        k.longestCapture = 0.045;
        // Enough looks to trust that a movie which ended without a picture had none to show. Rows
        // go down to kLeastLooksBeforeEnd, which still judges, and one below it, which does not.
        k.passesBeforePicture = 5;
        k.firstLookAt = 0.02;
        // Well before kFirstPictureKeptUp, so the machine counts as prompt. The words of the late
        // rows quote this time, as in "1.02 s after Play".
        k.firstPictureAt = 0.1;
        // Sixteen looks at 0.25 s apart cover the 4 s movie, and the longest gap below is barely
        // more than the spacing: no look was missed.
        k.looks = 16;
        k.lookSpacing = 0.25;
        k.longestLookGap = 0.27;
        // The default is an empty function, and calling an empty std::function throws, so it has
        // to be tested first. KeptUp() without a change is the row that proves these figures
        // harmless.
        if (change) change(f);
    };
}
// The screen kept its picture while the movie went on, and half of it no longer matches. If the
// hold did not explain them, such looks would count as a wrong picture.
const Look kHeld{0.5, 0.5, true, true};

// When the machine did not keep up, no observation judges beyond what it can
// show: each threshold from both sides, each observation it withholds, and
// those it does not.
TEST(MoviehostJudgeTest, WhatAMachineThatFellBehindCannotShowJudgesNothing)
{
    // The picture first seen at 0.50 s is repeated up to the look at 1.75 s, a hold of 1.25 s and
    // so past the 1 s that counts. On a machine that kept up it is the file's fault; the rows then
    // let one figure at a time show the machine behind.
    const auto held = [](Facts& f) { Pictures(f, {kRight, {1.0, 0.0, true, true}, kHeld, kHeld, kHeld, kHeld, kRight}); };
    // One look at 0.75 s falls 0.05 below the right share, with few wrong blocks, so it is damaged
    // and not garbled. The difference matters here: damage can be the machine's doing, while a
    // garbled picture is held against the file even when the machine fell behind.
    const auto damaged = [](Facts& f) { Pictures(f, {kRight, {kRightShare - 0.05, 0.05}, kRight}); };
    // a movie as short as that: past the half second in which an idle
    // machine's first picture comes, by default
    const auto endedAt = [](Facts& f, double end) {
        // No looks remain, so no picture was seen at all. The count of passes before the end is
        // left as KeptUp set it, which is what the rows go on to change.
        f.screen.samples.clear();
        f.keepUp.firstPictureAt = -1.0;  // no look saw one
        // The end and the length are made equal, so the movie does not end early for its length
        // and the missing picture is the sole question. A row that wants an early end as well sets
        // the length again after this call.
        f.playback.stoppedAt = f.playback.length = end;
    };
    // 0.7 s is later than the 0.5 s by which an idle machine's first picture is due, so the time
    // is not an excuse and the number of looks decides.
    const auto endedAtOnce = [&](Facts& f) { endedAt(f, 0.7); };
    // Most rows come in pairs that differ in one figure: at the limit the file is judged, just
    // past it the machine is named. The rows that fall on the machine expect kNotJudged unless the
    // file has a fault of its own that stands beside it.
    const Case cases[] = {
        {"an idle machine's figures judge as ever", KeptUp(), Verdict::kPlays, {}},
        {"a hold on a machine that kept up", KeptUp(held), Verdict::kPartial, {Code::kPictureHeld}},
        {"a pass at the longest that keeps up", KeptUp([&](Facts& f) { held(f); f.keepUp.longestPass = kLongestPassKeptUp; }),
         Verdict::kPartial, {Code::kPictureHeld}},
        {"a pass longer: the hold is the machine's",
         KeptUp([&](Facts& f) { held(f); f.keepUp.longestPass = kLongestPassKeptUp + 0.01; }), Verdict::kNotJudged,
         {Code::kMachineStarved}, {}, "a pass of its player took 0.16 s at worst"},
        {"a read of the screen at the longest that keeps up",
         KeptUp([&](Facts& f) { damaged(f); f.keepUp.longestCapture = kLongestCaptureKeptUp; }), Verdict::kPartial,
         {Code::kPictureDamaged}},
        {"a read longer: the damage is the machine's",
         KeptUp([&](Facts& f) { damaged(f); f.keepUp.longestCapture = kLongestCaptureKeptUp + 0.01; }),
         Verdict::kNotJudged, {Code::kMachineStarved}, {}, "check again with fewer files at once"},
        // the first picture late, past where the file's video starts
        {"the first picture at the latest that keeps up",
         KeptUp([&](Facts& f) { damaged(f); f.keepUp.firstPictureAt = kFirstPictureKeptUp; }), Verdict::kPartial,
         {Code::kPictureDamaged}},
        {"the first picture later: the damage is the machine's",
         KeptUp([&](Facts& f) { damaged(f); f.keepUp.firstPictureAt = 1.02; }), Verdict::kNotJudged,
         {Code::kMachineFirstPictureLate}, {}, "its first picture reached the window 1.02 s after Play"},
        {"the first picture late where the file's video starts late",
         KeptUp([&](Facts& f) { damaged(f); Tracks(f, 0.8, 0.0); BlackUntil(f, 0.8); f.keepUp.firstPictureAt = 1.02; }), Verdict::kPartial,
         {Code::kPictureDamaged}, {Code::kVideoStartsLate}},
        // where the renderer counts its frames
        {"half the frames dropped keeps up",
         KeptUp([&](Facts& f) { held(f); f.keepUp.counted = true; f.keepUp.framesDrawn = 125; f.keepUp.framesDropped = 125; }),
         Verdict::kPartial, {Code::kPictureHeld}},
        {"more than half dropped: the hold is the machine's",
         KeptUp([&](Facts& f) { held(f); f.keepUp.counted = true; f.keepUp.framesDrawn = 38; f.keepUp.framesDropped = 212; }),
         Verdict::kNotJudged, {Code::kMachineDroppedFrames}, {},
         "this machine dropped 212 of 250 frames while it played: check again with fewer files at once or on a machine "
         "with more free cores"},
        // looks that show an older frame of the movie right are late, not damaged
        {"looks late by an older frame, right",
         KeptUp([](Facts& f) {
             // Two looks match the current frame at 0.9, below the right share, and would count as
             // damage by themselves.
             Pictures(f, {kRight, {0.9, 0.1}, {0.9, 0.1}, kRight});
             // Just the looks that fell short get a late match. An older frame fits them at 0.99,
             // above kRightShare, so they show a true picture of the movie half a second behind,
             // and nothing is wrong with the file.
             for (PictureSample& s : f.screen.picture.samples)
                 if (s.match.share < kRightShare) s.lateShare = 0.99, s.lateBy = 0.5;
         }),
         Verdict::kPlays, {}},
        {"looks late by an older frame that does not match either",
         KeptUp([](Facts& f) {
             // Sample 1 is the damaged look, at 0.75 s; it exists because Pictures was called
             // first. The older frame fits it 0.01 short of the right share, so being late does
             // not explain it and the damage stands.
             Pictures(f, {kRight, {0.9, 0.1}, kRight});
             f.screen.picture.samples[1].lateShare = kRightShare - 0.01;
         }),
         Verdict::kPartial, {Code::kPictureDamaged}},
        {"frames dropped with a right picture: it plays",
         KeptUp([](Facts& f) { Pictures(f, {kRight, kRight}); f.keepUp.counted = true; f.keepUp.framesDropped = 200; }),
         Verdict::kPlays, {}},
        // an end short of the length, within the margin of an early end, on
        // a machine that fell behind: an early end may have moved with it
        {"the first picture late, the end after the length: it plays",
         KeptUp([](Facts& f) { f.keepUp.firstPictureAt = 0.73; f.playback.stoppedAt = 4.2; }), Verdict::kPlays, {}},
        {"the first picture late, the end just short enough", KeptUp([](Facts& f) {
             // Later than kFirstPictureKeptUp, so the machine fell behind and the usual
             // half-second margin is no longer trusted. An end short by exactly
             // kEndShortOnABusyMachine still plays, while the next row, 0.15 s short, is left
             // unjudged.
             f.keepUp.firstPictureAt = 0.69;
             f.playback.stoppedAt = 4.0 - kEndShortOnABusyMachine;
         }),
         Verdict::kPlays, {}},
        {"the first picture late, the end shorter: the early end may be the machine's",
         KeptUp([](Facts& f) { f.keepUp.firstPictureAt = 0.69; f.playback.stoppedAt = 3.85; }), Verdict::kNotJudged,
         {Code::kMachineFirstPictureLate}},
        // an end counted from a first picture later than an idle machine's:
        // a GIF's one frame ends 0.12 s after it is shown, however late that is
        {"a GIF named .mp4, its first picture at 0.45 s, ended 0.12 s after it",
         KeptUp([](Facts& f) {
             // The format is set against the .mp4 of the base name, which makes the expected code
             // kEndsEarlyOtherFormat and not plain kEndsEarly.
             f.container.format = FileFormat::kGif;
             // Later than an idle machine's first picture, yet within kFirstPictureKeptUp, so the
             // machine is not blamed. What it does is move the point from which the end is
             // counted.
             f.keepUp.firstPictureAt = 0.45;
             f.playback.length = 1.0;
             // Counted from Play the end is 0.43 s short of the 1 s length, inside the half second
             // allowed. Allowing for the late first picture makes it shorter than that, which is
             // what turns it into an early end. In the next rows an end at the full 4 s survives
             // the same allowance, and one at 3.6 s does not.
             f.playback.stoppedAt = 0.57;
         }),
         Verdict::kPartial, {Code::kEndsEarlyOtherFormat}},
        {"the first picture at 0.45 s, the end at the length: it plays",
         KeptUp([](Facts& f) { f.keepUp.firstPictureAt = 0.45; f.playback.stoppedAt = 4.0; }), Verdict::kPlays, {}},
        {"the first picture at 0.45 s, the end 0.4 s short after Play: 0.6 s short after the picture",
         KeptUp([](Facts& f) { f.keepUp.firstPictureAt = 0.45; f.playback.stoppedAt = 3.6; }), Verdict::kPartial,
         {Code::kEndsEarly}},
        {"a cut MP4, the first picture at 0.45 s, the end 0.39 s short after Play: the cut names it",
         KeptUp([](Facts& f) { CutIso(f); f.keepUp.firstPictureAt = 0.45; f.playback.stoppedAt = 3.61; }),
         Verdict::kPartial, {Code::kCutInsideBox}},
        {"the first picture as an idle machine's, the end 0.4 s short after Play: it plays",
         KeptUp([](Facts& f) { f.keepUp.firstPictureAt = 0.25; f.playback.stoppedAt = 3.6; }), Verdict::kPlays, {}},
        {"the first picture on time, the end as short: the end judges", KeptUp([](Facts& f) { f.playback.stoppedAt = 3.6; }),
         Verdict::kPlays, {}},
        {"a pass too long, the end short within the margin", KeptUp([](Facts& f) { f.keepUp.longestPass = 0.3; f.playback.stoppedAt = 3.6; }),
         Verdict::kNotJudged, {Code::kMachineStarved}},
        {"a pass too long, the end early beyond the margin: the early end stands",
         KeptUp([](Facts& f) { f.keepUp.longestPass = 0.3; f.playback.stoppedAt = 3.4; }), Verdict::kPartial, {Code::kEndsEarly}},
        // a garbled picture is wrong everywhere: no busy machine draws that
        {"garbled on a machine that fell behind",
         KeptUp([](Facts& f) { Pictures(f, {kSkewed, kSkewed}); f.keepUp.longestPass = 2.0; }), Verdict::kPartial,
         {Code::kPictureGarbled}},
        // a fault of the file's own keeps its verdict beside the machine's
        {"turned, and damaged on a machine that fell behind",
         KeptUp([&](Facts& f) { damaged(f); f.container.rotation = 90; f.keepUp.longestPass = 1.0; }), Verdict::kPartial,
         {Code::kRotationIgnored, Code::kMachineStarved}},
        // the decode of the movie's own frames that ran out of time: never
        // "plays" by the coverage alone
        {"the decode ran out of time",
         KeptUp([](Facts& f) {
             // The same field that names a missing decoder in a later row. The text alone gives
             // the note kPictureNotCompared and lets the coverage judge; the flag on the next line
             // makes the difference.
             f.screen.picture.notComparedWhy = "decoding took longer than 13 s";
             // Frames could have been had with more time, so the picture stays an open question.
             // That makes it a reason of the machine's and not a note, and the file is not judged
             // even though its coverage is full.
             f.keepUp.decodeTried = f.keepUp.decodeRanOut = true;
             // How far the decoding came and how far it had to go, quoted as "up to 6.04 s of the
             // 13.90 s". The last figure is the time it took.
             f.keepUp.decodedTo = 6.04;
             f.keepUp.decodeWanted = 13.9;
             f.keepUp.decodeSeconds = 23.9;
         }),
         Verdict::kNotJudged, {Code::kMachineDecodeRanOut}, {}, "decoded only up to 6.04 s of the 13.90 s"},
        {"the decode ran out of time for a movie larger than the window: its coverage judges, and what shows of "
         "its picture is not judged",
         KeptUp([](Facts& f) {
             // A coverage of 0.8 is a shortfall that needs no frames to be seen, so it is judged
             // in spite of the decode that ran out.
             Coverages(f, {0.8});
             f.graph.videoWidth = 1920;
             f.graph.videoHeight = 1080;
             f.screen.picture.notComparedWhy = "decoding took longer than 13 s";
             // Adds the machine's reason after the file's own. Since the movie being larger than
             // the window is not the machine's doing, the verdict stays partial and does not
             // become "not judged".
             f.keepUp.decodeTried = f.keepUp.decodeRanOut = true;
         }),
         Verdict::kPartial, {Code::kCoverageLargerThanWindow, Code::kMachineDecodeRanOut}},
        {"no decoder gives frames: the coverage judges, and says so",
         KeptUp([](Facts& f) { f.screen.picture.notComparedWhy = "no decoder of the platform gives a picture of it"; }),
         Verdict::kPlays, {}, {Code::kPictureNotCompared}},
        // a movie that ended before any look saw it
        {"ended before a picture, after enough looks",
         KeptUp([&](Facts& f) { endedAtOnce(f); f.keepUp.passesBeforePicture = kLeastLooksBeforeEnd; }),
         Verdict::kDoesNotPlay, {Code::kEndedBeforePicture}},
        {"ended before a picture, after too few looks",
         KeptUp([&](Facts& f) {
             // Has to come before the two lines below and after KeptUp's own figures: it clears
             // the looks, and the count of passes is then lowered on purpose.
             endedAtOnce(f);
             // One look too few. The words give the number, "only 2 times in that while", and the
             // row after it checks the singular, "only 1 time".
             f.keepUp.passesBeforePicture = kLeastLooksBeforeEnd - 1;
             f.keepUp.firstLookAt = 0.25;
         }),
         Verdict::kNotJudged, {Code::kMachineLookedTooLate}, {},
         "it read as ended 0.70 s after Play before any picture was seen, but this machine looked at the screen only 2 "
         "times in that while, the first 0.25 s after Play"},
        {"ended before a picture, after one look", KeptUp([&](Facts& f) { endedAtOnce(f); f.keepUp.passesBeforePicture = 1; }),
         Verdict::kNotJudged, {Code::kMachineLookedTooLate}, {}, "only 1 time in that while"},
        // an end sooner than a first picture was due: half a second on an idle
        // machine; on one whose platform check ran 1.1 times slower or more,
        // that times the speed measured, twice
        {"ended before a picture when one was due", KeptUp([&](Facts& f) { endedAt(f, 0.51); }),
         Verdict::kDoesNotPlay, {Code::kEndedBeforePicture}},
        {"ended before a picture, before one was due",
         KeptUp([&](Facts& f) { endedAt(f, kFirstPictureKeptUp); }), Verdict::kNotJudged,
         {Code::kMachineEndedBeforeFirstPicture}, {},
         "it read as ended 0.50 s after Play before any picture was seen, sooner than this machine can be counted on "
         "to show a first picture (by 0.50 s after Play"},
        {"ended before a picture on a machine twice as slow, before one was due",
         KeptUp([&](Facts& f) { endedAt(f, 1.99); f.budgets.speed = 2.0; }), Verdict::kNotJudged,
         {Code::kMachineEndedBeforeFirstPicture}, {}, "(by 2.00 s after Play"},
        {"ended before a picture on a machine twice as slow, when one was due",
         KeptUp([&](Facts& f) { endedAt(f, 2.01); f.budgets.speed = 2.0; }),
         Verdict::kDoesNotPlay, {Code::kEndedBeforePicture}},
        {"ended before a picture on a machine not quite measured as slow, when one was due",
         KeptUp([&](Facts& f) { endedAt(f, 0.51); f.budgets.speed = 1.09; }),
         Verdict::kDoesNotPlay, {Code::kEndedBeforePicture}},
        {"ended before a picture on a machine just measured as slow, before one was due",
         KeptUp([&](Facts& f) { endedAt(f, 1.09); f.budgets.speed = 1.1; }), Verdict::kNotJudged,
         {Code::kMachineEndedBeforeFirstPicture}, {}, "(by 1.10 s after Play"},
        {"ended before a picture where the video starts late, before one was due",
         KeptUp([&](Facts& f) { endedAt(f, 1.2); Tracks(f, 0.8, 0.0); }), Verdict::kNotJudged,
         {Code::kMachineEndedBeforeFirstPicture}, {Code::kVideoStartsLate}},
        // a fault of the file's own still judges it
        {"ended before a picture was due, and early for its length", KeptUp([&](Facts& f) { endedAt(f, 0.4); f.playback.length = 4; }),
         Verdict::kPartial, {Code::kMachineEndedBeforeFirstPicture, Code::kEndsEarly}},
        {"ended before a picture was due, shorter than its header says", KeptUp([&](Facts& f) {
             // 0.45 s is sooner than the 0.5 s by which a first picture is due, so the missing
             // picture is the machine's. As end and length are equal, kEndsEarly does not come
             // into it.
             endedAt(f, 0.45);
             f.container.hasDeclaredLength = true;
             // The file says 4 s and 0.45 s were read, which no slow machine explains. The verdict
             // therefore stays partial, with the machine's reason listed first.
             f.container.declaredLength = 4;
         }),
         Verdict::kPartial, {Code::kMachineEndedBeforeFirstPicture, Code::kDeclaresLonger}},
        // video that starts after its sound: no look before its start saw
        // it, on a machine whose first picture may come later than that
        {"video 1 s after its sound, first seen after its start, on a machine three times slower",
         KeptUp([](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.0); f.keepUp.firstPictureAt = 1.2; f.budgets.speed = 3.0;
                               // The end is past the 4 s length, so it raises no question of its
                               // own. On this machine a first picture is due by 0.5 * 3 * 2 = 3 s
                               // after Play. Video due at 1 s and first seen at 1.2 s could thus
                               // have been late on its own account, and the looks before it prove
                               // nothing about the file.
                               f.playback.stoppedAt = 5.1; }),
         Verdict::kNotJudged, {Code::kMachineFirstPictureLate}, {Code::kVideoStartsLate}},
        {"video 1 s after its sound, first seen at 1.12 s, on a machine measured 1.99 times slower",
         KeptUp([](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.2); f.keepUp.firstPictureAt = 1.12; f.budgets.speed = 1.99;
                               // The first picture at 1.12 s is due by 0.5 * 1.99 * 2 = 1.99 s,
                               // still after the video's start at 1 s, so the file is not judged.
                               // The end at 3.1 s is no fault: the 4 s movie with 1 s of late
                               // video ends when its video does.
                               f.playback.stoppedAt = 3.1; }),
         Verdict::kNotJudged, {Code::kMachineFirstPictureLate}, {Code::kVideoStartsLate}},
        {"video 1 s after its sound, first seen after its start, on an idle machine",
         KeptUp([](Facts& f) { Tracks(f, 1.0, 0.0); BlackUntil(f, 1.0); f.keepUp.firstPictureAt = 1.2; f.playback.stoppedAt = 5.1; }),
         Verdict::kPlays, {}, {Code::kVideoStartsLate}},
        {"video 1 s after its sound, first seen at 0.6 s, every look held against its frames after its start",
         KeptUp([](Facts& f) {
             // The video is due 1 s after Play. The looks set below all come later than that, so
             // by themselves they could not show a picture that came too soon.
             Tracks(f, 1.0, 0.0);
             // The looks of Playing() have to go, since the one at 0.5 s would show picture before
             // the start and decide the row by itself.
             f.screen.samples.clear();
             for (double at : {1.1, 1.6, 2.1}) LookAt(f, at, 1.0);
             // This alone shows the picture ahead of its sound: 0.6 s is 0.4 s before the video's
             // start. A slow machine can make a first picture late but not early, so the file is
             // judged in spite of the speed set below.
             f.keepUp.firstPictureAt = 0.6;
             f.budgets.speed = 3.0;
             f.playback.stoppedAt = 3.1;
         }),
         Verdict::kPartial, {Code::kVideoAheadOfSound}},
        {"video 1 s after its sound, seen ahead of it, on a machine three times slower",
         KeptUp([](Facts& f) { Tracks(f, 1.0, 0.0); f.keepUp.firstPictureAt = 0.2; f.budgets.speed = 3.0; f.playback.stoppedAt = 5.1; }),
         Verdict::kPartial, {Code::kVideoAheadOfSound}},
        {"ended before a picture, looked at often by a machine that fell behind",
         KeptUp([&](Facts& f) { endedAtOnce(f); f.keepUp.longestPass = 0.5; }), Verdict::kNotJudged,
         {Code::kMachineLookedTooLate}},
        // no picture, and no end, on a machine that fell behind
        {"no picture at any look, the machine kept up", KeptUp([](Facts& f) { Coverages(f, {0.0, 0.0}); }),
         Verdict::kDoesNotPlay, {Code::kNoPicture}},
        {"no picture at any look, the machine fell behind",
         KeptUp([](Facts& f) { Coverages(f, {0.0, 0.0}); f.keepUp.longestPass = 0.9; }), Verdict::kNotJudged,
         {Code::kMachineStarved}},
        {"no end within its time, the machine kept up", KeptUp([](Facts& f) { f.playback.ended = false; }),
         Verdict::kPartial, {Code::kNoEnd}},
        {"no end within its time, the machine fell behind",
         KeptUp([](Facts& f) { f.playback.ended = false; f.keepUp.longestCapture = 0.4; }), Verdict::kNotJudged,
         {Code::kMachineStarved}},
        {"no end and damage, the machine fell behind: said once",
         KeptUp([&](Facts& f) { damaged(f); f.playback.ended = false; f.keepUp.longestCapture = 0.4; }),
         Verdict::kNotJudged, {Code::kMachineStarved}},
        // an answer of a player that measured none of it judges as before
        {"nothing measured: the hold judges", [&](Facts& f) { held(f); f.keepUp.longestPass = 3.0; }, Verdict::kPartial,
         {Code::kPictureHeld}},
    };
    ExpectCases(cases);
}

// Only the machine spoke: the file is not judged, whatever the rule that met
// the machine's fault gave; a reason of the file's own keeps its verdict.
TEST(MoviehostJudgeTest, AFileFailedOnlyByTheMachineIsNotJudged)
{
    // A Reason is its code, its strings and its numbers. These numbers are the dropped frames and
    // the total, as in "212 of 250 frames". SettleNotJudged goes by the kind of the code, so the
    // figures do not matter to the rows.
    const Reason dropped{Code::kMachineDroppedFrames, {}, {212, 250}};
    const Reason turned{Code::kRotationIgnored, {}, {90}};
    const Reason missing{Code::kNoFile, {}, {}};
    // 949 as a number. The cast makes a code that no table entry describes, and such a code must
    // not pass for the machine's, or a file would lose its verdict over a reason that nobody can
    // read.
    const Reason unknown{static_cast<Code>(850 + 99), {}, {}};  // a code this moviehost has no entry of
    // Each row gives the verdict before and after settling. The same machine's reason is tried
    // from both "partial" and "does not play", as the rule that found it may have given either.
    const struct {
        const char* name;
        Verdict given;
        std::vector<Reason> reasons;
        Verdict settled;
    } cases[] = {
        {"no reason: it plays", Verdict::kPlays, {}, Verdict::kPlays},
        {"the machine's reason alone, from a rule of partial", Verdict::kPartial, {dropped}, Verdict::kNotJudged},
        {"the machine's reason alone, from a rule of does not play", Verdict::kDoesNotPlay, {dropped}, Verdict::kNotJudged},
        {"twice the machine's", Verdict::kPartial, {dropped, dropped}, Verdict::kNotJudged},
        {"beside a fault of the file that leaves it partial", Verdict::kPartial, {dropped, turned}, Verdict::kPartial},
        {"after a fault of the file that stops it playing", Verdict::kDoesNotPlay, {missing, dropped}, Verdict::kDoesNotPlay},
        {"a file's fault alone", Verdict::kPartial, {turned}, Verdict::kPartial},
        {"a code without an entry is no machine's", Verdict::kDoesNotPlay, {unknown}, Verdict::kDoesNotPlay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Judgement j;
        j.verdict = c.given;
        j.reasons = c.reasons;
        // One note goes in with every row, so that the last check can tell whether settling
        // touched the notes. It is of no concern to the verdict: the first row has it and still
        // plays.
        j.notes = {{Code::kNoSoundDevice, {}, {}}};
        // Works on j in place and may change its verdict alone. The reasons are compared with the
        // row's afterwards, since they are what tells the reader why the file was not judged.
        SettleNotJudged(j);
        EXPECT_STREQ(VerdictWords(j.verdict), VerdictWords(c.settled));
        EXPECT_EQ(Numbers(j.reasons), Numbers(c.reasons)) << "the reasons stay as they were";
        EXPECT_EQ(j.notes.size(), 1u);
    }
}

// Which files are checked once more, alone, at the end of the run: those with
// a reason of the machine's kind, whatever else was found of them, unless the
// file's own fault already made it "does not play"; a note of that kind's
// number, or a fault of the file alone, is no cause.
TEST(MoviehostJudgeTest, AFileWithAReasonOfTheMachinesIsCheckedAgain)
{
    // The figures of the earlier row in which the end's wait ran out: 22 s waited, the movie at
    // 3.7 s of 4 s, on a machine twice as slow.
    const Reason ranOut{Code::kEndWaitRanOut, {}, {22, 3.7, 4, 2}};
    const Reason noAnswer{Code::kMachinePlayerNoAnswer, {}, {60}};
    const Reason turned{Code::kRotationIgnored, {}, {90}};
    const Reason missing{Code::kNoFile, {}, {}};
    const Reason unknown{static_cast<Code>(849), {}, {}};  // a number of the kind this moviehost has no entry of
    // Short names to keep the rows on one line. Three of the verdicts appear with a reason of the
    // machine's, and "does not play" is the one that is not checked again, because another run
    // could not clear the file of its own fault.
    const Verdict plays = Verdict::kPlays, partial = Verdict::kPartial, notJudged = Verdict::kNotJudged,
                  doesNotPlay = Verdict::kDoesNotPlay;
    // Notes are a list of their own here so that the same code can be tried in both places:
    // kEndWaitRanOut among the reasons calls for another check, among the notes it does not.
    const struct {
        const char* name;
        Verdict verdict;
        std::vector<Reason> reasons, notes;
        bool again;
    } cases[] = {
        {"it plays", plays, {}, {}, false},
        {"a fault of the file's alone", partial, {turned}, {}, false},
        {"a file that does not play", doesNotPlay, {missing}, {}, false},
        {"a time that ran out", notJudged, {noAnswer}, {}, true},
        {"a time that ran out beside a fault of the file's", partial, {turned, ranOut}, {}, true},
        {"a time that ran out beside the file's own cause not to play", doesNotPlay, {missing, noAnswer}, {}, false},
        {"the machine's code among the notes is none of its reasons", partial, {turned}, {ranOut}, false},
        {"a code without an entry", partial, {unknown}, {}, false},
    };
    for (const auto& c : cases) {
        Judgement j;
        j.verdict = c.verdict;
        j.reasons = c.reasons;
        j.notes = c.notes;
        // One expectation for a row, so the name is added to its message and no SCOPED_TRACE is
        // needed. The facts are not judged here: the Judgement is put together by hand, which lets
        // a row combine verdict and reasons as it likes.
        EXPECT_EQ(ToCheckAgain(j), c.again) << c.name;
    }
}

// Checks the measurements that Judge hands back next to the verdict, and that it withholds the end
// when there was none to measure. The verdict itself is not looked at: half of the coverage
// missing at one look would make it partial.
TEST(MoviehostJudgeTest, FiguresBesideTheVerdict)
{
    Facts f = Playing();
    // The mean of the two looks taken is (1.0 + 0.5) / 2 = 0.75. Divided by the four looks planned
    // on the next line it would be 0.375, so the expected value shows which count is used.
    Coverages(f, {1.0, 0.5});
    f.screen.plannedSamples = 4;
    // Past the 4 s length on purpose: the end is handed back as it was measured and is not cut to
    // the length.
    f.playback.stoppedAt = 4.2;
    Judgement j = Judge(f);
    EXPECT_TRUE(j.hasCoverage);
    EXPECT_DOUBLE_EQ(j.coverage, 0.75);
    EXPECT_TRUE(j.hasEnd);
    EXPECT_DOUBLE_EQ(j.end, 4.2);
    EXPECT_TRUE(j.hasLength);

    // no end is claimed when the window went or the module never played it
    f.playback.windowGone = true;
    // Judged afresh from the changed facts; j above keeps its old figures. ended is still true
    // here, so the closed window by itself must be enough to withhold the end.
    EXPECT_FALSE(Judge(f).hasEnd);
    // Put back so that the next check rests on playingBeforePlay alone. With the window still gone
    // it would pass without proving anything.
    f.playback.windowGone = false;
    f.playback.playingBeforePlay = false;
    EXPECT_FALSE(Judge(f).hasEnd);
}

}  // namespace
