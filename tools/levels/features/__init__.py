"""One module per game feature (creatures, devices, travel, ...): the templates the feature
brings, written by its write_templates() when it has one, and the pieces a level's file places
with one call, so features are built side by side without touching each other's files.
Standard library only."""
import importlib
import pkgutil


def write_all():
    for info in sorted(pkgutil.iter_modules(__path__), key=lambda m: m.name):
        feature = importlib.import_module("%s.%s" % (__name__, info.name))
        if hasattr(feature, "write_templates"):
            feature.write_templates()
