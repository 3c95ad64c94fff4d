// What the platform says of a movie file and of the graph the module built
// for it: the module itself reports nothing, by design.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <string>
#include <vector>

#include "Facts.h"

namespace moviehost {

struct ProbeResult {
    HRESULT renderResult = E_FAIL;  // of IGraphBuilder::RenderFile
    bool rendered = false;          // the graph connected the file's streams
    std::string why;                // the platform's words when not rendered
};

// Renders the file in a graph of moviehost's own, to learn the status result
// that the module does not keep. Needs COM on the calling thread.
ProbeResult ProbeMovie(const std::wstring& path);

// What a graph holds, read from its filters and pins (the graph part of the
// facts; the probe's and the machine's fields are left to the caller).
// `windowless` is the windowless control the graph's renderer was configured
// through (the module's), or null.
GraphFacts InspectGraph(IGraphBuilder* graph, IVMRWindowlessControl* windowless);

// Whether two interface pointers are of one COM object (their IUnknowns
// alike); false when either is null.
bool SameObject(IUnknown* a, IUnknown* b);

// Number of sound output devices of this machine.
unsigned SoundDevices();

// "8.0" under Wine, empty on Windows: read from the platform, not assumed.
std::string WineVersion();

// The platform's text for a status result, with its number.
std::string StatusText(HRESULT hr);

// Frees what a media type the platform handed out holds, and empties it.
void FreeMediaType(AM_MEDIA_TYPE& mt);

}  // namespace moviehost
