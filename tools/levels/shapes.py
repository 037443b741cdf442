"""The pieces a layout is described with, in world units: pots, solid blocks
and swinging bricks. Shared by make_levels.py and the levels_*.py modules."""


def pot(name, x, y, ring=False, onoff=False):
    return {"kind": "pot", "name": name, "x": x, "y": y, "ring": ring, "onoff": onoff}


def block(name, sprite, x, y, w, h, strip=True):
    """A solid block centred at (x, y), w x h world units."""
    return {"kind": "block", "name": name, "sprite": sprite, "x": x, "y": y,
            "w": w, "h": h, "strip": strip}


def brick(name, x, y, left=True, w=1.6, h=0.8):
    """A swinging brick (it moves 0.6 to either side every 2 s)."""
    return {"kind": "brick", "name": name, "sprite": "brick", "x": x, "y": y,
            "w": w, "h": h, "strip": True, "left": left}


GROUND = -4.0  # the grass top


def pillar(name, x, top, w=0.8, sprite="wall", strip=True):
    """A column standing on the grass with its top at y = top."""
    h = top - GROUND
    return block(name, sprite, x, GROUND + h / 2, w, h, strip)


def shelf(name, x, top, w=2.0, h=0.4):
    """A floating platform with its top at y = top."""
    return block(name, "platform", x, top - h / 2, w, h)
