#!/usr/bin/env python3
"""Movie.dll's export and import tables against the module's interface.

    ExportTableTest.py CXXFILT path/to/Movie.dll

Reads the tables from the DLL's own PE headers, demangles them and checks:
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


class PeError(Exception):
    pass


def read_tables(dll):
    """Returns (exports: {name: rva}, unnamed export count, imports: {dll: [names]}, code sections).

    Read from the file's own PE headers and its export and import directories,
    as the loader reads them, not from any tool's printout of them."""
    data = open(dll, "rb").read()

    def u16(at):
        return int.from_bytes(data[at:at + 2], "little")

    def u32(at):
        return int.from_bytes(data[at:at + 4], "little")

    if data[:2] != b"MZ" or len(data) < 0x40:
        raise PeError(f"{dll}: no DOS header")
    pe = u32(0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError(f"{dll}: no PE signature")
    coff = pe + 4
    section_count = u16(coff + 2)
    optional = coff + 20
    magic = u16(optional)
    if magic == 0x10B:  # PE32
        thunk_size, directories = 4, optional + 96
    elif magic == 0x20B:  # PE32+
        thunk_size, directories = 8, optional + 112
    else:
        raise PeError(f"{dll}: optional header of unknown kind {magic:#x}")
    directory_count = u32(directories - 4)

    sections = []  # (start rva, end rva, is code, file offset)
    table = optional + u16(coff + 16)
    for i in range(section_count):
        at = table + 40 * i
        virtual_size, rva, raw_size, raw = u32(at + 8), u32(at + 12), u32(at + 16), u32(at + 20)
        characteristics = u32(at + 36)
        is_code = bool(characteristics & 0x20)  # IMAGE_SCN_CNT_CODE
        sections.append((rva, rva + (virtual_size or raw_size), is_code, raw))

    def offset(rva):
        for start, end, _, raw in sections:
            if start <= rva < end:
                return rva - start + raw
        raise PeError(f"{dll}: RVA {rva:#x} lies in no section")

    def string(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii", "backslashreplace")

    def directory(index):
        if index >= directory_count:
            return 0, 0
        return u32(directories + 8 * index), u32(directories + 8 * index + 4)

    exports = {}
    unnamed = 0
    export_rva, export_size = directory(0)
    if export_rva:
        at = offset(export_rva)
        function_count, name_count = u32(at + 20), u32(at + 24)
        functions, names, ordinals = offset(u32(at + 28)), u32(at + 32), u32(at + 36)
        addresses = [u32(functions + 4 * i) for i in range(function_count)]
        named = set()
        for i in range(name_count):
            name = string(u32(offset(names) + 4 * i))
            index = u16(offset(ordinals) + 2 * i)
            if index >= function_count:
                raise PeError(f"{dll}: export {name} names entry {index} of {function_count}")
            exports[name] = addresses[index]
            named.add(index)
        unnamed = sum(1 for i, a in enumerate(addresses) if a and i not in named)

    imports = {}
    import_rva, _ = directory(1)
    if import_rva:
        at = offset(import_rva)
        while any(data[at:at + 20]):
            lookup, name_rva, first = u32(at), u32(at + 12), u32(at + 16)
            names = imports.setdefault(string(name_rva), [])
            thunk = offset(lookup or first)
            ordinal_flag = 1 << (8 * thunk_size - 1)
            while True:
                entry = int.from_bytes(data[thunk:thunk + thunk_size], "little")
                if not entry:
                    break
                if entry & ordinal_flag:
                    names.append(f"<ordinal {entry & 0xFFFF}>")
                else:
                    names.append(string((entry & 0x7FFFFFFF) + 2))  # behind the hint
                thunk += thunk_size
            at += 20
    return exports, unnamed, imports, [(start, end, code) for start, end, code, _ in sections]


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
    cxxfilt, movie = sys.argv[1:3]
    exports, unnamed, imports, sections = read_tables(movie)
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
        _, _, sibling_imports, _ = read_tables(path)
        if any(dll.lower() == os.path.basename(movie).lower() for dll in sibling_imports):
            problems.append(f"{library} imports from {os.path.basename(movie)}")
    checks.report("the sibling libraries import nothing from the module", problems)

    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
