#!/usr/bin/env python3
"""MovieC.dll's export and import tables against MovieC.h.

    MovieCExportTableTest.py CXXFILT path/to/MovieC.h path/to/MovieC.dll

A C#, Python or Delphi host binds by name, so checks:
  - MovieC.h declares exactly the functions of the C interface;
  - MovieC.dll exports each of them as code, under the header's name as it
    stands (no underscore, no @N of another calling convention), and nothing
    else: no C++ name of ours or of the runtime, no export without a name;
  - from Movie.dll it imports only what makes or finds an object (the two
    constructors and GetcMovieView): every operation goes through the
    objects' tables of virtual operations, as a C++ host's call does;
  - it imports from no other library but Movie.dll, the system's and the
    compiler's runtime, and Movie.dll imports nothing from it.
Prints one line a check and fails if any check does.
"""

import os
import re
import sys

from ExportTableTest import SYSTEM_LIBRARIES, Checks, demangle, in_code, read_tables

INTERFACE = {
    "mm_module_view", "mm_view_new", "mm_view_free", "mm_view_create", "mm_view_set_movie",
    "mm_view_play", "mm_view_stop", "mm_view_destroy", "mm_view_draw", "mm_view_is_playing",
    "mm_view_show", "mm_view_is_show", "mm_view_loop", "mm_view_is_loop",
    "mm_backgrounds_new", "mm_backgrounds_free", "mm_backgrounds_create", "mm_backgrounds_destroy",
    "mm_backgrounds_set_active", "mm_backgrounds_show", "mm_backgrounds_is_show",
    "mm_backgrounds_run", "mm_backgrounds_draw", "mm_backgrounds_end", "mm_backgrounds_is_end",
    "mm_last_error", "mm_status_text", "mm_version",
}

MOVIE_IMPORTS = {"GetcMovieView()", "cMovieView::cMovieView()", "cPerMovie::cPerMovie()"}


def declared(header):
    """Names of the functions that the header declares with MOVIEC_API."""
    text = re.sub(r"/\*.*?\*/", " ", open(header, encoding="ascii").read(), flags=re.S)
    return re.findall(r"MOVIEC_API\b[^;(]*?\bMOVIEC_CALL\s+(\w+)\s*\(", text)


def main():
    cxxfilt, header, dll = sys.argv[1:4]
    checks = Checks()

    names = declared(header)
    problems = [f"declared twice: {n}" for n in sorted({n for n in names if names.count(n) > 1})]
    problems += [f"not declared: {n}" for n in sorted(INTERFACE - set(names))]
    problems += [f"declared beyond the interface: {n}" for n in sorted(set(names) - INTERFACE)]
    checks.report(f"MovieC.h declares the {len(INTERFACE)} functions of the C interface", problems)

    exports, unnamed, imports, sections = read_tables(dll)
    problems = []
    for name in sorted(set(names)):
        if name not in exports:
            near = [e for e in exports if name in e]
            problems.append(f"not exported by name: {name}" + (f" (found {', '.join(near)})" if near else ""))
        elif not in_code(exports[name], sections):
            problems.append(f"exported as data, not code: {name}")
    checks.report("every function of MovieC.h exported as code under its own name", problems)

    problems = [f"exported but not in MovieC.h: {e}" for e in sorted(set(exports) - set(names))]
    if unnamed:
        problems.append(f"{unnamed} exports without a name")
    checks.report("nothing else exported", problems)

    by_library = {library.lower(): names for library, names in imports.items()}
    imported = by_library.get("movie.dll", [])
    problems = [f"imported without a name: {n}" for n in imported if n.startswith("<ordinal")]
    got = set(demangle(cxxfilt, [n for n in imported if not n.startswith("<ordinal")]).values())
    problems += [f"not imported: {s}" for s in sorted(MOVIE_IMPORTS - got)]
    problems += [f"imported, so called past the tables of virtual operations: {s}" for s in sorted(got - MOVIE_IMPORTS)]
    checks.report(f"imports from Movie.dll: exactly {len(MOVIE_IMPORTS)}, by name", problems)

    others = sorted(library for library in imports if library.lower() not in SYSTEM_LIBRARIES | {"movie.dll"})
    checks.report("imports from no other library", [f"imports from {library}" for library in others])

    movie = os.path.join(os.path.dirname(dll), "Movie.dll")
    problems = []
    if not os.path.exists(movie):
        problems.append("Movie.dll not beside MovieC.dll")
    else:
        _, _, movie_imports, _ = read_tables(movie)
        problems += [f"Movie.dll imports from {library}" for library in movie_imports
                     if library.lower() == os.path.basename(dll).lower()]
    checks.report("Movie.dll imports nothing from MovieC.dll", problems)

    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
