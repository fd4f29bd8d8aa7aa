"""One module per game feature (creatures, devices, travel, ...): the templates the feature
brings, written by its write_templates() when it has one, and the pieces a level's file places
with one call, so features are built side by side without touching each other's files.
Standard library only."""
import importlib
import pkgutil


def all_features():
    return [importlib.import_module("%s.%s" % (__name__, info.name))
            for info in sorted(pkgutil.iter_modules(__path__), key=lambda m: m.name)]


def write_all():
    for feature in all_features():
        if hasattr(feature, "write_templates"):
            feature.write_templates()


def extend(template, root):
    """Lets every feature add to a shared template's root (its components and children) before
    it is written: extend_template(name, root) in the feature's module, for "GlobalManager",
    "Player", "LevelSystems" and "LevelCamera"."""
    for feature in all_features():
        if hasattr(feature, "extend_template"):
            feature.extend_template(template, root)
    return root
