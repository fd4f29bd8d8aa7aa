"""One file per scene. Each module names the file it writes (SCENE, under assets/) and builds the
scene's document in build(); every module in this folder is picked up, so a new level is a new
file here and nothing else changes. Standard library only."""
import importlib
import pkgutil

from gen_common import write


def write_all():
    written = {}
    for info in sorted(pkgutil.iter_modules(__path__), key=lambda m: m.name):
        level = importlib.import_module("%s.%s" % (__name__, info.name))
        if level.SCENE in written:
            raise SystemExit("levels/scenes/%s.py and %s.py both write %s" % (written[level.SCENE], info.name, level.SCENE))
        written[level.SCENE] = info.name
        write(level.SCENE, level.build())
