"""A planning player: reads the built level from a scene dump and plans the finger's path frame by frame.

It follows the level's path the way the runner does (the same Bezier construction as engine/path), finds
each item's distance along the path and sideways offset, predicts where the runner will be at each
frame (base speed, checkpoint boost) and steers the hand, inside the runner's frame, through a task
per item: sweep walls from side to side, push a gap plank or the lever from the outside in, strike the
two gap buttons, touch the checkpoint. After the last item it swings for vases.
"""
import bisect

PLANK_STOP = 3.0   # where the hand stops pushing a gap plank, beside the track centre
import os
import json
import math

FPS = 60.0
BASE_SPEED = 10.0
HAND_REST = (6.0, 5.0)   # the hand's resting place, beside the runner (content/Runner/Player.json)
Z_MIN, Z_MAX = 2.5, 12.0
X_STEP, Z_STEP = 1.0, 0.8      # the hand's largest move per frame (xMaxMoveClamp, zMaxMoveClamp)


def _unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v] if n > 1e-12 else [0.0, 0.0, 0.0]


class Path:
    def __init__(self, points, smoothness=0.3, planar=True):
        p = [list(map(float, q)) for q in points]
        if planar:
            for q in p:
                q[1] = 0.0
        n = len(p)
        auto_in, auto_out = [], []
        for i in range(n):
            prev = p[i - 1] if i > 0 else p[i]
            nxt = p[i + 1] if i + 1 < n else p[i]
            len_prev = math.dist(p[i], prev)
            len_next = math.dist(nxt, p[i])
            dp = _unit([a - b for a, b in zip(p[i], prev)])
            dn = _unit([a - b for a, b in zip(nxt, p[i])])
            d = _unit([a + b for a, b in zip(dp, dn)])
            if d == [0.0, 0.0, 0.0]:
                d = dn if dn != [0.0, 0.0, 0.0] else dp
            auto_in.append([-c * len_prev * smoothness for c in d])
            auto_out.append([c * len_next * smoothness for c in d])
        self.samples = []   # (distance, point)
        total = 0.0
        last = None
        for i in range(n - 1):
            p0, p3 = p[i], p[i + 1]
            p1 = [a + b for a, b in zip(p0, auto_out[i])]
            p2 = [a + b for a, b in zip(p3, auto_in[i + 1])]
            for k in range(0, 400):
                t = k / 400.0
                u = 1 - t
                q = [u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * e
                     for a, b, c, e in zip(p0, p1, p2, p3)]
                if last is not None:
                    total += math.dist(q, last)
                self.samples.append((total, q))
                last = q
        total += math.dist(p[-1], last)
        self.samples.append((total, p[-1]))
        self.length = total
        self.dists = [s[0] for s in self.samples]

    def frame_at(self, s):
        s = max(0.0, min(self.length, s))
        i = max(1, min(len(self.samples) - 1, bisect.bisect_left(self.dists, s)))
        a, b = self.samples[i - 1][1], self.samples[i][1]
        f = _unit([b[0] - a[0], 0.0, b[2] - a[2]])
        return a, f

    def locate(self, point):
        """(distance along the path, sideways offset to the right) of a world point."""
        best, best_i = 1e18, 0
        for i in range(0, len(self.samples), 4):
            q = self.samples[i][1]
            d = (q[0] - point[0]) ** 2 + (q[2] - point[2]) ** 2
            if d < best:
                best, best_i = d, i
        lo, hi = max(0, best_i - 8), min(len(self.samples), best_i + 9)
        for i in range(lo, hi):
            q = self.samples[i][1]
            d = (q[0] - point[0]) ** 2 + (q[2] - point[2]) ** 2
            if d < best:
                best, best_i = d, i
        s = self.samples[best_i][0]
        q, f = self.frame_at(s)
        right = (f[2], 0.0, -f[0])
        x = (point[0] - q[0]) * right[0] + (point[2] - q[2]) * right[2]
        # Refine the distance along the tangent.
        s += (point[0] - q[0]) * f[0] + (point[2] - q[2]) * f[2]
        return s, x


def _walk(node, fn, depth=0):
    fn(node, depth)
    for c in node.get("children", []):
        _walk(c, fn, depth + 1)


def read_level(dump_file):
    with open(dump_file) as f:
        dump = json.load(f)
    controller = next(o for o in dump["objects"] if o.get("name") == "GameController")
    path = None
    items = []
    for child in controller.get("children", []):
        comps = {c["type"]: c.get("fields", {}) for c in child.get("components", [])}
        if "PathHolder" in comps:
            ph = comps["PathHolder"]
            path = Path(ph["points"], ph.get("smoothness", 0.3), ph.get("space", "Planar") == "Planar")
            continue
        parts = {}

        def collect(node, depth):
            if depth > 0:
                parts.setdefault(node.get("name"), []).append(node.get("position"))
        _walk(child, collect)
        items.append({"name": child.get("name"), "position": child.get("position"), "parts": parts,
                      "rotation": child.get("rotation", [0, 0, 0]), "components": list(comps)})
    return path, items


def _kind_roles():
    """Item name -> role, from the item kinds table (a placed item carries its template's root name)."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    table = json.load(open(os.path.join(root, "content", "Items", "ItemKinds.json")))
    roles = {}
    for row in table["kinds"]:
        if row.get("template"):
            tpl = json.load(open(os.path.join(root, "content", row["template"] + ".json")))
            roles[tpl["root"].get("name", row["name"])] = row["role"]
    return roles


KIND_ROLES = _kind_roles()


def item_point(it, x, z):
    """World point at (x, z) in the item's own frame (its yaw, as placed along the path)."""
    yaw = math.radians(it["rotation"][1])
    fx, fz = math.sin(yaw), math.cos(yaw)
    p = it["position"]
    return [p[0] + fz * x + fx * z, 0.0, p[2] - fx * x + fz * z]


def item_local(it, point):
    yaw = math.radians(it["rotation"][1])
    fx, fz = math.sin(yaw), math.cos(yaw)
    dx, dz = point[0] - it["position"][0], point[2] - it["position"][2]
    return dx * fz - dz * fx, dx * fx + dz * fz


def plan_tasks(path, items):
    tasks = []
    for it in items:
        name = it["name"]
        s, x = path.locate(it["position"])
        role = KIND_ROLES.get(name)
        if role == "Wall":
            pieces = [path.locate(p) for key, ps in it["parts"].items() for p in ps if p is not None]
            ss = [q[0] for q in pieces] or [s]
            tasks.append({"kind": "wall", "name": name, "s": s, "near": min(ss), "far": max(ss)})
        elif role == "GapPlank":
            ps, px = path.locate(it["parts"]["Plank"][0])
            side = 1.0 if item_local(it, it["parts"]["Plank"][0])[0] > 0 else -1.0
            tasks.append({"kind": "plank_gap", "name": name, "s": s, "ps": ps, "side": side,
                          "w_out": item_point(it, side * 11.0, -1.5), "w_near": item_point(it, side * 8.0, -7.5),
                          "w_push": item_point(it, side * PLANK_STOP, -1.5), "w_mid": item_point(it, side * 8.0, -1.5)})
        elif role == "Lever":
            ls, lx = path.locate(it["parts"]["Lever"][0])
            llx, llz = item_local(it, it["parts"]["Lever"][0])
            tasks.append({"kind": "lever", "name": name, "s": s, "ls": ls, "lx": lx,
                          "w_beside": item_point(it, llx + 3.6, llz), "w_push": item_point(it, -4.0, llz),
                          "w_lever": it["parts"]["Lever"][0]})
        elif role == "Buttons":
            rs, rx = path.locate(it["parts"]["ButtonR"][0])
            ls_, lx = path.locate(it["parts"]["ButtonL"][0])
            first, second = sorted([(rs, rx, it["parts"]["ButtonR"][0]), (ls_, lx, it["parts"]["ButtonL"][0])])
            tasks.append({"kind": "buttons", "name": name, "s": s, "b1": first, "b2": second})
        elif role == "Checkpoint":
            tasks.append({"kind": "checkpoint", "name": name, "s": s})
        elif role == "Plank":
            ps, px = path.locate(it["parts"]["Plank"][0])
            tasks.append({"kind": "plank", "name": name, "s": s, "ps": ps, "side": 1.0 if px > 0 else -1.0})
        elif name == "EndPlatform":
            tasks.append({"kind": "end", "name": name, "s": s})
    tasks.sort(key=lambda t: t["s"])
    return tasks


def _out_quad(p):
    p = max(0.0, min(1.0, p))
    return 1 - (1 - p) * (1 - p)


class Runner:
    """Predicted distance of the runner along the path."""

    def __init__(self, s0):
        self.s = s0
        self.speed = BASE_SPEED
        self.tween = None   # (from, to, start_time, duration)

    def adjust(self, t, to, duration):
        self.tween = (self.speed, to, t, duration)

    def step(self, t):
        if self.tween:
            a, b, t0, dur = self.tween
            p = (t - t0) / dur
            self.speed = a + (b - a) * _out_quad(p)
            if p >= 1:
                self.tween = None
        self.s += self.speed / FPS


def plan(path, tasks, t_start, t_end, width, height, sweep_amp=float(os.environ.get("PT_AMP", "5.5"))):
    """Frame-by-frame finger positions (u, v) from t_start + 0.5 to t_end."""
    runner = Runner(path.locate([0.0, 0.0, 0.0])[0])
    hx, hz = HAND_REST
    du_per_unit = 1.0 / 60.0
    dv_per_unit = width / (60.0 * 1.2 * height)
    u, v = 0.5, 0.3
    events = []
    t_down = t_start + 0.5
    frame0 = int(round(t_start * FPS)) + 1
    frame_down = int(round(t_down * FPS))
    last_frame = int(t_end * FPS)
    ti = 0
    sweep_dir = 1.0
    task_clock = 0.0
    boosted = False
    plan_log = []
    predicted = []
    for n in range(frame0, last_frame):
        t = n / FPS
        runner.step(t)
        predicted.append((t, runner.s))
        if n < frame_down:
            continue
        # Skip finished tasks.
        while ti < len(tasks) and done(tasks[ti], runner.s):
            plan_log.append((round(t, 2), tasks[ti]["name"], "done"))
            ti += 1
            task_clock = 0.0
        task = tasks[ti] if ti < len(tasks) else None
        nxt = tasks[ti + 1] if ti + 1 < len(tasks) else None
        task_clock += 1 / FPS
        origin, fwd = path.frame_at(runner.s)

        def local(pt):
            dx, dz = pt[0] - origin[0], pt[2] - origin[2]
            return dx * fwd[2] - dz * fwd[0], dx * fwd[0] + dz * fwd[2]
        tx, tz, xs = 0.0, 8.0, X_STEP
        if task is None:
            tx, tz = sweep_dir * 6.0, 10.0
            if abs(hx - tx) < 0.5:
                sweep_dir = -sweep_dir
        else:
            k = task["kind"]
            r = task["s"] - runner.s
            if k == "wall":
                rn, rf = task["near"] - runner.s, task["far"] - runner.s
                mid = (rn + rf) / 2.0 - float(os.environ.get("PT_OFF", "2.4"))   # the finger box sits 2.4 ahead of the hand
                side = task.setdefault("side", 1.0 if hx >= 0.0 else -1.0)   # start from the side the hand is on
                phase = task.setdefault("phase", "wait")
                # Strokes from one side of the track to the other, aimed at the wall's depth, so knocked pieces
                # leave the lane whole; PT_FLIP=0 instead returns beyond the wall and strokes one way only.
                if phase == "wait":
                    tx, tz = side * 9.5, min(Z_MAX, mid)
                    if mid <= Z_MAX - 0.5 and abs(hx - tx) < 0.5:
                        task["phase"] = "stroke"
                elif phase == "stroke":
                    tx, tz = -side * 9.5, mid
                    if abs(hx - tx) < 0.5:
                        if os.environ.get("PT_FLIP", "1") == "1" and mid > Z_MIN - 1.0:
                            # Full-width strokes: knocked pieces are off the lane before the stroke back.
                            task["side"] = -side
                        else:
                            task["phase"] = "back" if mid > Z_MIN + 4.0 else "plough"
                elif phase == "back":
                    tz = Z_MAX
                    tx = -side * 9.5 if hz < Z_MAX - 0.5 else side * 9.5
                    if abs(hx - side * 9.5) < 0.5 and hz > Z_MAX - 0.5:
                        task["phase"] = "stroke"
                else:
                    # Close to the runner: keep the hand low in front of him, wiggling, as a plough.
                    tz = Z_MIN
                    tx = 2.0 * math.sin(2 * math.pi * t / 0.4)
                    if nxt is not None and rf < 0.0:
                        tx = entry_side(nxt) * sweep_amp
            elif k == "checkpoint":
                tx, tz = 0.0, Z_MAX
                if not boosted and r <= hz + 3.5:
                    boosted = True
                    runner.adjust(t, BASE_SPEED * 1.75, 0.25)
                    plan_log.append((round(t, 2), "boost start", None))
            elif k == "plank":
                pass   # loose planks pay points but block nothing; the hand stays centred
            elif k == "plank_gap":
                near_z = local(task["w_near"])[1]
                mid_z = local(task["w_mid"])[1]
                if not task.get("outside"):
                    # Get beside the plank's outer end first, keeping the hand's reach short of it.
                    tx, tz = local(task["w_out"])[0], min(Z_MAX, near_z - 3.5 - 3.0)
                    reach = 10.6 + 0.08 * max(Z_MIN, min(Z_MAX, tz)) - 0.05
                    tx = max(-reach, min(reach, tx))
                    if abs(hx - tx) < 0.4:
                        task["outside"] = True
                elif near_z > hz + 2.5:
                    tx, tz = local(task["w_out"])[0], mid_z   # wait outside until the plank lies beside the hand
                else:
                    tz = mid_z
                    tx = local(task["w_push"])[0]
                    xs = 0.15 if abs(hx - tx) > 3.0 else 0.04
            elif k == "lever":
                lz = local(task["w_lever"])[1]
                if not task.get("beside"):
                    # Right of the lever first, moving sideways before moving forward.
                    tx = local(task["w_beside"])[0]
                    tz = hz if abs(hx - tx) > 0.3 else min(Z_MAX, lz + 0.5)
                    if abs(hx - tx) <= 0.3 and lz <= Z_MAX + 0.5:
                        task["beside"] = True
                else:
                    tx, tz = local(task["w_push"])[0], lz
                    xs = 0.3
            elif k == "buttons":
                b1x, b1z = local(task["b1"][2])
                b2x, b2z = local(task["b2"][2])
                if task.get("pressed1", 0) < 0.3:
                    tx, tz = b1x, b1z
                    if b1z <= Z_MAX and abs(hx - tx) < 0.3 and abs(hz - b1z) < 0.6:
                        task["pressed1"] = task.get("pressed1", 0) + 1 / FPS
                else:
                    tx, tz = b2x, b2z
                    if b2z <= Z_MAX and abs(hx - tx) < 0.3 and abs(hz - b2z) < 0.6:
                        task["pressed2"] = task.get("pressed2", 0) + 1 / FPS
            elif k == "end":
                tx, tz = sweep_dir * 6.0, 10.0
                if abs(hx - tx) < 0.5:
                    sweep_dir = -sweep_dir
        if runner.s > task_s(tasks, ti) + 1.0 and task and task["kind"] == "checkpoint":
            pass
        # Checkpoint finish when the runner reaches it.
        for tk in tasks:
            if tk["kind"] == "checkpoint" and not tk.get("finished") and runner.s >= tk["s"] - 0.5 and boosted:
                tk["finished"] = True
                runner.adjust(t, BASE_SPEED, 2.0)
        tz = max(Z_MIN, min(Z_MAX, tz))
        nhz = hz + max(-Z_STEP, min(Z_STEP, tz - hz))
        nhz = max(Z_MIN, min(Z_MAX, nhz))
        w = 10.6 + 0.08 * nhz
        nhx = hx + max(-xs, min(xs, tx - hx))
        nhx = max(-w, min(w, nhx))
        u += (nhx - hx) * du_per_unit
        v += (nhz - hz) * dv_per_unit
        hx, hz = nhx, nhz
        phase = "down" if n == frame_down else "move"
        events.append({"at": round(t - 0.002, 4), "finger": 0, "phase": phase, "u": round(u, 6), "v": round(v, 6)})
    return events, plan_log, predicted


def blame(tasks, predicted, t):
    """The task the runner was at (or just short of) at time t."""
    s = next((s for tt, s in predicted if tt >= t), predicted[-1][1] if predicted else 0.0)
    ahead = [tk for tk in tasks if tk["kind"] != "end" and tk.get("far", tk["s"]) + 2.0 >= s]
    return (ahead[0]["name"] if ahead else "end") + f"@{s:.0f}"


def task_s(tasks, ti):
    return tasks[ti]["s"] if ti < len(tasks) else 1e9


def entry_side(task):
    if task is None:
        return 1.0
    if task["kind"] in ("plank_gap", "plank"):
        return task["side"]
    if task["kind"] == "lever":
        return 1.0
    if task["kind"] == "buttons":
        return 1.0 if task["b1"][1] > 0 else -1.0
    return 1.0


def done(task, s):
    k = task["kind"]
    if k == "wall":
        return task["far"] - s < -0.5
    if k == "checkpoint":
        return task["s"] - s < Z_MAX - 4.0
    if k == "plank_gap":
        return task["s"] - s < -3.0
    if k == "plank":
        return task["ps"] - s < Z_MIN
    if k == "lever":
        return task["s"] - s < -3.0
    if k == "buttons":
        return task.get("pressed2", 0) >= 0.3 or task["s"] - s < -3.0
    return False
