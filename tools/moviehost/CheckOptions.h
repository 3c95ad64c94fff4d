// What check and play are asked to do, as the command line says it.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

struct Options {
    bool check = false;
    std::vector<std::string> files;  // UTF-8, as given
    std::string screenshot;          // a file for one movie, a folder for check
    std::string report;
    std::string junit, csv;  // files
    std::string gameDir;
    bool json = false;
    bool quick = false;
    double timeout = 0.0;  // 0: from the movie's length
    int jobs = 1;
    bool version = false;
};

}  // namespace moviehost
