// What the platform says of a movie file, asked in a graph of moviehost's
// own: the module reports nothing, by design.
#pragma once

#include <windows.h>

#include <string>

namespace moviehost {

struct ProbeResult {
    HRESULT renderResult = E_FAIL;  // of IGraphBuilder::RenderFile
    bool rendered = false;          // the graph connected the file's streams
    bool hasLength = false;
    double length = 0.0;            // seconds
    std::string why;                // the platform's words when not rendered
};

// Needs COM on the calling thread.
ProbeResult ProbeMovie(const std::string& path);

// The platform's text for a status result, with its number.
std::string StatusText(HRESULT hr);

}  // namespace moviehost
