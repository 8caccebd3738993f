#!/usr/bin/env python3
"""Checks the install rules and the Debian package of the host build.

Usage: package_test.py --build H --stub-dir S --source SRC --work W --cmake C --cpack P [--lintian]

`cmake --install H --prefix W/prefix` must put the tool, its manual page
(docs/fardel-sfx.1 gzipped), the copyright file, the changelog and the
stub (a copy of S/sfxstub.exe) in bin, share/man/man1, share/doc/fardel-sfx
and lib/fardel-sfx; the installed tool, without --stub or FARDEL_STUB, must
build a file with the installed stub that `info` passes and `extract`
unpacks. `cpack -G DEB` must make fardel-sfx_VERSION_ARCH.deb holding
exactly those files under /usr, with its name and maintainer, and the
Depends line of this system's symbols files: the C library, and the
compression libraries the tool loads only when it builds, which its
executable does not name (every library a build loads, seen by the
loader's own trace, belongs to a package in Depends); the package's own
tool, unpacked with dpkg-deb, must find the package's stub. Made again
a second later, without SOURCE_DATE_EPOCH, the package must be the same
bytes, every member dated as the changelog's newest entry.

With --lintian, the package is made and lintian must report neither an
error nor a warning about it; its output is printed.

Exit code 0 when all holds, 1 at the first difference, 77 (skipped)
without a stub build, or with --lintian where lintian is not installed.
"""
import argparse
import datetime
import gzip
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

SKIPPED = 77
INSTALLED = ["bin/fardel-sfx", "share/man/man1/fardel-sfx.1.gz", "lib/fardel-sfx/sfxstub.exe",
             "share/doc/fardel-sfx/copyright", "share/doc/fardel-sfx/changelog.gz"]
PACKAGE_PREFIX = "usr"
PACKAGE_NAME = "fardel-sfx"
# Depends as dpkg-shlibdeps gives it from Debian 12's symbols files for
# the symbols the tool and the compression functions it loads bind
# (zlib's inflatePrime, which reads chunks back, came with 1.2.2.4).
EXPECTED_DEPENDS = "libc6 (>= 2.35), libdeflate0 (>= 1.0), zlib1g (>= 1:1.2.2.4)"
# LD_DEBUG=files: the loader names each library as it initialises it.
LOADED_LIBRARY = re.compile(r"calling init: (/\S+)$", re.MULTILINE)
STUB_LINE = re.compile(r"^  stub +\d+ bytes \((.*)\)$", re.MULTILINE)
PAYLOAD = {"readme.txt": b"Installed and packaged.\n" * 10, "docs/notes.txt": b"Notes.\n"}


class Mismatch(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Mismatch(message)


def run(*command, env=None):
    done = subprocess.run([str(part) for part in command], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, env=env)
    check(done.returncode == 0, f"{' '.join(map(str, command))} gave {done.returncode}:\n"
          f"{done.stdout}")
    return done.stdout


def make_payload(folder):
    for name, data in PAYLOAD.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


def tool_environment():
    """The caller's environment without FARDEL_STUB: the default is tested."""
    return {name: value for name, value in os.environ.items() if name != "FARDEL_STUB"}


def build_with_default_stub(tool, stub, work):
    """The tool, given no stub, builds with `stub`; info and extract agree."""
    payload, program, unpacked = work / "payload", work / "built.exe", work / "unpacked"
    make_payload(payload)
    summary = run(tool, "build", "-o", program, *sorted(payload.iterdir()), env=tool_environment())
    used = STUB_LINE.search(summary)
    check(used is not None, f"no stub line in the summary:\n{summary}")
    check(Path(used.group(1)).samefile(stub), f"built with {used.group(1)}, not {stub}")
    check(program.read_bytes()[:64] == stub.read_bytes()[:64], "the file does not start as the stub")
    run(tool, "info", program)
    run(tool, "extract", program, "-d", unpacked)
    for name, data in PAYLOAD.items():
        check((unpacked / name).read_bytes() == data, f"{name} unpacked differs")


def check_install(args, work):
    prefix = work / "prefix"
    run(args.cmake, "--install", args.build, "--prefix", prefix)
    for name in INSTALLED:
        check((prefix / name).is_file(), f"{name} is not installed")
    check(os.access(prefix / INSTALLED[0], os.X_OK), "the installed tool is not executable")
    check(gzip.decompress((prefix / INSTALLED[1]).read_bytes()) ==
          (args.source / "docs/fardel-sfx.1").read_bytes(),
          "the installed manual page is not docs/fardel-sfx.1 gzipped")
    check(gzip.decompress((prefix / INSTALLED[4]).read_bytes()) ==
          (args.source / "packaging/changelog").read_bytes(),
          "the installed changelog is not packaging/changelog gzipped")
    stub = prefix / INSTALLED[2]
    check(stub.read_bytes() == (args.stub_dir / "sfxstub.exe").read_bytes(),
          "the installed stub differs from the stub build's")
    build_with_default_stub(prefix / INSTALLED[0], stub, work / "installed")


def make_package(args, work, folder="deb"):
    output = work / folder
    environment = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}
    run(args.cpack, "-G", "DEB", "-B", output, "--config", args.build / "CPackConfig.cmake",
        env=environment)
    packages = sorted(output.glob("*.deb"))
    check(len(packages) == 1, f"cpack made {[p.name for p in packages]}")
    return packages[0]


def library_packages(tool, work):
    """The Debian packages of the shared libraries the tool loads while it
    builds, those it loads at run time included (libc6, libdeflate0, ...)."""
    payload, program = work / "traced-payload", work / "traced.exe"
    make_payload(payload)
    environment = dict(tool_environment(), LD_DEBUG="files")
    done = subprocess.run([str(tool), "build", "-q", "-o", str(program), str(payload)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=environment)
    check(done.returncode == 0, f"the traced build gave {done.returncode}:\n{done.stderr}")
    libraries = LOADED_LIBRARY.findall(done.stderr)
    check(libraries != [], f"the loader named no library:\n{done.stderr}")
    return sorted({owner_package(library) for library in libraries})


def owner_package(library):
    """The package that installed a library file; with merged /usr the
    package may list it under /lib or under /usr/lib."""
    names = [library, os.path.realpath(library)]
    names += [name[len("/usr"):] if name.startswith("/usr/") else "/usr" + name for name in names]
    for name in names:
        done = subprocess.run(["dpkg", "-S", name], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
        if done.returncode == 0:
            return done.stdout.split(":")[0]
    raise Mismatch(f"no package owns {library}")


def check_package(package, work):
    listed = run("dpkg-deb", "-c", package).splitlines()
    files = sorted(line.split()[-1] for line in listed if not line.startswith("d"))
    expected = sorted(f"./{PACKAGE_PREFIX}/{name}" for name in INSTALLED)
    check(files == expected, f"the package holds {files}, not {expected}")
    root = work / "root"
    run("dpkg-deb", "-x", package, root)
    packaged = root / PACKAGE_PREFIX
    package_tool = packaged / INSTALLED[0]
    fields = {name: run("dpkg-deb", "-f", package, name).strip()
              for name in ("Package", "Version", "Maintainer", "Depends", "Description")}
    check(fields["Package"] == PACKAGE_NAME, f"package name {fields['Package']}")
    check(package.name.startswith(f"{PACKAGE_NAME}_{fields['Version']}_"),
          f"file name {package.name}")
    check(fields["Maintainer"] != "" and fields["Description"] != "", f"control fields {fields}")
    check(fields["Depends"] == EXPECTED_DEPENDS,
          f"Depends is {fields['Depends']!r}, not {EXPECTED_DEPENDS!r}")
    depends = [entry.split()[0] for entry in fields["Depends"].split(", ") if entry]
    for library in library_packages(package_tool, work):
        check(library in depends, f"Depends lacks {library}: {fields['Depends']}")
    build_with_default_stub(package_tool, packaged / INSTALLED[2], work / "packaged")


def check_reproducible(args, package, work):
    """The same tree, packed again later, gives the same bytes: the members
    carry the changelog's date, not the time of the run."""
    time.sleep(1.1)
    again = make_package(args, work, "deb-again")
    check(again.read_bytes() == package.read_bytes(), f"{again} differs from {package}")
    stamp = int(run("dpkg-parsechangelog", "-l", args.source / "packaging/changelog", "-STimestamp"))
    dated = datetime.datetime.fromtimestamp(stamp, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M")
    members = run("dpkg-deb", "-c", package, env=dict(os.environ, TZ="UTC")).splitlines()
    undated = [line for line in members if dated not in line]
    check(undated == [], f"members not dated {dated}: {undated}")


def lint_package(package):
    """lintian at its default level: no error and no warning."""
    done = subprocess.run(["lintian", "--allow-root", str(package)], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    print(f"lintian {package.name}: exit code {done.returncode}")
    print(done.stdout, end="")
    complaints = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")]
    check(done.returncode == 0 and not complaints, f"lintian complains about {package.name}")


def arguments():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("--build", "--stub-dir", "--source", "--work", "--cmake", "--cpack"):
        parser.add_argument(name, type=Path, required=True)
    parser.add_argument("--lintian", action="store_true")
    return parser.parse_args()


def main():
    args = arguments()
    if not (args.stub_dir / "sfxstub.exe").is_file():
        print(f"skipped: no stub at {args.stub_dir / 'sfxstub.exe'}")
        return SKIPPED
    if args.lintian and shutil.which("lintian") is None:
        print("skipped: lintian is not installed (scripts/install-deps.sh installs it)")
        return SKIPPED
    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    try:
        if args.lintian:
            lint_package(make_package(args, args.work))
        else:
            check_install(args, args.work)
            package = make_package(args, args.work)
            check_package(package, args.work)
            check_reproducible(args, package, args.work)
    except Mismatch as mismatch:
        print(f"package_test: {mismatch}")
        return 1
    print("lintian accepts the package" if args.lintian else "installed and packaged: " + ", ".join(INSTALLED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
