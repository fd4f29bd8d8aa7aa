#!/usr/bin/env python3
"""Fails when an include breaks the layering:

- an engine module includes a header of a module above it (the order is given lowest first);
- anything under engine/ includes a game/ header;
- game/ includes a third-party header: anything in angle brackets that is not the C++ standard
  library or a C/POSIX system header, or a quoted header outside engine/ and game/.

usage: check_layering.py ROOT MODULE...    (MODULE lowest first: core reflect ... app)
       check_layering.py --self-test
"""
import os
import re
import sys
import tempfile

CPP_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert ccomplex cctype cerrno cfenv cfloat
charconv chrono cinttypes ciso646 climits clocale cmath codecvt compare complex concepts
condition_variable coroutine csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio
cstdlib cstring ctgmath ctime cuchar cwchar cwctype deque exception execution expected
filesystem flat_map flat_set format forward_list fstream functional future generator
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
mdspan memory memory_resource mutex new numbers numeric optional ostream print queue random
ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span spanstream
sstream stack stacktrace stdexcept stdfloat stop_token streambuf string string_view strstream
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
""".split())

C_HEADERS = set("""
assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h stdlib.h
stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h
aio.h cpio.h dirent.h dlfcn.h fcntl.h fmtmsg.h fnmatch.h ftw.h glob.h grp.h iconv.h langinfo.h
libgen.h monetary.h mqueue.h ndbm.h netdb.h nl_types.h poll.h pthread.h pwd.h regex.h sched.h
search.h semaphore.h spawn.h strings.h syslog.h tar.h termios.h ulimit.h unistd.h utime.h
utmpx.h wordexp.h
""".split())
POSIX_FOLDERS = ("sys/", "arpa/", "net/", "netinet/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")


def is_system_header(name):
    return name in CPP_HEADERS or name in C_HEADERS or name.startswith(POSIX_FOLDERS)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def sources(folder):
    for d, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(d, name)


def check(root, modules):
    rank = {m: i for i, m in enumerate(modules)}
    problems = []
    engine = os.path.join(root, "engine")
    for path in sources(engine):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        module = rel.split("/")[1] if rel.count("/") >= 2 else None
        if module not in rank:
            known = " ".join(modules)
            problems.append(f"{rel}: engine/{module} is not one of the engine modules ({known})")
            continue
        for number, kind, name in includes(path):
            if kind != '"':
                continue
            where = f"{rel}:{number}: includes {name}"
            if name.startswith("game/"):
                problems.append(f"{where}: the engine never depends on the game")
            elif name.startswith("engine/"):
                target = name.split("/")[1] if name.count("/") >= 2 else None
                if target not in rank:
                    problems.append(f"{where}: engine/{target} is not an engine module")
                elif rank[target] > rank[module]:
                    problems.append(f"{where}: {module} sits below {target}")
    for path in sources(os.path.join(root, "game")):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        for number, kind, name in includes(path):
            where = f"{rel}:{number}: includes {name}"
            if kind == "<" and not is_system_header(name):
                problems.append(f"{where}: the game reaches libraries only through the engine")
            elif kind == '"' and not name.startswith(("engine/", "game/")):
                problems.append(f"{where}: the game includes only engine/ and game/ headers")
    return problems


def self_test():
    modules = ["core", "reflect", "assets", "physics", "render"]
    cases = [
        # file, its include line, whether the check must fail
        ("engine/physics/a.cpp", '#include "engine/render/camera.h"', True),
        ("engine/render/a.h", '#include "engine/physics/collider.h"', False),
        ("engine/core/a.h", '  #  include "engine/reflect/type_registry.h"', True),
        ("engine/core/a.h", '#include "game/common/object_type.h"', True),
        ("engine/render/a.cpp", '#include "game/common/object_type.h"', True),
        ("engine/physics/a.cpp", '#include "engine/gizmos/grid.h"', True),
        ("engine/gizmos/a.cpp", '#include "engine/core/world.h"', True),
        ("engine/physics/a.cpp", "#include <btBulletDynamicsCommon.h>", False),
        ("engine/physics/a.cpp", '// #include "engine/render/camera.h"', False),
        ("game/flow/a.cpp", "#include <vector>", False),
        ("game/flow/a.cpp", "#include <sys/stat.h>", False),
        ("game/flow/a.cpp", "#include <unistd.h>", False),
        ("game/flow/a.h", "#include <nlohmann/json.hpp>", True),
        ("game/flow/a.h", "#include <nlohmann/json_fwd.hpp>", True),
        ("game/flow/a.cpp", "#include <SDL.h>", True),
        ("game/flow/a.cpp", "#include <glm/glm.hpp>", True),
        ("game/flow/a.cpp", '#include "nlohmann/json.hpp"', True),
        ("game/flow/a.cpp", '#include "engine/render/camera.h"', False),
        ("game/a.cpp", '#include "game/flow/level_manager.h"', False),
    ]
    failures = 0
    for rel, line, must_fail in cases:
        with tempfile.TemporaryDirectory() as root:
            for m in modules:
                os.makedirs(os.path.join(root, "engine", m))
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("#pragma once\n" + line + "\n")
            failed = bool(check(root, modules))
        if failed != must_fail:
            failures += 1
            print(f"self-test: {rel} with {line!r} should {'fail' if must_fail else 'pass'}")
    print(f"self-test: {len(cases) - failures} of {len(cases)} cases as expected")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 3:
        print(__doc__)
        return 2
    problems = check(argv[1], argv[2:])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layering")
        return 1
    print("layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
