"""Campaign levels 46-80, the second half: harder layouts that mix every
feature (walls, platforms, swinging bricks, ring pots, on/off pots, far
targets), with an easier level every few levels and a finale at 80.

World units, y up, grass top at y = -4, band centre at (-6, -1.784); the
dict shapes are the ones make_levels.py writes out.
"""

from shapes import GROUND as GRASS, block, brick, pillar, pot  # noqa: F401
from shapes import shelf as slab  # noqa: F401


POT_R = 0.38  # a pot resting on a top stands this far above it


def door(name, x, y, left=True, h=2.0):
    """An upright swinging brick."""
    return brick(name, x, y, left=left, w=0.5, h=h)


def on(name, x, top, **kw):
    """A pot resting on a top at y = top."""
    return pot(name, x, top + POT_R, **kw)


LEVELS = {
    # Over the wall: a pot on a wall top, and one far out on the grass.
    46: dict(balls=3, items=[
        on("PotWall", 2.5, 0.5),
        pot("PotFar", 11.0, -3.55),
        pillar("Wall", 2.5, 0.5, w=1.0),
    ]),
    # A pot on a low pillar under a swinging lid; only a throw timed past
    # the lid reaches it. Another pot waits on the grass.
    47: dict(balls=3, items=[
        on("PotUnderLid", 6.0, -2.5),
        pot("PotLow", 1.0, -3.55),
        pillar("Pillar", 6.0, -2.5, w=0.6),
        brick("Lid", 6.0, -1.3, left=True, h=0.5),
    ]),
    # Two rings: one high in the sky, one low on a pillar.
    48: dict(balls=3, items=[
        pot("RingHigh", 1.5, 3.0, ring=True),
        on("RingLow", 7.5, -2.0, ring=True),
        pillar("Pillar", 7.5, -2.0),
    ]),
    # A ghost screen: an on/off pot floats in the way of a pot on a pillar.
    49: dict(balls=3, items=[
        pot("Ghost", 3.5, -0.6, onoff=True),
        on("PotBack", 6.5, -1.6),
        pillar("Pillar", 6.5, -1.6, w=0.7),
    ]),
    # Breather: three pillars rising to the right.
    50: dict(balls=3, items=[
        on("PotShort", 0.0, -2.5),
        on("PotMiddle", 3.5, -1.5),
        on("PotTall", 7.0, -0.5),
        pillar("Short", 0.0, -2.5),
        pillar("Middle", 3.5, -1.5),
        pillar("Tall", 7.0, -0.5),
    ]),
    # A tunnel: one pot inside a cave that only a flat shot enters, one on its roof.
    51: dict(balls=3, items=[
        pot("PotCave", 5.0, -3.55),
        on("PotRoof", 6.0, -0.1),
        slab("Roof", 4.6, -0.1, 5.2),
        pillar("CaveEnd", 7.45, -0.5, w=0.5),
    ]),
    # A ring pot under a swinging brick, and a far pot.
    52: dict(balls=3, items=[
        pot("RingPot", 6.5, 0.5, ring=True),
        pot("PotFar", 11.0, -3.55),
        brick("Guard", 5.5, 2.2, left=False, h=0.5),
    ]),
    # The sky: three pots floating high.
    53: dict(balls=3, items=[
        pot("PotLeft", -1.5, 3.2),
        pot("PotTop", 2.5, 3.8),
        pot("PotRight", 6.5, 1.8),
    ]),
    # Crossfire: two bricks swinging opposite ways, three pots around them.
    54: dict(balls=3, items=[
        pot("PotMid", 7.0, 0.0),
        pot("PotLow", 7.0, -3.55),
        pot("PotHigh", 1.0, 3.2),
        brick("BrickUp", 4.0, 1.2, left=True, h=0.5),
        brick("BrickDown", 4.0, -1.2, left=False, h=0.5),
    ]),
    # A ghost guards a ring pot.
    55: dict(balls=3, items=[
        pot("Ghost", 3.0, 0.5, onoff=True),
        pot("RingPot", 6.0, 0.5, ring=True),
    ]),
    # Breather: a pot on a stilt and one in the air.
    56: dict(balls=3, items=[
        on("PotStilt", 2.0, -0.7),
        pot("PotAir", 8.5, 0.5),
        pillar("Stilt", 2.0, -0.7, w=0.4),
    ]),
    # A gate of two bricks closing and opening over a pot on the grass.
    57: dict(balls=3, items=[
        pot("PotBelow", 4.0, -3.55),
        pot("PotAbove", 6.8, 1.8),
        brick("GateLeft", 2.6, -0.5, left=True, h=0.5),
        brick("GateRight", 5.4, -0.5, left=False, h=0.5),
    ]),
    # A far ring on a stub, past a pot on a wall.
    58: dict(balls=3, items=[
        on("RingFar", 10.0, -3.0, ring=True),
        on("PotWall", 4.0, 0.0),
        pillar("Stub", 10.0, -3.0),
        pillar("Wall", 4.0, 0.0, w=1.0),
    ]),
    # Three pots, the middle one a ghost.
    59: dict(balls=3, items=[
        pot("PotNear", 0.5, -3.55),
        pot("Ghost", 4.0, -0.8, onoff=True),
        on("PotBack", 7.5, -2.0),
        pillar("Pillar", 7.5, -2.0),
    ]),
    # The fortress: a wall, a pot behind it under a brick, a ring high up.
    60: dict(balls=3, items=[
        pot("PotBehind", 6.5, -3.55),
        pot("RingHigh", 5.0, 2.7, ring=True),
        pillar("Wall", 3.0, 0.5, w=1.0),
        brick("Guard", 6.5, 0.0, left=True, h=0.5),
    ]),
    # Breather, two balls: one long shot to the far grass.
    61: dict(balls=2, items=[
        pot("PotFar", 11.6, -3.55),
        pillar("Post", 5.0, -2.6, w=0.5),
    ]),
    # Stairs: three platforms climbing to the right.
    62: dict(balls=3, items=[
        on("PotStep1", 1.5, -2.1),
        on("PotStep2", 4.5, -0.7),
        on("PotStep3", 7.5, 0.7),
        slab("Step1", 1.5, -2.1, 1.6, 0.3),
        slab("Step2", 4.5, -0.7, 1.6, 0.3),
        slab("Step3", 7.5, 0.7, 1.6, 0.3),
    ]),
    # An overhang: a pot under a long roof, one on it, a brick sweeping the low road.
    63: dict(balls=3, items=[
        pot("PotUnder", 6.5, -0.8),
        on("PotRoof", 5.0, 1.0),
        slab("Roof", 6.0, 1.0, 5.0),
        brick("Sweeper", 3.0, -2.3, left=True),
    ]),
    # A shaft between two walls under two bricks swinging opposite ways,
    # and a pot high in the sky.
    64: dict(balls=3, items=[
        pot("PotShaft", 7.0, -3.55),
        pot("PotHigh", 1.0, 3.0),
        pillar("ShaftLeft", 5.6, -1.0),
        pillar("ShaftRight", 8.4, -0.6),
        brick("LidLow", 7.0, 0.6, left=True, w=1.4, h=0.4),
        brick("LidHigh", 5.5, 2.2, left=False, w=1.4, h=0.4),
    ]),
    # Ring, ghost and far pot.
    65: dict(balls=3, items=[
        pot("RingPot", 2.0, 2.0, ring=True),
        pot("Ghost", 5.5, -1.0, onoff=True),
        pot("PotFar", 10.5, -3.55),
    ]),
    # Breather, two balls: a low pot and a high one.
    66: dict(balls=2, items=[
        pot("PotLow", 3.0, -3.55),
        pot("PotHigh", 6.0, 2.5),
    ]),
    # The tower: a pot on a tall tower, one in front of it, one far behind.
    67: dict(balls=3, items=[
        on("PotTower", 5.0, 1.2),
        pot("PotFront", 2.5, -3.55),
        pot("PotBehind", 10.0, -3.55),
        pillar("Tower", 5.0, 1.2, w=1.0),
    ]),
    # Twin guards: a high ring over a brick, a low ring under a swinging lid.
    68: dict(balls=3, items=[
        pot("RingSky", 3.5, 2.8, ring=True),
        pot("RingLid", 9.0, -2.6, ring=True),
        brick("Floor", 3.5, 1.3, left=True, h=0.5),
        brick("Lid", 9.0, -1.2, left=False, h=0.5),
    ]),
    # A pit under a swinging lid, and a ring high to the left.
    69: dict(balls=3, items=[
        pot("PotPit", 6.0, -3.55),
        pot("RingHigh", 1.5, 2.5, ring=True),
        pillar("PitLeft", 4.6, -1.8, w=0.6),
        pillar("PitRight", 7.4, -1.8, w=0.6),
        brick("Lid", 6.0, -0.6, left=True, h=0.4),
    ]),
    # Two ghosts in front of a pot on a pillar.
    70: dict(balls=3, items=[
        pot("GhostLow", 3.0, -0.3, onoff=True),
        pot("GhostHigh", 5.5, 1.5, onoff=True),
        on("PotPillar", 8.5, -1.4),
        pillar("Pillar", 8.5, -1.4, w=0.7),
    ]),
    # Breather: three pots on the grass.
    71: dict(balls=3, items=[
        pot("PotOne", 0.0, -3.55),
        pot("PotTwo", 4.0, -3.55),
        pot("PotThree", 8.0, -3.55),
    ]),
    # A window in a wall, a ring pot behind it, a far pot.
    72: dict(balls=3, items=[
        pot("RingBehind", 7.0, 0.3, ring=True),
        pot("PotFar", 10.5, -3.55),
        pillar("WallLow", 4.0, -1.0),
        block("WallHigh", "wall", 4.0, 3.5, 0.8, 4.0),
    ]),
    # A canyon: a pot at the bottom between two walls, another beyond.
    73: dict(balls=3, items=[
        pot("PotPit", 5.75, -3.55),
        pot("PotFar", 10.5, -3.55),
        pillar("WallLeft", 4.0, -0.8),
        pillar("WallRight", 7.5, -0.3),
    ]),
    # A stack of rings and a far pot.
    74: dict(balls=3, items=[
        pot("RingTop", 6.0, 2.2, ring=True),
        pot("RingBottom", 6.0, -0.6, ring=True),
        pot("PotFar", 11.0, -3.55),
    ]),
    # Two balls: a ghost in front of a pot on a pillar, a brick swinging
    # over the pot to spoil the lob over the ghost.
    75: dict(balls=2, items=[
        pot("Ghost", 3.0, -0.8, onoff=True),
        on("PotPillar", 6.5, -1.6),
        pillar("Pillar", 6.5, -1.6, w=0.7),
        brick("Lid", 6.5, -0.4, left=False, h=0.5),
    ]),
    # The castle: a courtyard pot behind a front wall, a ghost above it, a pot on the keep.
    76: dict(balls=3, items=[
        pot("PotYard", 5.0, -3.55),
        pot("Ghost", 5.0, 1.3, onoff=True),
        on("PotKeep", 7.0, 1.0),
        pillar("FrontWall", 3.0, 0.0),
        pillar("Keep", 7.0, 1.0, w=1.0),
    ]),
    # Breather: a needle and a pot on the grass.
    77: dict(balls=3, items=[
        on("PotNeedle", 6.0, 1.5),
        pot("PotGrass", 3.0, -3.55),
        pillar("Needle", 6.0, 1.5, w=0.35),
    ]),
    # Two ghosts in a row before a plain pot.
    78: dict(balls=3, items=[
        pot("GhostFront", 3.0, 0.0, onoff=True),
        pot("GhostBack", 5.5, 0.0, onoff=True),
        pot("PotEnd", 8.5, 0.0),
    ]),
    # The gauntlet: a wall, a ghost under a swinging lid, a ring and the far grass.
    79: dict(balls=3, items=[
        pot("RingPot", 7.0, 0.5, ring=True),
        pot("Ghost", 4.8, -2.4, onoff=True),
        pot("PotFar", 11.2, -3.55),
        pillar("Wall", 2.0, -0.5, w=0.8),
        brick("Swing", 4.8, -1.4, left=True, h=0.5),
    ]),
    # The finale, the great kiln: a pot at the heart of the kiln under a gate
    # of two bricks that close and open, a ring pot crowning a post beyond
    # it, and a ghost on the far grass.
    80: dict(balls=3, items=[
        on("RingCrown", 8.0, -1.6, ring=True),
        pot("PotHeart", 5.0, -3.2),
        pot("GhostFar", 11.0, -3.55, onoff=True),
        pillar("KilnLeft", 3.3, -1.4, w=0.6),
        pillar("KilnRight", 6.7, -1.4, w=0.6),
        brick("GateLeft", 4.1, 0.2, left=True, w=1.0, h=0.4),
        brick("GateRight", 5.9, 0.2, left=False, w=1.0, h=0.4),
        pillar("Post", 8.0, -1.6, w=0.5),
    ]),
}
