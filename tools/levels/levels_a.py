"""Campaign layouts 11 to 45, in world units (y up, grass top at y = -4,
band centre of the slingshot at (-6, -1.784)).  Read by make_levels.py,
which writes them as assets/templates/Levels/Level<N>.json.

The pieces (pot, block, brick) come from shapes.py, which needs nothing
from make_levels, so make_levels can load this module at its own start.
"""

from shapes import GROUND, block, brick, pillar, pot, shelf  # noqa: F401


ON_GRASS = -3.55  # a pot standing on the grass


def hanging(name, x, bottom, top, w=0.8, sprite="wall"):
    """A wall piece between two heights (the upper part of a window)."""
    return block(name, sprite, x, (bottom + top) / 2, w, top - bottom)


def on(top):
    """The height of a pot standing on a top at y = top."""
    return top + 0.4


LEVELS = {
    # A pot on a pillar in mid-field and one on the grass far behind it.
    11: dict(balls=3, items=[
        pot("PillarPot", 1.5, on(-0.5)),
        pot("FieldPot", 8.5, ON_GRASS),
        pillar("Pillar", 1.5, -0.5),
    ]),
    # A floating slab: one pot hides under it, one stands on it.
    12: dict(balls=3, items=[
        pot("CavePot", 5.2, ON_GRASS),
        pot("RoofPot", 4.2, on(-1.35)),
        shelf("Slab", 4.5, -1.35, w=4.0, h=0.5),
    ]),
    # Two pots stacked in the air and one on the grass behind them.
    13: dict(balls=3, items=[
        pot("LowerPot", 3.0, -0.45),
        pot("UpperPot", 3.0, 0.6),
        pot("GrassPot", 7.5, ON_GRASS),
    ]),
    # A wall with a window: one pot waits behind the window, one sits high
    # above the wall.
    14: dict(balls=3, items=[
        pot("WindowPot", 6.2, -0.4),
        pot("TopPot", 3.0, 3.0),
        pillar("WallLow", 3.0, -1.3, w=1.0),
        hanging("WallHigh", 3.0, 0.5, 2.2, w=1.0),
    ]),
    # A long throw: one pot on a step at the right edge of the field, behind
    # a wall, two balls.
    15: dict(balls=2, items=[
        pot("FarPot", 8.2, on(-3.0)),
        pillar("Step", 8.2, -3.0, w=1.2, sprite="platform"),
        pillar("MidWall", 4.8, -1.2, w=1.0),
    ]),
    # A pillar pot behind a low wall with a brick swinging over it, and a
    # ring pot high on the left.
    16: dict(balls=3, items=[
        pot("PillarPot", 5.5, on(-1.5)),
        pot("RingHigh", 0.5, 2.6, ring=True),
        pillar("Pillar", 5.5, -1.5),
        pillar("Front", 3.6, -1.9, w=0.7),
        brick("Guard", 5.5, 0.3, left=True, w=1.6, h=0.45),
    ]),
    # Breather: two shelves at different heights.
    17: dict(balls=3, items=[
        pot("ShelfHigh", 1.5, on(0.6)),
        pot("ShelfLow", 7.0, on(-1.5)),
        shelf("UpperShelf", 1.5, 0.6, w=1.8),
        shelf("LowerShelf", 7.0, -1.5, w=2.2),
    ]),
    # A narrow well with a pot at its bottom and another on its rim.
    18: dict(balls=3, items=[
        pot("WellPot", 5.0, ON_GRASS),
        pot("RimPot", 6.3, on(-1.5)),
        pillar("WellLeft", 3.7, -1.5, w=0.6),
        pillar("WellRight", 6.3, -1.5, w=0.6),
    ]),
    # A ring pot in mid-air and a pot hidden behind a low wall.
    19: dict(balls=3, items=[
        pot("RingMid", 3.0, 1.6, ring=True),
        pot("LowPot", 8.0, ON_GRASS),
        pillar("LowWall", 6.4, -2.3),
    ]),
    # A fading pot in front of a plain one, and a third high above.
    20: dict(balls=3, items=[
        pot("FadePot", 1.5, -0.3, onoff=True),
        pot("BackPot", 5.5, -0.3),
        pot("SkyPot", 2.5, 3.3),
    ]),
    # A long tunnel under a slab; a brick swings above the slab's pot.
    21: dict(balls=3, items=[
        pot("TunnelPot", 6.3, ON_GRASS),
        pot("SlabPot", 4.0, on(-1.2)),
        shelf("Slab", 4.2, -1.2, w=5.6, h=0.4),
        brick("Lid", 4.0, 0.6, left=False, w=1.6, h=0.5),
    ]),
    # Two pots behind a wall: one on the grass, one in the air.
    22: dict(balls=3, items=[
        pot("FarLow", 8.4, ON_GRASS),
        pot("FarHigh", 7.2, 0.3),
        pillar("Wall", 5.0, -1.0, w=1.0),
    ]),
    # Three pillars of three heights, a pot on each.
    23: dict(balls=3, items=[
        pot("ShortPot", 0.5, on(-2.2)),
        pot("TallPot", 3.8, on(0.0)),
        pot("MidPot", 7.2, on(-1.2)),
        pillar("Short", 0.5, -2.2),
        pillar("Tall", 3.8, 0.0),
        pillar("Mid", 7.2, -1.2),
    ]),
    # Breather: a big ring pot and a floating pot.
    24: dict(balls=3, items=[
        pot("RingBig", 2.5, 0.5, ring=True),
        pot("FloatPot", 7.0, 2.0),
    ]),
    # A fading pot behind a window, one high above, one behind a low wall.
    25: dict(balls=3, items=[
        pot("FadeWindow", 6.3, -0.3, onoff=True),
        pot("HighPot", 2.6, 3.3),
        pot("GroundPot", 9.4, ON_GRASS),
        pillar("WallLow", 4.0, -1.2, w=0.9),
        hanging("WallHigh", 4.0, 0.6, 1.7, w=0.9),
        pillar("Fence", 8.0, -2.8, w=0.6),
    ]),
    # Two pots on the grass, each under a swinging roof brick.
    26: dict(balls=3, items=[
        pot("PorchA", 2.8, ON_GRASS),
        pot("PorchB", 7.0, ON_GRASS),
        brick("RoofA", 2.8, -2.4, left=True, w=1.6, h=0.5),
        brick("RoofB", 7.0, -2.4, left=False, w=1.6, h=0.5),
    ]),
    # A ring pot low in a wide pit, and a pot far away on the grass.
    27: dict(balls=3, items=[
        pot("RingPit", 5.0, -2.85, ring=True),
        pot("FarPot", 8.4, ON_GRASS),
        pillar("PitLeft", 3.2, -1.8, w=0.6),
        pillar("PitRight", 6.8, -1.8, w=0.6),
    ]),
    # Two balls, two pots: one high in front of a tall wall, one on a
    # pillar behind it.
    28: dict(balls=2, items=[
        pot("HighPot", 2.0, 2.5),
        pot("BehindPot", 7.6, on(-2.6)),
        pillar("TallWall", 4.6, -0.5, w=1.0),
        pillar("Post", 7.6, -2.6, w=0.7),
    ]),
    # A column of three pots; the middle one fades.
    29: dict(balls=3, items=[
        pot("ColumnTop", 4.0, 1.25),
        pot("ColumnMid", 4.0, 0.1, onoff=True),
        pot("ColumnLow", 4.0, -1.05),
    ]),
    # A ring pot far right, a pot on a pillar near the slingshot.
    30: dict(balls=3, items=[
        pot("RingFar", 9.0, -1.6, ring=True),
        pot("NearPot", 0.0, on(-1.6)),
        pillar("NearPillar", 0.0, -1.6, w=0.7),
    ]),
    # Breather: two terraces.
    31: dict(balls=3, items=[
        pot("StepLow", 2.0, on(-3.0)),
        pot("StepHigh", 5.5, on(-1.8)),
        pillar("Terrace1", 2.0, -3.0, w=2.0, sprite="platform"),
        pillar("Terrace2", 5.5, -1.8, w=2.0, sprite="platform"),
    ]),
    # A ring pot behind a swinging brick, and a pot on the grass in front.
    32: dict(balls=3, items=[
        pot("RingGate", 7.0, 0.6, ring=True),
        pot("GrassPot", 1.5, ON_GRASS),
        brick("Gate", 4.6, 0.6, left=False, w=0.5, h=1.8),
    ]),
    # An overhang: a pot tucked under a roof against a high wall, one on the
    # roof and one in the sky.
    33: dict(balls=3, items=[
        pot("UnderPot", 7.0, ON_GRASS),
        pot("RoofPot", 6.2, on(-1.0)),
        pot("SkyPot", 1.5, 3.2),
        pillar("BackWall", 8.6, 1.0, w=0.8),
        block("Roof", "platform", 6.9, -1.2, 2.6, 0.4),
    ]),
    # Two fading pots and a plain pot on the grass.
    34: dict(balls=3, items=[
        pot("FadeA", 2.0, 0.2, onoff=True),
        pot("FadeB", 5.2, -1.2, onoff=True),
        pot("Plain", 8.3, ON_GRASS),
    ]),
    # Two balls, two far pots on the grass behind a wall.
    35: dict(balls=2, items=[
        pot("FarA", 9.5, ON_GRASS),
        pot("FarB", 12.0, ON_GRASS),
        pillar("Wall", 6.0, -1.6, w=1.0),
    ]),
    # Two bricks swinging against each other above a pillar pot; a ring pot
    # to the left.
    36: dict(balls=3, items=[
        pot("PillarPot", 6.5, on(-2.0)),
        pot("RingLeft", 1.0, 1.5, ring=True),
        pillar("Pillar", 6.5, -2.0, w=0.7),
        brick("SwingA", 5.7, 0.2, left=True, w=1.4, h=0.45),
        brick("SwingB", 7.3, 0.2, left=False, w=1.4, h=0.45),
    ]),
    # Crossfire: a pot on the grass under two bricks that swing against each
    # other; a ring pot high on the left.
    37: dict(balls=3, items=[
        pot("CrossPot", 5.0, ON_GRASS),
        pot("RingTop", 1.5, 2.6, ring=True),
        brick("CrossLow", 5.0, -1.9, left=True, w=1.6, h=0.45),
        brick("CrossHigh", 5.0, -0.5, left=False, w=1.6, h=0.45),
    ]),
    # Breather: two floating pots far apart.
    38: dict(balls=3, items=[
        pot("SkyPot", 0.0, 1.8),
        pot("LowPot", 6.5, -2.0),
    ]),
    # Three ring pots.
    39: dict(balls=3, items=[
        pot("RingA", 0.0, 2.2, ring=True),
        pot("RingB", 4.2, -1.4, ring=True),
        pot("RingC", 7.4, -0.6, ring=True),
    ]),
    # Two balls: a ring pot and a fading pot on a step.
    40: dict(balls=2, items=[
        pot("RingTwist", 4.5, 1.4, ring=True),
        pot("FadeTwist", 8.5, on(-3.0), onoff=True),
        pillar("Step", 8.5, -3.0, w=1.2, sprite="platform"),
    ]),
    # The gauntlet: a wall, a slab, a brick and three pots.
    41: dict(balls=3, items=[
        pot("WallPot", 2.5, on(-0.8)),
        pot("SlabPot", 7.2, on(0.2)),
        pot("DeepPot", 7.2, ON_GRASS),
        pillar("Wall", 2.5, -0.8, w=0.8),
        shelf("Slab", 7.2, 0.2, w=2.4),
        brick("Sweeper", 5.0, -2.6, left=True, w=0.5, h=1.4),
    ]),
    # A pot between two bricks that swing against each other, and a far pot.
    42: dict(balls=3, items=[
        pot("CagePot", 4.0, 0.0),
        pot("FarPot", 10.5, ON_GRASS),
        brick("CageTop", 4.0, 1.0, left=True, w=1.6, h=0.45),
        brick("CageLow", 4.0, -1.0, left=False, w=1.6, h=0.45),
    ]),
    # A ring pot deep in a well, a fading pot on the rim, a pot far off.
    43: dict(balls=3, fold_from=3.2, items=[
        pot("RingWell", 5.0, -2.9, ring=True),
        pot("FadeRim", 7.2, on(-1.5), onoff=True),
        pot("FarPot", 11.0, ON_GRASS),
        pillar("WellLeft", 2.9, -1.5, w=0.7),
        pillar("WellRight", 7.2, -1.5, w=0.7),
    ]),
    # Three pots spread wide: far on the grass, far on a step, high.
    44: dict(balls=3, items=[
        pot("FarGrass", 9.0, ON_GRASS),
        pot("FarStep", 11.6, on(-3.0)),
        pot("HighPot", 3.0, 3.4),
        pillar("Step", 11.6, -3.0, w=1.2, sprite="platform"),
        pillar("Wall", 6.5, -1.8, w=0.8),
    ]),
    # The finale: a ring pot high, a fading pot under a slab and a pot on a
    # tall pillar with a brick swinging in front of it.
    45: dict(balls=3, items=[
        pot("RingFinal", 2.5, 2.2, ring=True),
        pot("FadeUnder", 6.0, ON_GRASS, onoff=True),
        pot("PillarTop", 8.6, on(-1.2)),
        shelf("Slab", 5.8, -1.6, w=3.0, h=0.4),
        pillar("Pillar", 8.6, -1.2, w=0.7),
        brick("Sweep", 7.2, 0.5, left=False, w=1.6, h=0.45),
    ]),
}
