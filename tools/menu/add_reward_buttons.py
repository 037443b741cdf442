# Puts the daily-bonus and coins-for-video buttons into the menu's two free places.
import json, sys
path = sys.argv[1]
d = json.load(open(path))
canvas = [o for o in d["objects"] if o["name"] == "Canvas"][0]
menu = [c for c in canvas["children"] if c["name"] == "Menu"][0]
def button(name, slot, sprite, icon, call_target, call, label):
    return {"name": name, "rect": slot["rect"],
            "components": [{"type": "Image", "sprite": sprite},
                           {"type": "Button", "onClick": [{"target": call_target, "call": call}]}],
            "children": [
                {"name": "Icon", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "size": [-26, -26]},
                 "components": [{"type": "Image", "sprite": icon, "raycastTarget": False}]},
                {"name": "Label", "rect": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [0, 0.5], "anchoredPosition": [8, 0], "size": [168, 40]},
                 "components": [{"type": "Image", "sprite": "label_pill", "raycastTarget": False}],
                 "children": [{"name": "Text", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "size": [0, 0]},
                               "components": [{"type": "Text", "text": label, "fontSize": 22, "color": "#ffffff", "alignment": "MiddleCenter", "bold": True, "wrap": False}]}]}]}
out = []
for c in menu["children"]:
    if c["name"] == "DailyBonusSlot":
        out.append(button("DailyBonusButton", c, "button_round_orange", "icon_wheel", "Canvas/DailyBonus", "DailyBonus.InitializeDailyBonus", "Daily Bonus"))
    elif c["name"] == "CoinsVideoSlot":
        out.append(button("CoinsVideoButton", c, "button_round_blue", "icon_video", "Canvas/Menu", "MenuHandler.TapOnVideoBtn", "Free Coins"))
    else:
        out.append(c)
assert len([c for c in out if c["name"].endswith("Button") and c["name"] in ("DailyBonusButton", "CoinsVideoButton")]) == 2, "slots not found"
menu["children"] = out
json.dump(d, open(path, "w"), indent=1)
open(path, "a").write("\n")
