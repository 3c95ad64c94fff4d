#include "SelfCheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CheckCommand.h"
#include "Screenshot.h"
#include "Text.h"

namespace moviehost {

namespace {

constexpr int kWidth = 160, kHeight = 120;

// The colour of each quarter, 0xRRGGBB, as the test movies hold it.
constexpr uint32_t kQuarters[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};

void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
// Writes a chunk's size, now that its end is known, at `at`.
void Patch32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out[at + k] = (v >> (8 * k)) & 0xFF;
}
size_t Open(std::vector<unsigned char>& out, const char* tag, const char* list = nullptr)
{
    PutTag(out, tag);
    const size_t size = out.size();
    Put32(out, 0);
    if (list) PutTag(out, list);
    return size;
}
void Close(std::vector<unsigned char>& out, size_t size) { Patch32(out, size, static_cast<uint32_t>(out.size() - size - 4)); }

// Whether a channel reads as full or as none, in full or limited range.
int Level(uint32_t value) { return value >= 150 ? 1 : value <= 100 ? 0 : -1; }

// The quarters where the 800x600 rectangle should show them: the mean of a
// few points around each quarter's middle.
bool QuartersRight(const Picture& client, const RECT& rect)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (client.width < rect.right || client.height < rect.bottom) return false;
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx) {
            const int cx = rect.left + w * (2 * qx + 1) / 4, cy = rect.top + h * (2 * qy + 1) / 4;
            uint32_t sum[3] = {0, 0, 0};
            int n = 0;
            for (int dy = -20; dy <= 20; dy += 10)
                for (int dx = -20; dx <= 20; dx += 10, ++n) {
                    const uint32_t p = client.at(cx + dx, cy + dy);
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            const uint32_t want = kQuarters[qy][qx];
            for (int c = 0; c < 3; ++c)
                if (Level(sum[c] / n) != (((want >> (16 - 8 * c)) & 0xFF) ? 1 : 0)) return false;
        }
    return true;
}

PlatformMovieFacts LookAt(const CheckResult& r, const char* kind, ContainerFacts::Kind container)
{
    PlatformMovieFacts m;
    m.kind = kind;
    m.container = container;
    const GraphFacts& g = r.facts.graph;
    m.otherWindow = !g.windowlessConnected && !g.otherVideoRenderers.empty();
    double coverageMax = 0.0;
    for (const ScreenSample& s : r.facts.screen.samples) {
        m.spillsOut = m.spillsOut || s.drawnOutside;
        coverageMax = std::max(coverageMax, s.coverage);
    }
    m.noPicture = g.windowlessConnected && coverageMax == 0.0;
    // garbled: most looks at the rectangle show other colours, or other
    // places, than the movie's quarters
    int wrong = 0, looked = 0;
    if (g.windowlessConnected && !m.noPicture)
        for (const Frame& frame : r.frames) {
            ++looked;
            wrong += !QuartersRight(frame.client, kVideoRect);
        }
    m.garbled = looked > 0 && 2 * wrong > looked;
    m.played = g.windowlessConnected && !m.noPicture && !m.garbled && !m.spillsOut;
    return m;
}

std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return n > 0 && n <= MAX_PATH ? std::wstring(buffer, n) : L".\\";
}

// media\selfcheck.mp4 beside bin\, where the package puts it.
std::string ShippedMovie()
{
    wchar_t exe[32768];
    const DWORD n = GetModuleFileNameW(nullptr, exe, 32768);
    std::string dir = Utf8(std::wstring(exe, n));
    dir = dir.substr(0, dir.find_last_of("\\/"));  // bin
    dir = dir.substr(0, dir.find_last_of("\\/"));
    return dir + "\\media\\selfcheck.mp4";
}

}  // namespace

bool WriteTestAvi(const std::wstring& path, int frames, std::string& error)
{
    const uint32_t rowBytes = kWidth * 3;  // a multiple of 4 already
    const uint32_t frameBytes = rowBytes * kHeight;
    std::vector<unsigned char> frame(frameBytes);
    for (int y = 0; y < kHeight; ++y)  // bottom-up, as a DIB
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t c = kQuarters[(kHeight - 1 - y) * 2 / kHeight][x * 2 / kWidth];
            unsigned char* p = &frame[y * rowBytes + x * 3];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }

    std::vector<unsigned char> out;
    const size_t riff = Open(out, "RIFF", "AVI ");
    const size_t hdrl = Open(out, "LIST", "hdrl");
    const size_t avih = Open(out, "avih");
    Put32(out, 40000);                  // microseconds a frame: 25 a second
    Put32(out, frameBytes * 25);        // bytes a second
    Put32(out, 0);                      // padding granularity
    Put32(out, 0x10);                   // AVIF_HASINDEX
    Put32(out, frames);                 // total frames
    Put32(out, 0);                      // initial frames
    Put32(out, 1);                      // streams
    Put32(out, frameBytes);             // suggested buffer size
    Put32(out, kWidth);
    Put32(out, kHeight);
    for (int k = 0; k < 4; ++k) Put32(out, 0);
    Close(out, avih);
    const size_t strl = Open(out, "LIST", "strl");
    const size_t strh = Open(out, "strh");
    PutTag(out, "vids");
    Put32(out, 0);                      // handler: uncompressed
    Put32(out, 0);                      // flags
    Put32(out, 0);                      // priority, language
    Put32(out, 0);                      // initial frames
    Put32(out, 1);                      // scale
    Put32(out, 25);                     // rate: 25/1 frames a second
    Put32(out, 0);                      // start
    Put32(out, frames);                 // length, in frames
    Put32(out, frameBytes);             // suggested buffer size
    Put32(out, 0xFFFFFFFF);             // quality: default
    Put32(out, 0);                      // sample size: varies
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, kWidth);
    Put16(out, kHeight);
    Close(out, strh);
    const size_t strf = Open(out, "strf");  // BITMAPINFOHEADER
    Put32(out, 40);
    Put32(out, kWidth);
    Put32(out, kHeight);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);                      // BI_RGB
    Put32(out, frameBytes);
    for (int k = 0; k < 4; ++k) Put32(out, 0);
    Close(out, strf);
    Close(out, strl);
    Close(out, hdrl);
    const size_t movi = Open(out, "LIST", "movi");
    std::vector<uint32_t> offsets;
    for (int i = 0; i < frames; ++i) {
        offsets.push_back(static_cast<uint32_t>(out.size() - movi - 4));  // from the 'movi' tag
        PutTag(out, "00db");
        Put32(out, frameBytes);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    Close(out, movi);
    const size_t idx1 = Open(out, "idx1");
    for (uint32_t offset : offsets) {
        PutTag(out, "00db");
        Put32(out, 0x10);               // AVIIF_KEYFRAME
        Put32(out, offset);
        Put32(out, frameBytes);
    }
    Close(out, idx1);
    Close(out, riff);

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error = "cannot write " + Utf8(path), false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != out.size()) return error = "cannot write " + Utf8(path), false;
    return true;
}

PlatformFacts CheckPlatform(HWND window, cMovieView* view)
{
    PlatformFacts p;
    p.checked = true;
    CheckSettings settings;
    settings.quick = true;  // the first frames tell where and how the picture goes
    settings.progress = false;

    // Each known movie timed, from its opening to its last look: what an
    // idle machine takes is known (Budgets.h), and a loaded or slow one takes
    // longer, which scales every file's time limits. No picture, or a
    // garbled one, is the platform's only when a second play shows it too:
    // beside the Windows tests side by side the AVI's first frames once came
    // after the quick look, which read as a platform that shows none.
    const auto play = [&](const std::string& file, const char* kind, ContainerFacts::Kind container) {
        const DWORD start = GetTickCount();
        CheckResult r = CheckMovie(window, view, file, settings);
#ifdef MOVIEHOST_TEST_FAULTS
        // the test build's MOVIEHOST_TEST_SELFCHECK_BLANK: the first play's
        // looks saw nothing, as a machine too busy for the quick look's
        if (std::getenv("MOVIEHOST_TEST_SELFCHECK_BLANK")) r.facts.screen.samples.clear();
#endif
        PlatformMovieFacts m = LookAt(r, kind, container);
        m.seconds = (GetTickCount() - start) / 1000.0;
        if (m.noPicture || m.garbled) {
            const double first = m.seconds;  // the machine's speed is that of the first play
            m = LookAt(CheckMovie(window, view, file, settings), kind, container);
            m.seconds = first;
        }
        p.movies.push_back(m);
    };
    const std::wstring avi = TempFolder() + Wide(Format("moviehost-selfcheck-%lu.avi", GetCurrentProcessId()));
    std::string error;
    if (WriteTestAvi(avi, 25, error)) {
        play(Utf8(avi), "an uncompressed AVI", ContainerFacts::Kind::kAvi);
        DeleteFileW(avi.c_str());
    }
    const std::string mp4 = ShippedMovie();
    if (GetFileAttributesW(Wide(mp4).c_str()) != INVALID_FILE_ATTRIBUTES)
        play(mp4, "an H.264 MP4", ContainerFacts::Kind::kIsoMedia);
    return p;
}

}  // namespace moviehost
