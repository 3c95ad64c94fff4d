#include "MovieProbe.h"

#include <dshow.h>
#include <errors.h>

#include <cstdio>
#include <vector>

namespace moviehost {

namespace {

// The results a movie file most often meets, in the words of someone who made
// the file rather than of the platform's programmers.
struct KnownStatus {
    HRESULT hr;
    const char* words;
};

const KnownStatus kKnownStatus[] = {
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "the file does not exist"},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "the folder does not exist"},
    {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "the file cannot be opened: access denied"},
    {VFW_E_CANNOT_RENDER, "no filters can play it: not a movie, or a format the platform cannot decode"},
    {VFW_E_UNSUPPORTED_STREAM, "its format is not supported"},
    {VFW_E_INVALID_FILE_FORMAT, "the file is damaged or not of the format its name says"},
    {VFW_E_UNKNOWN_FILE_TYPE, "the file type is not known to the platform"},
    {VFW_E_CANNOT_LOAD_SOURCE_FILTER, "the platform has no reader for this file"},
    {VFW_E_FILE_TOO_SHORT, "the file ends too early: it is cut off"},
    {VFW_E_NOT_FOUND, "something the file needs was not found"},
    {VFW_S_PARTIAL_RENDER, "some of its streams cannot be played"},
    {VFW_S_AUDIO_NOT_RENDERED, "its sound cannot be played"},
    {VFW_S_VIDEO_NOT_RENDERED, "its video cannot be played"},
    {CO_E_NOTINITIALIZED, "COM is not initialised on this thread"},
};

}  // namespace

std::string StatusText(HRESULT hr)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(hr));
    for (const KnownStatus& known : kKnownStatus)
        if (known.hr == hr) return std::string(known.words) + " (" + number + ")";

    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(hr), 0, text, sizeof text, nullptr);
    if (length == 0) length = AMGetErrorTextA(hr, text, sizeof text);
    std::string words(text, length);
    if (words.rfind("Error:", 0) == 0) words.clear();  // a number dressed as text says nothing more
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.'))
        words.pop_back();
    if (words.empty()) return number;
    return words + " (" + number + ")";
}

ProbeResult ProbeMovie(const std::string& path)
{
    ProbeResult result;
    IGraphBuilder* graph = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph));
    if (FAILED(hr) || !graph) {
        result.renderResult = hr;
        result.why = "no filter graph: " + StatusText(hr);
        return result;
    }

    // the same conversion the module's framework makes: the ANSI code page
    const int room = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> wide(room > 0 ? room : 1, 0);
    if (room > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), room);

    hr = graph->RenderFile(wide.data(), nullptr);
    result.renderResult = hr;
    result.rendered = SUCCEEDED(hr);
    if (hr != S_OK) result.why = StatusText(hr);  // also a success with a warning

    IMediaPosition* position = nullptr;
    if (result.rendered &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position))) && position) {
        REFTIME length = 0.0;
        if (SUCCEEDED(position->get_Duration(&length)) && length > 0.0) {
            result.hasLength = true;
            result.length = length;
        }
        position->Release();
    }
    graph->Release();
    return result;
}

}  // namespace moviehost
