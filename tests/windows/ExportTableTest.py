#!/usr/bin/env python3
"""Movie.dll's export and import tables against the module's interface.

    ExportTableTest.py OBJDUMP CXXFILT path/to/Movie.dll

Reads the tables with objdump, demangles them and checks:
  - every member of the five families is exported by name, with its
    signature, constructors and destructors in the variants a host and its
    derived classes call; the three tables of virtual operations are the only
    exported data beside type information;
  - nothing else is exported;
  - from D3DFramework.dll and Animation.dll the module imports exactly the
    operations it uses of them, by name, and it imports from no other library
    but the system's and the compiler's runtime, so from no host; neither
    sibling imports anything from the module.
Prints one line a check and fails if any check does.
"""

import os
import re
import subprocess
import sys

# Kinds of entry: the variants that must be exported for each.
CONSTRUCTOR = ("C1", "C2")  # complete object, base object (derived classes)
VIRTUAL_DESTRUCTOR = ("D0", "D1", "D2")  # deleting, complete, base
FUNCTION = ()
TABLE = "table"

FAMILIES = {
    "cMovieView": [
        ("cMovieView::cMovieView()", CONSTRUCTOR),
        ("cMovieView::cMovieView(cMovieView const&)", CONSTRUCTOR),
        ("cMovieView::~cMovieView()", VIRTUAL_DESTRUCTOR),
        ("cMovieView::operator=(cMovieView const&)", FUNCTION),
        ("vtable for cMovieView", TABLE),
        ("cMovieView::Create(HWND__*)", FUNCTION),
        ("cMovieView::Destroy()", FUNCTION),
        ("cMovieView::SetMovie(char const*, char const*)", FUNCTION),
        ("cMovieView::Play(bool, bool)", FUNCTION),
        ("cMovieView::Stop()", FUNCTION),
        ("cMovieView::Draw()", FUNCTION),
        ("cMovieView::Run(unsigned long)", FUNCTION),
        ("cMovieView::Show(bool)", FUNCTION),
        ("cMovieView::IsShow()", FUNCTION),
        ("cMovieView::Loop(bool)", FUNCTION),
        ("cMovieView::IsLoop()", FUNCTION),
        ("cMovieView::IsPlaying()", FUNCTION),
        ("cMovieView::InitializeWindowlessVMR()", FUNCTION),
    ],
    "GetcMovieView": [
        ("GetcMovieView()", FUNCTION),
    ],
    "cPerMovie": [
        ("cPerMovie::cPerMovie()", CONSTRUCTOR),
        ("cPerMovie::cPerMovie(cPerMovie const&)", CONSTRUCTOR),
        ("cPerMovie::~cPerMovie()", VIRTUAL_DESTRUCTOR),
        ("cPerMovie::operator=(cPerMovie const&)", FUNCTION),
        ("vtable for cPerMovie", TABLE),
        ("cPerMovie::Create()", FUNCTION),
        ("cPerMovie::Destroy()", FUNCTION),
        ("cPerMovie::Run(unsigned long)", FUNCTION),
        ("cPerMovie::Draw()", FUNCTION),
        ("cPerMovie::SetActive()", FUNCTION),
        ("cPerMovie::Show(bool)", FUNCTION),
        ("cPerMovie::IsShow()", FUNCTION),
        ("cPerMovie::End(bool)", FUNCTION),
        ("cPerMovie::IsEnd()", FUNCTION),
    ],
    "cBackground and stBackgroundFrame": [
        ("cBackground::cBackground(cBackground const&)", CONSTRUCTOR),
        ("cBackground::operator=(cBackground const&)", FUNCTION),
        ("stBackgroundFrame::stBackgroundFrame()", CONSTRUCTOR),
        ("stBackgroundFrame::stBackgroundFrame(stBackgroundFrame const&)", CONSTRUCTOR),
        ("stBackgroundFrame::operator=(stBackgroundFrame const&)", FUNCTION),
    ],
    "CD3DApplication and CD3DEnumeration": [
        ("CD3DApplication::CD3DApplication(CD3DApplication const&)", CONSTRUCTOR),
        ("CD3DApplication::~CD3DApplication()", VIRTUAL_DESTRUCTOR),
        ("CD3DApplication::operator=(CD3DApplication const&)", FUNCTION),
        ("vtable for CD3DApplication", TABLE),
        ("CD3DApplication::ConfirmDevice(_D3DCAPS9*, unsigned long, _D3DFORMAT, _D3DFORMAT)", FUNCTION),
        ("CD3DApplication::OneTimeSceneInit()", FUNCTION),
        ("CD3DApplication::InitDeviceObjects()", FUNCTION),
        ("CD3DApplication::RestoreDeviceObjects()", FUNCTION),
        ("CD3DApplication::FrameMove()", FUNCTION),
        ("CD3DApplication::Render()", FUNCTION),
        ("CD3DApplication::InvalidateDeviceObjects()", FUNCTION),
        ("CD3DApplication::DeleteDeviceObjects()", FUNCTION),
        ("CD3DApplication::FinalCleanup()", FUNCTION),
        ("CD3DEnumeration::operator=(CD3DEnumeration const&)", FUNCTION),
        ("CD3DEnumeration::GetD3D()", FUNCTION),
        ("CD3DEnumeration::SetD3D(IDirect3D9*)", FUNCTION),
    ],
}

# What the toolchain may add for the classes of the families.
CLASSES = ["cMovieView", "cPerMovie", "cBackground", "stBackgroundFrame", "CD3DApplication", "CD3DEnumeration"]
TOOLCHAIN_DATA = {f"typeinfo for {c}" for c in CLASSES} | {f"typeinfo name for {c}" for c in CLASSES}

IMPORTS = {
    "D3DFramework.dll": {
        "CD3DApplication::BuildPresentParamsFromSettings()",
        "CD3DApplication::AdjustWindowForChange()",
        "CD3DApplication::UpdateStats()",
        "CD3DApplication::Create(HINSTANCE__*)",
        "CD3DApplication::Run()",
        "CD3DApplication::MsgProc(HWND__*, unsigned int, unsigned int, long)",
        "CD3DApplication::Pause(bool)",
        "CD3DEnumeration::~CD3DEnumeration()",
        "DXUtil_ConvertGenericStringToWideCb(wchar_t*, char const*, int)",
    },
    "Animation.dll": {
        "cBackground::cBackground()",
        "cBackground::Create(char const*, int, int, bool)",
        "cBackground::Run(unsigned long)",
        "cBackground::Draw()",
        "cBackground::Destroy()",
        "cBackground::~cBackground()",
        "stBackgroundFrame::~stBackgroundFrame()",
    },
}

# The platform and the compiler's runtime: everything else would be a host.
SYSTEM_LIBRARIES = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "msvcrt.dll",
    "libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll",
}


def run(*command, stdin=None):
    return subprocess.run(command, input=stdin, capture_output=True, text=True, check=True).stdout


def demangle(cxxfilt, names):
    if not names:
        return {}
    # -n: export names carry no leading underscore to strip.
    out = run(cxxfilt, "-n", stdin="\n".join(names) + "\n").splitlines()
    assert len(out) == len(names), "c++filt gave another number of lines"
    return dict(zip(names, out))


def variant(mangled):
    """C1, C2, D0, ... for a constructor or destructor, else None."""
    if not mangled.startswith("_ZN"):
        return None
    pos = 3
    while True:
        m = re.match(r"\d+", mangled[pos:])
        if not m:
            break
        pos += len(m.group(0)) + int(m.group(0))  # one name of the nested name
    code = mangled[pos:pos + 2]
    return code if re.fullmatch(r"[CD][0-2]", code) else None


def read_tables(objdump, dll):
    """Returns (exports: {name: rva}, unnamed export count, imports: {dll: [names]}, code sections)."""
    headers = run(objdump, "-h", dll)
    private = run(objdump, "-p", dll)

    image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", private, re.M).group(1), 16)
    sections = []  # (start rva, end rva, is code)
    for m in re.finditer(r"^\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+\S+\s+\S+\s+\S+\n\s+(.*)$", headers, re.M):
        start = int(m.group(3), 16) - image_base
        sections.append((start, start + int(m.group(2), 16), "CODE" in m.group(4)))

    addresses = {}
    names = {}
    part = None
    for line in private.splitlines():
        if line.startswith("Export Address Table"):
            part = "addresses"
            continue
        if line.startswith("[Ordinal/Name Pointer] Table"):
            part = "names"
            continue
        if part and not line.strip():
            if part == "names":
                break
            continue
        m = re.match(r"\s*\[\s*(\d+)\]\s+\+base\[\s*\d+\]\s+([0-9a-f]+)\s+Export RVA", line)
        if part == "addresses" and m:
            addresses[int(m.group(1))] = int(m.group(2), 16)
        m = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)$", line)
        if part == "names" and m:
            names[int(m.group(1))] = m.group(2)
    exports = {name: addresses[i] for i, name in names.items()}
    unnamed = len(set(addresses) - set(names))

    imports = {}
    current = None
    for line in private.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1)
            imports[current] = []
            continue
        if current is None:
            continue
        if not line.strip():
            current = None
            continue
        m = re.match(r"\s*[0-9a-f]+\s+(\d+)(?:\s+(\S+))?\s*$", line)
        if m:
            imports[current].append(m.group(2) or f"<ordinal {m.group(1)}>")
    return exports, unnamed, imports, sections


def in_code(rva, sections):
    return any(start <= rva < end and code for start, end, code in sections)


class Checks:
    def __init__(self):
        self.failed = 0

    def report(self, what, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {what}")
            for p in problems:
                print(f"       {p}")
        else:
            print(f"ok   {what}")


def main():
    objdump, cxxfilt, movie = sys.argv[1:4]
    exports, unnamed, imports, sections = read_tables(objdump, movie)
    names = demangle(cxxfilt, sorted(exports))
    checks = Checks()

    by_signature = {}
    for mangled, signature in names.items():
        by_signature.setdefault(signature, []).append(mangled)

    expected = set()
    for family, entries in FAMILIES.items():
        problems = []
        for signature, kind in entries:
            expected.add(signature)
            found = by_signature.get(signature, [])
            if not found:
                problems.append(f"not exported: {signature}")
                continue
            code = [in_code(exports[m], sections) for m in found]
            if kind == TABLE:
                if any(code):
                    problems.append(f"not exported as data: {signature}")
                continue
            if not all(code):
                problems.append(f"exported as data, not code: {signature}")
            missing = [v for v in kind if v not in {variant(m) for m in found}]
            if missing:
                problems.append(f"{signature}: no variant {', '.join(missing)}")
        checks.report(f"{family}: {len(entries)} member{'s' if len(entries) > 1 else ''} exported", problems)

    problems = []
    for signature, found in sorted(by_signature.items()):
        if signature in expected:
            continue
        if signature in TOOLCHAIN_DATA:
            if any(in_code(exports[m], sections) for m in found):
                problems.append(f"not data: {signature}")
        else:
            problems.append(f"exported but not part of the interface: {signature} ({', '.join(found)})")
    if unnamed:
        problems.append(f"{unnamed} exports without a name")
    checks.report("nothing else exported", problems)

    by_library = {dll.lower(): (dll, names) for dll, names in imports.items()}
    for library, wanted in IMPORTS.items():
        problems = []
        dll, imported = by_library.get(library.lower(), (library, []))
        unnamed_imports = [n for n in imported if n.startswith("<ordinal")]
        got = set(demangle(cxxfilt, [n for n in imported if not n.startswith("<ordinal")]).values())
        problems += [f"not imported: {s}" for s in sorted(wanted - got)]
        problems += [f"imported beyond what the module uses: {s}" for s in sorted(got - wanted)]
        problems += [f"imported without a name: {n}" for n in unnamed_imports]
        checks.report(f"imports from {library}: exactly {len(wanted)}, by name", problems)

    siblings = {library.lower() for library in IMPORTS}
    others = sorted(dll for dll in imports if dll.lower() not in siblings | SYSTEM_LIBRARIES)
    checks.report("imports from no other library (no host)", [f"imports from {dll}" for dll in others])

    problems = []
    for library in IMPORTS:
        path = os.path.join(os.path.dirname(movie), library)
        if not os.path.exists(path):
            problems.append(f"{library} not beside Movie.dll")
            continue
        _, _, sibling_imports, _ = read_tables(objdump, path)
        if any(dll.lower() == os.path.basename(movie).lower() for dll in sibling_imports):
            problems.append(f"{library} imports from {os.path.basename(movie)}")
    checks.report("the sibling libraries import nothing from the module", problems)

    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
