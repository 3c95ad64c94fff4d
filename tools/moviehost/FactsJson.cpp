/*
 * Turns a Facts value into one JSON object and back, with a pair of functions for each group of
 * facts: ToJson writes the group under fixed keys, and FromJson reads the same keys into the same
 * fields. A key or an enumeration's name therefore has to change on both sides together. Writing
 * builds the tree directly. Reading runs inside Read, where the helpers throw on a bad shape and
 * the exception becomes false and a reason in words. FactsFromJson and PlatformFromJson fill a
 * local value first and move it to the caller only when the whole of it was read.
 */
#include "FactsJson.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace moviehost {

using nlohmann::json;

namespace {

// An enumeration's values by name, so that the form does not depend on the
// order the values are declared in.
template <typename E>
using Names = std::pair<E, const char*>;

// These strings are what goes into the JSON, so renaming one makes answers already written
// unreadable: ValueOf finds no match and the whole answer is refused. A new enumerator needs a row
// here as well, or NameOf throws when it is written. The same holds for the tables below.
const Names<PathFacts::Found> kFound[] = {
    {PathFacts::Found::kFile, "file"},           {PathFacts::Found::kNoFile, "no_file"},
    {PathFacts::Found::kNoFolder, "no_folder"},  {PathFacts::Found::kUnreadable, "unreadable"},
    {PathFacts::Found::kFolder, "folder"},       {PathFacts::Found::kEmpty, "empty"},
};
const Names<NameFault::Kind> kNameFaults[] = {
    {NameFault::Kind::kNone, "none"},         {NameFault::Kind::kCharacter, "character"},
    {NameFault::Kind::kReserved, "reserved"}, {NameFault::Kind::kTrailing, "trailing"},
};
const Names<ProcessFacts::End> kEnds[] = {
    {ProcessFacts::End::kAnswered, "answered"},   {ProcessFacts::End::kOutOfMemory, "out_of_memory"},
    {ProcessFacts::End::kCrashed, "crashed"},     {ProcessFacts::End::kExited, "exited"},
    {ProcessFacts::End::kNoAnswer, "no_answer"},  {ProcessFacts::End::kNotStarted, "not_started"},
};
const Names<ContainerFacts::Kind> kKinds[] = {
    {ContainerFacts::Kind::kUnknown, "unknown"},
    {ContainerFacts::Kind::kAvi, "avi"},
    {ContainerFacts::Kind::kIsoMedia, "iso_media"},
};
const Names<ContainerFacts::SetAside> kSetAside[] = {
    {ContainerFacts::SetAside::kNone, "none"},
    {ContainerFacts::SetAside::kNotFilledIn, "not_filled_in"},
    {ContainerFacts::SetAside::kUnbelievable, "unbelievable"},
};
// Kept apart from kKinds although three of the names are the same in both: the table passed in
// decides the type, so "avi" read with this one gives FileFormat::kAvi, and with kKinds
// ContainerFacts::Kind::kAvi.
const Names<FileFormat> kFormats[] = {
    {FileFormat::kUnknown, "unknown"}, {FileFormat::kAvi, "avi"},       {FileFormat::kIsoMedia, "iso_media"},
    {FileFormat::kMpegPs, "mpeg_ps"},  {FileFormat::kMpegVideo, "mpeg_video"}, {FileFormat::kMpegTs, "mpeg_ts"},
    {FileFormat::kM2ts, "m2ts"},       {FileFormat::kMatroska, "matroska"}, {FileFormat::kWebm, "webm"},
    {FileFormat::kOgg, "ogg"},         {FileFormat::kAsf, "asf"},       {FileFormat::kFlv, "flv"},
    {FileFormat::kWav, "wav"},         {FileFormat::kMp3, "mp3"},       {FileFormat::kFlac, "flac"},
    {FileFormat::kGif, "gif"},         {FileFormat::kPng, "png"},       {FileFormat::kJpeg, "jpeg"},
    {FileFormat::kBmp, "bmp"},         {FileFormat::kWebp, "webp"},
};

// Gives the name of the first row that matches. The table comes in as a reference to an array, so
// its length is part of its type and an added row is searched with no count to update.
template <typename E, size_t N>
const char* NameOf(const Names<E> (&names)[N], E value)
{
    for (const auto& n : names)
        if (n.first == value) return n.second;
    // FactsToJson and PlatformToJson do not go through Read, so this exception leaves them and
    // reaches their caller.
    throw std::logic_error("a value without a name");
}

// The reverse of NameOf. The comparison is exact, case included: "avi" under "kind" gives kAvi,
// while "AVI" throws with the words 'AVI' is no value of kind. A missing key or a value that is
// not a string throws from the library before the table is looked at.
template <typename E, size_t N>
E ValueOf(const Names<E> (&names)[N], const json& value, const char* key)
{
    const std::string name = value.at(key).get<std::string>();
    for (const auto& n : names)
        if (name == n.second) return n.first;
    throw std::invalid_argument(std::string("'") + name + "' is no value of " + key);
}

// A number that is not finite has no JSON form: null, read back as NaN.
json Number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }
// The reverse of Number, for a key that must be there: 2.5 gives 2.5, null gives NaN, and a
// missing key throws from at(). Infinity is written as null too, so it also comes back as NaN.
double NumberOf(const json& value, const char* key)
{
    const json& v = value.at(key);
    // Has to come before the number check, which null would fail.
    if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
    if (!v.is_number()) throw std::invalid_argument(std::string(key) + " is no number");
    return v.get<double>();
}

// Converts to the type of the field it is given, and throws when the key is missing or the value
// does not convert. A double written with Number has to be read with NumberOf instead, as null
// does not convert to a double here.
template <typename T>
void Get(const json& value, const char* key, T& out)
{
    value.at(key).get_to(out);
}

// A key added after answers were first written: an answer without it (of an
// older player, or recorded) has nothing of it to say.
template <typename T>
void GetIfGiven(const json& value, const char* key, T& out)
{
    // Only a missing key is passed over, leaving the field as it was. A key that is there with a
    // value of the wrong type still throws and refuses the answer.
    if (value.contains(key)) Get(value, key, out);
}
// Unlike Later, which leaves the field alone, this gives 0 for a missing key, so the caller's
// field is overwritten either way. A null still gives NaN.
double NumberIfThere(const json& value, const char* key)
{
    return value.contains(key) ? NumberOf(value, key) : 0.0;
}

// nlohmann makes an object of a braced list when each element is a pair that starts with a string,
// and an array otherwise. One entry of another form in such a list would turn the whole object
// into an array.
json ToJson(const ContainerFacts::Edits& e)
{
    return {{"listed", e.listed},
            {"empty_before", Number(e.emptyBefore)},
            {"trimmed_start", Number(e.trimmedStart)},
            {"has_presented", e.hasPresented},
            {"presented", Number(e.presented)}};
}
// The object as a whole may be missing, and e then keeps its defaults. Once it is there its five
// keys are required: an object with only "listed" throws at "empty_before".
void EditsFromJson(const json& v, const char* key, ContainerFacts::Edits& e)
{
    if (!v.contains(key)) return;
    const json& o = v.at(key);
    Get(o, "listed", e.listed);
    e.emptyBefore = NumberOf(o, "empty_before");
    e.trimmedStart = NumberOf(o, "trimmed_start");
    Get(o, "has_presented", e.hasPresented);
    e.presented = NumberOf(o, "presented");
}
// The facts of the time limits came later than the rest: a player's answer
// written before them leaves them out, and their defaults stand.
void Later(const json& value, const char* key, double& out)
{
    if (value.contains(key)) out = NumberOf(value, key);
}
// Chosen by the type of the field. A bool has no null form, so a null throws here, where the
// overload for double takes it as NaN.
void Later(const json& value, const char* key, bool& out)
{
    if (value.contains(key)) Get(value, key, out);
}

// The strings are stored byte for byte. nlohmann looks at their encoding only when the object is
// dumped to text, and by default throws there on bytes that are not UTF-8, so they have to be
// UTF-8 already.
json ToJson(const PathFacts& p)
{
    return {{"file", p.file},
            {"ansi_as_utf8", p.ansiAsUtf8},
            {"ansi_cut_as_utf8", p.ansiCutAsUtf8},
            {"lost", p.lost},
            {"code_page_name", p.codePageName},
            {"wide_length", p.wideLength},
            {"found", NameOf(kFound, p.found)},
            {"open_status", p.openStatus},
            {"open_status_words", p.openStatusWords},
            {"name_fault",
             {{"kind", NameOf(kNameFaults, p.nameFault.kind)},
              {"name", p.nameFault.name},
              {"what", p.nameFault.what},
              {"meant", p.nameFault.meant}}}};
}
void FromJson(const json& v, PathFacts& p)
{
    Get(v, "file", p.file);
    Get(v, "ansi_as_utf8", p.ansiAsUtf8);
    Get(v, "ansi_cut_as_utf8", p.ansiCutAsUtf8);
    Get(v, "lost", p.lost);
    Get(v, "code_page_name", p.codePageName);
    Get(v, "wide_length", p.wideLength);
    p.found = ValueOf(kFound, v, "found");
    Get(v, "open_status", p.openStatus);
    Get(v, "open_status_words", p.openStatusWords);
    // An answer without this object keeps the default name fault. Where it is given, its four keys
    // are required, even when the kind is "none".
    if (v.contains("name_fault")) {
        const json& n = v.at("name_fault");
        p.nameFault.kind = ValueOf(kNameFaults, n, "kind");
        Get(n, "name", p.nameFault.name);
        Get(n, "what", p.nameFault.what);
        Get(n, "meant", p.nameFault.meant);
    }
}

json ToJson(const ContainerFacts& c)
{
    return {{"kind", NameOf(kKinds, c.kind)},
            {"format", NameOf(kFormats, c.format)},
            {"starts_with_ftyp", c.startsWithFtyp},
            {"has_declared_length", c.hasDeclaredLength},
            {"declared_length", Number(c.declaredLength)},
            {"length_set_aside", NameOf(kSetAside, c.lengthSetAside)},
            {"set_aside_field", c.setAsideField},
            {"streams_known", c.streamsKnown},
            {"video_streams", c.videoStreams},
            {"audio_streams", c.audioStreams},
            {"other_streams", c.otherStreams},
            {"rotation", c.rotation},
            {"video_start", Number(c.videoStart)},
            {"audio_start", Number(c.audioStart)},
            {"has_index", c.hasIndex},
            {"runs_past_end", c.runsPastEnd},
            {"cut_box", c.cutBox},
            {"bytes_after_movie", c.bytesAfterMovie},
            {"long_box", c.longBox},
            {"avi_index_missing", c.aviIndexMissing},
            {"video_edits", ToJson(c.videoEdits)},
            {"audio_edits", ToJson(c.audioEdits)},
            {"sound_codecs", c.soundCodecs},
            {"size_changes", c.sizeChanges},
            {"first_width", c.firstWidth},
            {"first_height", c.firstHeight},
            {"later_width", c.laterWidth},
            {"later_height", c.laterHeight},
            {"size_change_where", c.sizeChangeWhere}};
}
// Each value is looked up by its key, so the order of keys in the JSON does not matter. The keys
// down to "cut_box" are required. Those after it may be missing one by one, and a new key belongs
// with them if earlier answers are still to be read.
void FromJson(const json& v, ContainerFacts& c)
{
    c.kind = ValueOf(kKinds, v, "kind");
    c.format = ValueOf(kFormats, v, "format");
    Get(v, "starts_with_ftyp", c.startsWithFtyp);
    Get(v, "has_declared_length", c.hasDeclaredLength);
    c.declaredLength = NumberOf(v, "declared_length");
    c.lengthSetAside = ValueOf(kSetAside, v, "length_set_aside");
    Get(v, "set_aside_field", c.setAsideField);
    Get(v, "streams_known", c.streamsKnown);
    Get(v, "video_streams", c.videoStreams);
    Get(v, "audio_streams", c.audioStreams);
    Get(v, "other_streams", c.otherStreams);
    Get(v, "rotation", c.rotation);
    c.videoStart = NumberOf(v, "video_start");
    c.audioStart = NumberOf(v, "audio_start");
    Get(v, "has_index", c.hasIndex);
    Get(v, "runs_past_end", c.runsPastEnd);
    Get(v, "cut_box", c.cutBox);
    GetIfGiven(v, "bytes_after_movie", c.bytesAfterMovie);
    GetIfGiven(v, "long_box", c.longBox);
    GetIfGiven(v, "avi_index_missing", c.aviIndexMissing);
    EditsFromJson(v, "video_edits", c.videoEdits);
    EditsFromJson(v, "audio_edits", c.audioEdits);
    GetIfGiven(v, "sound_codecs", c.soundCodecs);
    GetIfGiven(v, "size_changes", c.sizeChanges);
    GetIfGiven(v, "first_width", c.firstWidth);
    GetIfGiven(v, "first_height", c.firstHeight);
    GetIfGiven(v, "later_width", c.laterWidth);
    GetIfGiven(v, "later_height", c.laterHeight);
    GetIfGiven(v, "size_change_where", c.sizeChangeWhere);
}

json ToJson(const GraphFacts& g)
{
    return {{"filters", g.filters},
            {"has_windowless", g.hasWindowless},
            {"windowless_connected", g.windowlessConnected},
            {"other_video_renderers", g.otherVideoRenderers},
            {"video_left_over", g.videoLeftOver},
            {"audio_left_over", g.audioLeftOver},
            {"left_over_sound_decoded", g.leftOverSoundDecoded},
            {"has_audio_renderer", g.hasAudioRenderer},
            {"has_video_pin", g.hasVideoPin},
            {"video_width", g.videoWidth},
            {"video_height", g.videoHeight},
            {"probed", g.probed},
            {"probe_rendered", g.probeRendered},
            {"render_status", g.renderStatus},
            {"render_status_words", g.renderStatusWords},
            {"sound_devices", g.soundDevices},
            {"wine_version", g.wineVersion},
            {"sound_renderers", g.soundRenderers}};
}
// Two keys may be missing, "left_over_sound_decoded" and "sound_renderers". The others are
// required whatever the rest says: "probe_rendered", for one, even where "probed" is false.
void FromJson(const json& v, GraphFacts& g)
{
    Get(v, "filters", g.filters);
    Get(v, "has_windowless", g.hasWindowless);
    Get(v, "windowless_connected", g.windowlessConnected);
    Get(v, "other_video_renderers", g.otherVideoRenderers);
    Get(v, "video_left_over", g.videoLeftOver);
    Get(v, "audio_left_over", g.audioLeftOver);
    GetIfGiven(v, "left_over_sound_decoded", g.leftOverSoundDecoded);
    Get(v, "has_audio_renderer", g.hasAudioRenderer);
    Get(v, "has_video_pin", g.hasVideoPin);
    Get(v, "video_width", g.videoWidth);
    Get(v, "video_height", g.videoHeight);
    Get(v, "probed", g.probed);
    Get(v, "probe_rendered", g.probeRendered);
    Get(v, "render_status", g.renderStatus);
    Get(v, "render_status_words", g.renderStatusWords);
    GetIfGiven(v, "sound_renderers", g.soundRenderers);
    Get(v, "sound_devices", g.soundDevices);
    Get(v, "wine_version", g.wineVersion);
}

json ToJson(const PlaybackFacts& p)
{
    return {{"playing_before_play", p.playingBeforePlay},
            {"has_length", p.hasLength},
            {"length", Number(p.length)},
            {"ended", p.ended},
            {"window_gone", p.windowGone},
            {"stopped_at", Number(p.stoppedAt)},
            {"quick", p.quick},
            {"time_limit", Number(p.timeLimit)}};
}
// No key is optional here. The three numbers may be null and then come back as NaN, which code
// that uses them afterwards has to expect.
void FromJson(const json& v, PlaybackFacts& p)
{
    Get(v, "playing_before_play", p.playingBeforePlay);
    Get(v, "has_length", p.hasLength);
    p.length = NumberOf(v, "length");
    Get(v, "ended", p.ended);
    Get(v, "window_gone", p.windowGone);
    p.stoppedAt = NumberOf(v, "stopped_at");
    Get(v, "quick", p.quick);
    p.timeLimit = NumberOf(v, "time_limit");
}

// The members of s.match are laid flat beside the sample's own keys, without an object around
// them, and FromJson puts them back into s.match. Their keys must therefore not clash with those
// of the sample.
json ToJson(const PictureSample& s)
{
    return {{"at", Number(s.at)},
            {"stream", Number(s.stream)},
            {"share", Number(s.match.share)},
            {"blocks_wrong", Number(s.match.blocksWrong)},
            {"black_shown", Number(s.match.blackShown)},
            {"covered", Number(s.match.covered)},
            {"same_as_before", s.sameAsBefore},
            {"movie_moved", s.movieMoved},
            {"late_share", Number(s.lateShare)},
            {"late_by", Number(s.lateBy)}};
}
void FromJson(const json& v, PictureSample& s)
{
    s.at = NumberOf(v, "at");
    s.stream = NumberOf(v, "stream");
    s.match.share = NumberOf(v, "share");
    s.match.blocksWrong = NumberOf(v, "blocks_wrong");
    s.match.blackShown = NumberOf(v, "black_shown");
    s.match.covered = NumberOf(v, "covered");
    Get(v, "same_as_before", s.sameAsBefore);
    Get(v, "movie_moved", s.movieMoved);
    // answers written before lateness was looked for hold none: no look was late
    if (v.contains("late_share")) s.lateShare = NumberOf(v, "late_share");
    if (v.contains("late_by")) s.lateBy = NumberOf(v, "late_by");
}

json ToJson(const ScreenFacts& s)
{
    // An explicit array, so that a list without samples is written as []; a default json with
    // nothing pushed would be null.
    json samples = json::array();
    for (const ScreenSample& x : s.samples)
        samples.push_back({{"at", Number(x.at)},
                           {"stream_time", Number(x.streamTime)},
                           {"coverage", Number(x.coverage)},
                           {"drawn_outside", x.drawnOutside}});
    json pictures = json::array();
    for (const PictureSample& x : s.picture.samples) pictures.push_back(ToJson(x));
    return {{"client_width", s.clientWidth},
            {"client_height", s.clientHeight},
            {"planned_samples", s.plannedSamples},
            {"samples", samples},
            {"picture",
             {{"compared", s.picture.compared},
              {"not_compared_why", s.picture.notComparedWhy},
              {"frame_width", s.picture.frameWidth},
              {"frame_height", s.picture.frameHeight},
              {"samples", pictures},
              {"has_first_held", s.picture.hasFirstHeld},
              {"first_look_at", Number(s.picture.firstLookAt)},
              {"first_held_until", Number(s.picture.firstHeldUntil)}}}};
}
// Appends to s.samples and s.picture.samples without clearing them, so both have to come in empty.
// FactsFromJson sees to it by reading into a new Facts; an answer with two samples read twice into
// the same s would leave four.
void FromJson(const json& v, ScreenFacts& s)
{
    Get(v, "client_width", s.clientWidth);
    Get(v, "client_height", s.clientHeight);
    Get(v, "planned_samples", s.plannedSamples);
    for (const json& x : v.at("samples")) {
        ScreenSample sample;
        sample.at = NumberOf(x, "at");
        sample.streamTime = NumberOf(x, "stream_time");
        sample.coverage = NumberOf(x, "coverage");
        Get(x, "drawn_outside", sample.drawnOutside);
        s.samples.push_back(sample);
    }
    const json& p = v.at("picture");
    Get(p, "compared", s.picture.compared);
    Get(p, "not_compared_why", s.picture.notComparedWhy);
    Get(p, "frame_width", s.picture.frameWidth);
    Get(p, "frame_height", s.picture.frameHeight);
    for (const json& x : p.at("samples")) {
        PictureSample sample;
        FromJson(x, sample);
        s.picture.samples.push_back(sample);
    }
    // A missing "has_first_held" leaves the default, while the two times below are set to 0 when
    // missing.
    GetIfGiven(p, "has_first_held", s.picture.hasFirstHeld);
    s.picture.firstLookAt = NumberIfThere(p, "first_look_at");
    s.picture.firstHeldUntil = NumberIfThere(p, "first_held_until");
}

// Used twice in one answer, for Facts::process and for the process inside Facts::platform, so a
// key added here shows up in both.
json ToJson(const ProcessFacts& p)
{
    return {{"end", NameOf(kEnds, p.end)},
            {"exit_code", p.exitCode},
            {"limit", Number(p.limit)},
            {"peak_virtual", p.peakVirtual},
            {"address_space", p.addressSpace},
            {"excerpt", p.excerpt},
            {"start_error", p.startError},
            {"release", p.release},
            {"reached", Number(p.reached)},
            {"length", Number(p.length)}};
}
void FromJson(const json& v, ProcessFacts& p)
{
    p.end = ValueOf(kEnds, v, "end");
    Get(v, "exit_code", p.exitCode);
    p.limit = NumberOf(v, "limit");
    Get(v, "peak_virtual", p.peakVirtual);
    Get(v, "address_space", p.addressSpace);
    Get(v, "excerpt", p.excerpt);
    Get(v, "start_error", p.startError);
    // an older moviehost's line has none: no known fault is then in force
    if (v.contains("release")) Get(v, "release", p.release);
    Later(v, "reached", p.reached);
    Later(v, "length", p.length);
}

json ToJson(const BudgetFacts& b)
{
    return {{"speed", Number(b.speed)},
            {"end_wait_ran_out", b.endWaitRanOut},
            {"end_position", Number(b.endPosition)}};
}
// Each key is optional on its own, so an empty object is accepted and changes nothing. An object
// that holds only "speed" sets that and leaves the other two.
void FromJson(const json& v, BudgetFacts& b)
{
    Later(v, "speed", b.speed);
    Later(v, "end_wait_ran_out", b.endWaitRanOut);
    Later(v, "end_position", b.endPosition);
}

json ToJson(const KeepUpFacts& k)
{
    return {{"measured", k.measured},
            {"counted", k.counted},
            {"frames_drawn", k.framesDrawn},
            {"frames_dropped", k.framesDropped},
            {"late_ms", k.lateMs},
            {"jitter_ms", k.jitterMs},
            {"frame_rate", k.frameRate},
            {"decode_tried", k.decodeTried},
            {"decode_ran_out", k.decodeRanOut},
            {"decoded_to", Number(k.decodedTo)},
            {"decode_wanted", Number(k.decodeWanted)},
            {"decode_seconds", Number(k.decodeSeconds)},
            {"decode_budget", Number(k.decodeBudget)},
            {"looks", k.looks},
            {"look_spacing", Number(k.lookSpacing)},
            {"longest_look_gap", Number(k.longestLookGap)},
            {"longest_pass", Number(k.longestPass)},
            {"passes_before_picture", k.passesBeforePicture},
            {"first_look_at", Number(k.firstLookAt)},
            {"first_picture_at", Number(k.firstPictureAt)},
            {"longest_capture", Number(k.longestCapture)}};
}
// FactsFromJson skips this call when "keep_up" is missing, but once the object is there each key
// is required. A key added later would need GetIfGiven or Later, or answers written before it
// would be refused.
void FromJson(const json& v, KeepUpFacts& k)
{
    Get(v, "measured", k.measured);
    Get(v, "counted", k.counted);
    Get(v, "frames_drawn", k.framesDrawn);
    Get(v, "frames_dropped", k.framesDropped);
    Get(v, "late_ms", k.lateMs);
    Get(v, "jitter_ms", k.jitterMs);
    Get(v, "frame_rate", k.frameRate);
    Get(v, "decode_tried", k.decodeTried);
    Get(v, "decode_ran_out", k.decodeRanOut);
    k.decodedTo = NumberOf(v, "decoded_to");
    k.decodeWanted = NumberOf(v, "decode_wanted");
    k.decodeSeconds = NumberOf(v, "decode_seconds");
    k.decodeBudget = NumberOf(v, "decode_budget");
    Get(v, "looks", k.looks);
    k.lookSpacing = NumberOf(v, "look_spacing");
    k.longestLookGap = NumberOf(v, "longest_look_gap");
    k.longestPass = NumberOf(v, "longest_pass");
    Get(v, "passes_before_picture", k.passesBeforePicture);
    k.firstLookAt = NumberOf(v, "first_look_at");
    k.firstPictureAt = NumberOf(v, "first_picture_at");
    k.longestCapture = NumberOf(v, "longest_capture");
}

// Leaves p.process out. FactsToJson adds it to the object returned here, while PlatformToJson
// passes the object on without it.
json MoviesToJson(const PlatformFacts& p)
{
    json movies = json::array();
    for (const PlatformMovieFacts& m : p.movies)
        movies.push_back({{"kind", m.kind},
                          {"container", NameOf(kKinds, m.container)},
                          {"played", m.played},
                          {"other_window", m.otherWindow},
                          {"spills_out", m.spillsOut},
                          {"no_picture", m.noPicture},
                          {"garbled", m.garbled},
                          {"seconds", Number(m.seconds)}});
    return {{"checked", p.checked}, {"movies", movies}};
}
// Appends to p.movies without clearing it, so p has to be new. Leaves p.process untouched;
// FactsFromJson reads that itself from the same object.
void MoviesFromJson(const json& v, PlatformFacts& p)
{
    Get(v, "checked", p.checked);
    for (const json& x : v.at("movies")) {
        PlatformMovieFacts m;
        Get(x, "kind", m.kind);
        m.container = ValueOf(kKinds, x, "container");
        Get(x, "played", m.played);
        Get(x, "other_window", m.otherWindow);
        Get(x, "spills_out", m.spillsOut);
        Get(x, "no_picture", m.noPicture);
        Get(x, "garbled", m.garbled);
        Later(x, "seconds", m.seconds);
        p.movies.push_back(std::move(m));
    }
}

// Reads with `read`, turning every fault of the shape (a key missing, a value
// of another type, a name not known) into the reason in words.
template <typename F>
bool Read(const json& value, std::string& why, F read)
{
    // The library's exceptions derive from std::exception as well, so one handler takes them along
    // with those the helpers throw. What read() had filled in by then stays half done, so a caller
    // has to let it fill a local value. On success why keeps what it held.
    try {
        // Comes first, so that a list or a bare number gets these words rather than the library's
        // message from the first at().
        if (!value.is_object()) throw std::invalid_argument("not a JSON object");
        read();
        return true;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

}  // namespace

json FactsToJson(const Facts& f)
{
    json platform = MoviesToJson(f.platform);
    // Adds the key that MoviesToJson left out. This has to happen before the list below, which
    // takes its own copy of platform.
    platform["process"] = ToJson(f.platform.process);
    return {{"facts", kFactsVersion},
            {"path", ToJson(f.path)},
            {"container", ToJson(f.container)},
            {"graph", ToJson(f.graph)},
            {"playback", ToJson(f.playback)},
            {"screen", ToJson(f.screen)},
            {"process", ToJson(f.process)},
            {"platform", platform},
            {"budgets", ToJson(f.budgets)},
            {"keep_up", ToJson(f.keepUp)},
            {"sheets_not_saved", f.sheetsNotSaved}};
}

// On success out is replaced and why is left alone; on failure it is the other way round. An
// object whose "facts" is 2, read where kFactsVersion is 1, fails with "facts of version 2, not
// 1".
bool FactsFromJson(const json& value, Facts& out, std::string& why)
{
    Facts f;
    const bool read = Read(value, why, [&] {
        // Read before the groups, so that an answer of another version is refused for its version
        // and not for the first key that differs.
        const int version = value.at("facts").get<int>();
        if (version != kFactsVersion)
            throw std::invalid_argument("facts of version " + std::to_string(version) + ", not " +
                                        std::to_string(kFactsVersion));
        FromJson(value.at("path"), f.path);
        FromJson(value.at("container"), f.container);
        FromJson(value.at("graph"), f.graph);
        FromJson(value.at("playback"), f.playback);
        FromJson(value.at("screen"), f.screen);
        FromJson(value.at("process"), f.process);
        MoviesFromJson(value.at("platform"), f.platform);
        // Read apart from the movies, as MoviesFromJson also serves PlatformFromJson, whose object
        // holds no process. Here the process is required.
        FromJson(value.at("platform").at("process"), f.platform.process);
        if (value.contains("budgets")) FromJson(value.at("budgets"), f.budgets);
        Get(value, "sheets_not_saved", f.sheetsNotSaved);
        // answers written before the machine's part was measured hold none:
        // nothing of it is then known, and nothing is judged by it
        if (value.contains("keep_up")) FromJson(value.at("keep_up"), f.keepUp);
    });
    // Moving f any sooner would leave the caller with half-read facts after a failure.
    if (read) out = std::move(f);
    return read;
}

// The object carries no "facts" version, so PlatformFromJson can refuse it only for its shape.
json PlatformToJson(const PlatformFacts& platform) { return MoviesToJson(platform); }

// Replaces out as a whole on success, its process included, and that one holds only defaults
// because nothing here reads it. A caller that knows the process facts has to set them after this
// call, or they are overwritten.
bool PlatformFromJson(const json& value, PlatformFacts& out, std::string& why)
{
    PlatformFacts p;
    const bool read = Read(value, why, [&] { MoviesFromJson(value, p); });
    if (read) out = std::move(p);
    return read;
}

}  // namespace moviehost
