"""Build index 0: the start-up scene, a camera on the loading colour while the global manager starts."""
from gen_common import obj

SCENE = "scenes/startup.json"


def build():
    return {"name": "StartUp", "objects": [
        obj("Camera", components=[{"type": "Camera", "backgroundColor": "#2f6f4f"}])]}
