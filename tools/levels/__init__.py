"""The level generator's modules: shared templates and builders, and one file per scene."""
