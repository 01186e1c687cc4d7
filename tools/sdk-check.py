#!/usr/bin/env python3
"""The module for the real simulator, held against the simulator's published
SDK headers (../shared/host-sdk beside the repository, or KOBA_HOST_SDK).

    tools/sdk-check.py ORBITER_BUILD            the checks below, on make orbiter's build
    tools/sdk-check.py ORBITER_BUILD --self-test  the same, and a module built with one
                                                wrong host/ declaration must fail them

1. Modules/TarnKoba.dll exports exactly ovcInit, ovcExit and GetModuleVersion,
   imports only from orbiter.exe, msvcrt.dll, kernel32.dll and gdi32.dll, and
   no object of the module needs a constructor run at load (it has no entry
   point that would run them).
2. The module's sources compiled in the Microsoft ABI against the published
   headers and against host/ reference the same names of the host (the
   functions it calls and the VESSEL2 callbacks its virtual table leaves to
   the host).
3. VESSEL2 has the same virtual table in both: every callback of the
   published VESSEL2, taken as a member function pointer, names the same
   thunk (??_9VESSEL2@@$B<offset>AE, the offset in the table).
4. Every name the DLL imports from orbiter.exe is declared by the published
   headers (the mangled names of their declarations), or is Date2Int, which
   the simulator exports and its headers do not declare.

The published headers are compiled as they are, with a shim folder in the
build folder: forward declarations for <fstream> and <vector> (their
declarations only name std::ifstream, std::ofstream and std::vector), and
host/HostTypes.h, host/Vessel.h and host/HostFunctions.h as the published
Orbitersdk.h; their "lua\lua.h" is their Lua folder under that name (a
link). Everything else comes from the repository.
"""

import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

SRC = Path(__file__).resolve().parent.parent
ALLOWED_DLLS = {"orbiter.exe", "msvcrt.dll", "kernel32.dll", "gdi32.dll"}
ENTRY_POINTS = ["GetModuleVersion", "ovcExit", "ovcInit"]
DATE2INT = "?Date2Int@@YAHPAD@Z"
# host/ files that stand for the published headers.
SDK_FACING = ["HostTypes.h", "Vessel.h", "HostFunctions.h"]
READOBJ = "llvm-readobj-14"
NM = "llvm-nm-14"
DLLTOOL = "llvm-dlltool-14"
LLD_LINK = "lld-link"


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def fail(msg):
    print(f"sdk check: FAILED: {msg}", file=sys.stderr)
    sys.exit(1)


def say(msg):
    print(f"sdk check: {msg}", file=sys.stderr)


# ---- the PE file ----------------------------------------------------------------------

def dll_imports(dll):
    """{dll name (lower case): [symbols]} of a PE file."""
    out = run([READOBJ, "--coff-imports", str(dll)]).stdout
    imports, current = {}, None
    for line in out.splitlines():
        m = re.match(r"\s*Name: (\S+)$", line)
        if m and not line.strip().startswith("Symbol"):
            current = m.group(1).lower()
            imports.setdefault(current, [])
            continue
        m = re.match(r"\s*Symbol: (\S+) \(\d+\)$", line)
        if m and current:
            imports[current].append(m.group(1))
    return imports


def dll_exports(dll):
    out = run([READOBJ, "--coff-exports", str(dll)]).stdout
    return sorted(n for n in re.findall(r"^\s*Name: (\S+)$", out, re.M))


def check_pe(dll, objects):
    problems = []
    exports = dll_exports(dll)
    if exports != ENTRY_POINTS:
        problems.append(f"exports {exports}, expected exactly {ENTRY_POINTS}")
    imports = dll_imports(dll)
    others = sorted(set(imports) - ALLOWED_DLLS)
    if others:
        problems.append(f"imports from {others}, which is none of {sorted(ALLOWED_DLLS)}")
    for o in objects:
        sections = run([READOBJ, "--sections", str(o)]).stdout
        if re.search(r"Name: \.CRT\$X[CIT]", sections):
            problems.append(f"{o.name} needs a constructor run at load (.CRT$X section); the DLL has no entry point")
    return problems, imports


# ---- compiling the module again ---------------------------------------------------------

def module_commands(build):
    db = json.loads((build / "compile_commands.json").read_text())
    cmds = [e for e in db if "koba_module.dir" in e["command"]]
    if not cmds:
        fail(f"no compile commands of the module in {build}/compile_commands.json")
    return cmds


def compile_module(cmds, out_dir, include_first):
    """The module's sources compiled as the build does, with the folders of
    include_first searched before the repository; returns the objects and
    the errors."""
    out_dir.mkdir(parents=True, exist_ok=True)
    procs, objects = [], []
    for e in cmds:
        args = shlex.split(e["command"])
        obj = out_dir / (Path(e["file"]).parent.name + "_" + Path(e["file"]).name + ".obj")
        args = [a for a in args if not a.startswith("/Fo") and not a.startswith("/Fd")]
        args[1:1] = ["-Wno-nonportable-include-path"] + [f"-I{d}" for d in include_first]
        args.insert(-2, f"/Fo{obj}")
        procs.append((e["file"], subprocess.Popen(args, cwd=e["directory"], stdout=subprocess.PIPE,
                                                  stderr=subprocess.STDOUT, text=True)))
        objects.append(obj)
    errors = []
    for f, p in procs:
        text = p.communicate()[0]
        if p.returncode != 0:
            errors.append(f"{os.path.relpath(f, SRC)}:\n" + "\n".join(
                l for l in text.splitlines() if "error" in l)[:2000])
    return objects, errors


def symbols(objects):
    """(undefined, defined) symbol names of a set of objects."""
    undefined, defined = set(), set()
    out = run([NM, *map(str, objects)]).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "U":
            undefined.add(parts[1])
        elif len(parts) == 3 and parts[1] not in ("U",):
            defined.add(parts[2])
    return undefined, defined


def system_names(build):
    libs = [Path(os.environ.get("KOBA_MINGW_LIB", "/usr/i686-w64-mingw32/lib")) / n
            for n in ("libmsvcrt.a", "libkernel32.a", "libgdi32.a")] + [build / "lib" / "msvcrt-extra.lib"]
    names = set()
    for lib in libs:
        for line in run([NM, str(lib)]).stdout.splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[-2] not in ("U", "u"):
                names.add(parts[-1])
    return names


def host_names(objects, system):
    """The names the objects take from the host: what they reference and
    neither define nor find in the system's libraries ("__imp_" dropped)."""
    undefined, defined = symbols(objects)
    names = set()
    for s in undefined - defined:
        if s in system or s in ("__fltused",):
            continue
        names.add(s[len("__imp_"):] if s.startswith("__imp_") else s)
    return names


def cdecl(name):
    """The linker's name of a C name (i386 adds "_"); C++ names stay."""
    return name if name.startswith("?") else "_" + name


# ---- the published headers ----------------------------------------------------------------

def make_shim(shim, sdk):
    (shim / "host").mkdir(parents=True, exist_ok=True)
    (shim / "fstream").write_text(
        "// Named in the published headers' declarations only.\n"
        "namespace std {\n"
        "template <class C> struct char_traits;\n"
        "template <class C, class T> class basic_ifstream;\n"
        "template <class C, class T> class basic_ofstream;\n"
        "typedef basic_ifstream<char, char_traits<char>> ifstream;\n"
        "typedef basic_ofstream<char, char_traits<char>> ofstream;\n"
        "}\n")
    (shim / "vector").write_text(
        "// Named in the published headers' declarations only.\n"
        "namespace std {\n"
        "template <class T> class allocator;\n"
        "template <class T, class A = allocator<T>> class vector;\n"
        "}\n")
    # Their "lua\lua.h" is their own Lua folder, under that name.
    lua = shim / "lua"
    if not lua.exists():
        lua.symlink_to(sdk / "Lua", target_is_directory=True)
    extras = '#include "host/HostExtras.h"\n' if (SRC / "host" / "HostExtras.h").exists() else ""
    for name in SDK_FACING:
        (shim / "host" / name).write_text(
            "// Stands for the repository's host/" + name + ": the published headers.\n"
            "#pragma once\n"
            "#include <Orbitersdk.h>\n"
            "// Exported by the simulator, not declared by its headers.\n"
            "int Date2Int(char *date);\n" + extras)


def base_command(cmds, include_first):
    """A compile command of the module without its source and output, for
    other sources, with the folders of include_first searched first."""
    args = shlex.split(cmds[0]["command"])
    args = [a for a in args if not a.startswith("/Fo") and not a.startswith("/Fd")]
    args = args[:args.index("-c")]
    return args[:1] + ["-Wno-nonportable-include-path"] + [f"-I{d}" for d in include_first] + args[1:]


def declared_names(base_cmd, work):
    """Mangled names of every declaration of the published headers."""
    tu = work / "published.cpp"
    tu.write_text("#include <Orbitersdk.h>\n")
    p = subprocess.Popen(base_cmd + ["/Zs", "-Xclang", "-ast-dump=json", "--", str(tu)],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    names = set()
    pat = re.compile(rb'"mangledName": "([^"]*)"')
    for line in p.stdout:
        m = pat.search(line)
        if m:
            names.add(m.group(1).decode())
    err = p.stderr.read().decode()
    if p.wait() != 0:
        fail("the published headers do not compile:\n" + err[:2000])
    return names


def published_callbacks(base_cmd, work):
    """VESSEL2's virtual functions, in the order of the published header."""
    tu = work / "callbacks.cpp"
    tu.write_text("#include <Orbitersdk.h>\n")
    out = run(base_cmd + ["/Zs", "-Xclang", "-ast-dump=json", "-Xclang", "-ast-dump-filter=VESSEL2",
                          "--", str(tu)]).stdout
    names = []
    # The filtered dump is one JSON object per matching declaration.
    dec = json.JSONDecoder()
    i = 0
    while True:
        i = out.find("{", i)
        if i < 0:
            break
        node, i = dec.raw_decode(out, i)
        if node.get("kind") == "CXXRecordDecl" and node.get("name") == "VESSEL2" and node.get("inner"):
            for m in node["inner"]:
                if m.get("kind") == "CXXMethodDecl" and m.get("virtual") and m["name"] not in names:
                    names.append(m["name"])
            break
    if not names:
        fail("found no callback of VESSEL2 in the published headers")
    return names


def vtable_probes(base_cmd, callbacks, work, tag):
    """The thunk each callback's member function pointer names, by callback."""
    tu = work / f"vtable-{tag}.cpp"
    lines = ['#include "host/Host.h"' if tag == "host" else "#include <Orbitersdk.h>",
             "template <auto P> struct KobaProbe {};"]
    lines += [f"KobaProbe<&VESSEL2::{c}> probe_{c};" for c in callbacks]
    tu.write_text("\n".join(lines) + "\n")
    obj = work / f"vtable-{tag}.obj"
    cmd = base_cmd + ["/c", f"/Fo{obj}", "--", str(tu)]
    p = run(cmd)
    missing = sorted(set(re.findall(r"no member named '(\w+)' in 'VESSEL2'", p.stdout + p.stderr)))
    if p.returncode != 0:
        return None, missing, (p.stdout + p.stderr)[:1500]
    thunks = {}
    for s in symbols([obj])[1]:
        m = re.match(r"\?probe_(\w+)@@3U\?\$KobaProbe@\$H(\?\?_9VESSEL2@@\$B(?:[0-9]|[A-P]+@)AE)", s)
        if m:
            thunks[m.group(1)] = m.group(2)
    return thunks, missing, ""


# ---- the checks -----------------------------------------------------------------------------

def check(build, host_objects, host_dir_first, dll, sdk, work, label):
    """Every check; returns the problems found."""
    cmds = module_commands(build)
    shim = work / "shim"
    make_shim(shim, sdk)
    base = base_command(cmds, [shim, sdk])
    system = system_names(build)
    problems = []

    pe_problems, imports = check_pe(dll, host_objects)
    problems += pe_problems

    # 2. the same names of the host, against the published headers and host/
    sdk_objects, errors = compile_module(cmds, work / "module-sdk", [shim, sdk])
    if errors:
        problems.append("the module does not compile against the published headers:\n  " +
                        "\n  ".join(errors))
    else:
        via_sdk = host_names(sdk_objects, system)
        via_host = host_names(host_objects, system)
        only_host = sorted(via_host - via_sdk)
        only_sdk = sorted(via_sdk - via_host)
        if only_host or only_sdk:
            problems.append("the module names other host functions against host/ than against the published "
                            "headers:\n    host/ only: " + "\n      ".join(only_host or ["-"]) +
                            "\n    published only: " + "\n      ".join(only_sdk or ["-"]))

    # 3. VESSEL2's virtual table
    callbacks = published_callbacks(base, work)
    published, _, err = vtable_probes(base, callbacks, work, "published")
    if published is None or len(published) != len(callbacks):
        fail("the published VESSEL2 probes do not compile: " + err)
    ours, missing, err = vtable_probes(base_command(cmds, [host_dir_first]), callbacks, work, "host")
    if ours is None:
        problems.append(f"host/'s VESSEL2 lacks {len(missing)} of the {len(callbacks)} published callbacks: "
                        f"{', '.join(missing) or err}")
    else:
        wrong = [f"{c}: {ours.get(c)} instead of {published[c]}" for c in callbacks if ours.get(c) != published[c]]
        if wrong:
            problems.append("VESSEL2's callbacks sit elsewhere in host/'s virtual table:\n    " + "\n    ".join(wrong))

    # 4. every import from orbiter.exe declared by the published headers
    declared = declared_names(base, work) | {DATE2INT}
    undeclared = sorted(s for s in imports.get("orbiter.exe", []) if cdecl(s) not in declared and s not in declared)
    if undeclared:
        problems.append(f"{dll.name} imports from orbiter.exe names the published headers do not declare:\n    " +
                        "\n    ".join(undeclared))
    if not problems:
        say(f"{label}: {len(imports.get('orbiter.exe', []))} names imported from orbiter.exe, all declared by "
            f"the published headers; the same host names against them and against host/; the "
            f"{len(callbacks)} VESSEL2 callbacks at the same virtual-table offsets")
    return problems


def self_test(build, sdk, work):
    """A module with one wrong declaration in host/ (GetMass returning float)
    must fail the checks, by that name."""
    wrong_root = work / "wrong"
    (wrong_root / "host").mkdir(parents=True, exist_ok=True)
    for f in (SRC / "host").glob("*.h"):
        (wrong_root / "host" / f.name).write_text(f.read_text())
    vessel_h = wrong_root / "host" / "Vessel.h"
    text = vessel_h.read_text()
    changed = re.sub(r"\bdouble(\s+GetMass\s*\(\s*\)\s*const\s*;)", r"float\1", text, count=1)
    if changed == text:
        fail("self-test: no 'double GetMass() const;' in host/Vessel.h to make wrong")
    vessel_h.write_text(changed)
    cmds = module_commands(build)
    objects, errors = compile_module(cmds, work / "module-wrong", [wrong_root])
    if errors:
        fail("self-test: the module with the wrong declaration does not compile:\n" + "\n".join(errors))
    # Its import library of orbiter.exe lists what it asks of the host.
    system = system_names(build)
    names = sorted(host_names(objects, system))
    deffile = work / "orbiter-wrong.def"
    deffile.write_text("LIBRARY orbiter.exe\nEXPORTS\n" +
                       "".join((n if n.startswith("?") else n.lstrip("_")) + "\n" for n in names))
    implib = work / "orbiter-wrong.lib"
    p = run([DLLTOOL, "-m", "i386", "-d", str(deffile), "-l", str(implib)])
    if p.returncode != 0:
        fail("self-test: llvm-dlltool: " + p.stderr)
    dll = work / "TarnKoba-wrong.dll"
    mingw = Path(os.environ.get("KOBA_MINGW_LIB", "/usr/i686-w64-mingw32/lib"))
    p = run([LLD_LINK, "/dll", "/machine:x86", "/noentry", "/safeseh:no", "/nodefaultlib", f"/out:{dll}",
             *map(str, objects), str(implib), str(build / "lib" / "msvcrt-extra.lib"),
             str(mingw / "libmsvcrt.a"), str(mingw / "libkernel32.a"), str(mingw / "libgdi32.a")])
    if p.returncode != 0:
        fail("self-test: the DLL with the wrong declaration does not link:\n" + p.stdout[:2000])
    problems = check(build, objects, wrong_root, dll, sdk, work / "wrong-check", "self-test")
    wrong_name = "?GetMass@VESSEL@@QBEMXZ"  # float GetMass() const
    named = [p for p in problems if wrong_name in p]
    if not problems or not named:
        fail(f"self-test: the DLL with a wrong declaration of GetMass passed the checks "
             f"(problems found: {problems or 'none'})")
    say(f"self-test: a module built with 'float GetMass() const' fails the checks ({len(named)} of them name "
        f"{wrong_name})")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    build = Path(sys.argv[1]).resolve()
    sdk = Path(os.environ.get("KOBA_HOST_SDK", SRC.parent / "shared" / "host-sdk")) / "include"
    if not (sdk / "Orbitersdk.h").is_file():
        fail(f"no published headers in {sdk} (set KOBA_HOST_SDK to the folder that holds include/)")
    work = build / "sdk-check"
    work.mkdir(parents=True, exist_ok=True)
    dll = build / "Modules" / "TarnKoba.dll"
    objects = sorted((build / "CMakeFiles" / "koba_module.dir").rglob("*.obj"))
    if not dll.is_file() or not objects:
        fail(f"no module built in {build} (make orbiter)")
    problems = check(build, objects, SRC, dll, sdk, work / "module", dll.name)
    if problems:
        fail("\n  ".join([f"{len(problems)} problem(s) with {dll.relative_to(build.parent)}:"] + problems))
    if "--self-test" in sys.argv[2:]:
        self_test(build, sdk, work / "self-test")


if __name__ == "__main__":
    main()
