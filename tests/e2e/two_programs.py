#!/usr/bin/python3
"""Whole games between two real kchess processes, driven through their windows.

Each program runs on an X server of its own (Xvfb), in a scratch folder of its
own, and is operated only with xdotool: moves typed in the chat line or
dragged with the mouse, dialogs answered from the keyboard, commands through
the accelerators and the menu. The outcome is read from what the programs
write and show: saved .chess files, window titles, the message log (copied
through the clipboard) and screenshot pixels.

Usage: two_programs.py KCHESS_BINARY [--shot OUT.png] [--keep]
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

TIMEOUT = 15.0          # seconds for any one awaited condition
SCREEN = (1000, 740)

LIGHT = (130, 190, 190)   # default square and piece colours (RGB)
DARK = (64, 28, 228)
WHITE_PIECE = (230, 230, 230)
BLACK_PIECE = (4, 0, 4)


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=TIMEOUT, step=0.05):
    """Polls probe() until it gives a true value; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)
        step = min(step * 1.5, 0.3)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Display:
    """An Xvfb of its own, with the X tools bound to it."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
             "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        data = b""
        end = time.monotonic() + TIMEOUT
        while not data.endswith(b"\n"):
            if time.monotonic() > end:
                raise Failure("Xvfb did not start")
            chunk = os.read(r, 16)
            if not chunk:
                raise Failure("Xvfb ended at start")
            data += chunk
        os.close(r)
        self.name = ":" + data.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)

    def run(self, *args, check=True):
        p = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and p.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(args), p.stderr.strip()))
        return p.stdout

    def xdo(self, *args, check=True):
        return self.run("xdotool", *[str(a) for a in args], check=check)

    def windows(self, name_regex):
        out = self.xdo("search", "--onlyvisible", "--name", name_regex, check=False)
        return [int(x) for x in out.split()]

    def title(self, wid):
        return self.xdo("getwindowname", wid, check=False).rstrip("\n")

    def geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", wid)
        v = dict(line.split("=", 1) for line in out.split())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def shot(self):
        """The whole screen as (width, height, rgb bytes)."""
        data = subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", "ppm:-"],
                              stdout=subprocess.PIPE, check=True).stdout
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        return int(m.group(1)), int(m.group(2)), data[m.end():]

    def save_shot(self, path):
        self.run("import", "-window", "root", path)

    def clipboard(self):
        return self.run("xclip", "-selection", "clipboard", "-o", check=False)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def pixel(img, x, y):
    w, _, data = img
    i = (y * w + x) * 3
    return tuple(data[i:i + 3])


def square(name):
    return int(name[1]) - 1, ord(name[0]) - ord("a")


class Program:
    """One kchess process with its display, folder and board geometry."""

    def __init__(self, binary, label, root, args):
        self.label = label
        self.dir = os.path.join(root, label)
        os.makedirs(self.dir)
        self.display = Display()
        env = dict(self.display.env, QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="1",
                   XDG_RUNTIME_DIR=os.path.join(root, "xdg-" + label))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        env.pop("QT_QPA_PLATFORMTHEME", None)
        self.proc = subprocess.Popen([binary] + args, cwd=self.dir, env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.main = None
        self.rotated = False

    # ------------------------------------------------------------ windows
    def wait_main(self, title_regex):
        def probe():
            if self.proc.poll() is not None:
                raise Failure("%s ended early" % self.label)
            return self.display.windows(title_regex)
        self.main = wait_for("%s main window /%s/" % (self.label, title_regex), probe)[0]
        return self.main

    def title(self):
        return self.display.title(self.main)

    def wait_title(self, regex):
        return wait_for("%s title /%s/" % (self.label, regex),
                        lambda: re.fullmatch(regex, self.title()) and self.title())

    def wait_window(self, regex):
        return wait_for("%s window /%s/" % (self.label, regex), lambda: self.display.windows(regex))[0]

    def wait_gone(self, wid):
        wait_for("%s window %d to close" % (self.label, wid),
                 lambda: wid not in self.display.windows(".*"))

    def keys(self, wid, *keys):
        self.display.xdo("windowfocus", "--sync", wid)
        self.display.xdo("key", "--clearmodifiers", "--delay", 20, *keys)

    def answer(self, regex, key):
        """Answers the next box or dialog whose title matches with a key."""
        wid = self.wait_window(regex)
        self.keys(wid, key)
        self.wait_gone(wid)

    def box(self, question):
        """Waits for the message box that asks the question; returns its window.

        The box's text cannot be read from outside; what follows the answer
        (the log, the board) shows that it was the box asked for."""
        return self.wait_window("^Message$")

    # ------------------------------------------------------------ layout
    def find_board(self):
        """The board's top-left corner on screen: the first light-square pixel down the left edge."""
        # without a window manager the program fills the screen itself, a moment after it shows
        self.win = wait_for("%s window filling the screen" % self.label,
                            lambda: (lambda g: g[2:] == SCREEN and g)(self.display.geometry(self.main)))
        x0, y0, ww, wh = self.win

        def probe():
            img = self.display.shot()
            for y in range(y0, y0 + wh // 3):
                if pixel(img, x0 + 2, y) == LIGHT and pixel(img, x0 + 2, y + 4) == LIGHT:
                    return y
            return None
        top = wait_for("%s board on screen" % self.label, probe)
        self.origin = (x0, top)
        self.client = (ww, y0 + wh - top)
        cw, chh = self.client
        self.cw = cw * 70 // 100 // 8
        self.ch = chh * 95 // 100 // 8

    def centre(self, name):
        row, col = square(name)
        if self.rotated:
            left, top = (7 - col) * self.cw, row * self.ch
        else:
            left, top = col * self.cw, (7 - row) * self.ch
        return self.origin[0] + left + self.cw // 2, self.origin[1] + top + self.ch // 2

    def piece_on(self, img, name):
        """'w', 'b' or None: the colour whose fill covers enough of the square."""
        cx, cy = self.centre(name)
        white = black = 0
        for y in range(cy - self.ch // 2 + 2, cy + self.ch // 2 - 2, 2):
            for x in range(cx - self.cw // 2 + 2, cx + self.cw // 2 - 2, 2):
                p = pixel(img, x, y)
                white += p == WHITE_PIECE
                black += p == BLACK_PIECE
        area = (self.cw // 2) * (self.ch // 2)
        if white > area // 20:
            return "w"
        if black > area // 20:
            return "b"
        return None

    def wait_board(self, expect):
        """Waits until each named square shows the given colour ('w', 'b' or None)."""
        def probe():
            img = self.display.shot()
            return all(self.piece_on(img, sq) == c for sq, c in expect.items())
        wait_for("%s board %s" % (self.label, expect), probe)

    # ------------------------------------------------------------ input
    def chat(self, text):
        cx = self.origin[0] + self.client[0] * 70 // 200
        cy = self.origin[1] + self.client[1] * 95 // 100 + self.client[1] * 5 // 200
        self.display.xdo("windowfocus", "--sync", self.main)
        self.display.xdo("mousemove", "--sync", cx, cy, "click", 1)
        self.display.xdo("type", "--delay", 10, text)
        self.display.xdo("key", "Return")

    def drag(self, a, b):
        (x1, y1), (x2, y2) = self.centre(a), self.centre(b)
        d = self.display
        d.xdo("windowfocus", "--sync", self.main)
        d.xdo("mousemove", "--sync", x1, y1)
        d.xdo("mousedown", 1)
        d.xdo("mousemove", "--sync", (x1 + x2) // 2, (y1 + y2) // 2 + 1)
        d.xdo("mousemove", "--sync", x2, y2)
        d.xdo("mouseup", 1)

    def menu(self, popup_index, downs):
        """Opens a popup of the menu bar with the mouse and picks an item with the keyboard."""
        x0, _, _, _ = self.win
        y = (self.win[1] + self.origin[1]) // 2
        xs = [22, 85]   # "Game", "Chessboard"
        d = self.display
        before = set(self.visible())
        d.xdo("windowfocus", "--sync", self.main)
        d.xdo("mousemove", "--sync", x0 + xs[popup_index], y, "click", 1)
        popup = wait_for("%s menu popup" % self.label, lambda: set(self.visible()) - before)
        d.xdo("windowfocus", "--sync", popup.pop())
        d.xdo("key", "--delay", 30, *(["Down"] * downs + ["Return"]))

    def visible(self):
        out = self.display.xdo("search", "--onlyvisible", "--class", "kchess", check=False)
        return [int(x) for x in out.split()]

    def expect_log(self, lines):
        """Checks that the message log holds the lines in this order (copied through the clipboard)."""
        x = self.origin[0] + self.client[0] * 85 // 100
        y = self.origin[1] + self.client[1] * 80 // 100
        d = self.display

        def probe():
            d.xdo("windowfocus", "--sync", self.main)
            d.xdo("mousemove", "--sync", x, y, "click", 1)
            d.xdo("key", "--clearmodifiers", "ctrl+a", "ctrl+c")
            return lines_in_order(d.clipboard(), lines)
        try:
            wait_for("%s log" % self.label, probe, timeout=5)
        except Failure:
            raise Failure("%s log lacks %r in:\n%s" % (self.label, lines, d.clipboard()))

    def choose_file(self, downs, title, path):
        """Game menu item `downs` opens a file dialog titled `title`; types `path` into it."""
        self.menu(0, downs)
        wid = self.wait_window(title)
        self.keys(wid, "ctrl+a")
        self.display.xdo("type", "--delay", 5, path)
        self.display.xdo("key", "Return")
        self.wait_gone(wid)

    def save(self, path):
        self.choose_file(5, "^Save", path)
        wait_for("%s file %s" % (self.label, path), lambda: os.path.exists(path) and os.path.getsize(path) >= 372)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.display.close()


# ---------------------------------------------------------------- .chess files

def read_game(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 372:
        raise Failure("%s: %d bytes" % (path, len(data)))
    g = {}
    g["type"], g["length"] = struct.unpack_from("<BI", data, 0)
    g["board"] = list(struct.unpack_from("<81i", data, 5))
    names = ["sideToMove", "saverColour", "whiteMinutes", "blackMinutes", "whiteMoveCount",
             "blackMoveCount", "whiteClock", "blackClock"]
    for i, n in enumerate(names):
        g[n] = struct.unpack_from("<I", data, 329 + 4 * i)[0]
    g["kingMoved"], g["rookMovedCol0"], g["rookMovedCol7"] = data[361], data[362], data[363]
    g["incrementSeconds"], g["moveListBytes"] = struct.unpack_from("<II", data, 364)
    if len(data) != 372 + g["moveListBytes"] or g["moveListBytes"] % 30:
        raise Failure("%s: size %d with a move list of %d bytes" % (path, len(data), g["moveListBytes"]))
    rows = []
    for off in range(372, len(data), 30):
        rows.append(tuple(data[off + 10 * k:off + 10 * k + 10].split(b"\0")[0].decode() for k in range(3)))
    g["rows"] = rows
    return g


CODES = {"P": 1, "N": 2, "B": 3, "R": 4, "Q": 5, "K": 6, "p": 8, "n": 9, "b": 10, "r": 11, "q": 12, "k": 13}


def board_from_fen(placement):
    cells = [0] * 81
    for i, rank in enumerate(placement.split("/")):
        row, col = 7 - i, 0
        for ch in rank:
            if ch.isdigit():
                col += int(ch)
            else:
                cells[row * 9 + col] = CODES[ch]
                col += 1
    return cells


def expect_equal(what, got, want):
    if got != want:
        raise Failure("%s: got %r, want %r" % (what, got, want))


def check_game(path, want):
    g = read_game(path)
    expect_equal(path + " type", g["type"], 5)
    expect_equal(path + " length", g["length"], 372)
    got_board = [g["board"][r * 9 + c] for r in range(8) for c in range(8)]
    want_board = [want["board"][r * 9 + c] for r in range(8) for c in range(8)]
    if got_board != want_board:
        raise Failure("%s board: got %r, want %r" % (path, got_board, want_board))
    for key, value in want.items():
        if key != "board":
            expect_equal(path + " " + key, g[key], value)
    return g


def rows_of(moves):
    """Move list rows from the move texts in playing order, white first."""
    rows = []
    for i in range(0, len(moves), 2):
        pair = moves[i:i + 2] + [""] * (2 - len(moves[i:i + 2]))
        rows.append((str(i // 2 + 1), pair[0], pair[1]))
    return rows


def lines_in_order(text, lines):
    have = [l.rstrip() for l in text.replace("\r", "").split("\n")]
    at = 0
    for line in lines:
        try:
            at = have.index(line, at) + 1
        except ValueError:
            return False
    return True


# ---------------------------------------------------------------- the games

# The first game: castling on both wings, en passant, a knight promotion,
# check, double check and mate. White (the server) and black take turns; each
# entry: from, to, how it is entered ('chat' or 'drag'), its move text.
GAME1 = [
    ("e2", "e4", "chat", "e2-e4"), ("d7", "d5", "drag", "d7-d5"),
    ("e4", "e5", "drag", "e4-e5"), ("f7", "f5", "chat", "f7-f5"),
    ("e5", "f6", "drag", "e5:f6"), ("b8", "c6", "drag", "Nb8-c6"),
    ("f6", "g7", "chat", "f6:g7"), ("c8", "e6", "chat", "Bc8-e6"),
    ("g7", "h8", "drag", "g7:h8K"), ("d8", "d7", "drag", "Qd8-d7"),
    ("g1", "f3", "drag", "Ng1-f3"), ("e8", "c8", "drag", "O-O-O"),
    ("f1", "e2", "chat", "Bf1-e2"), ("h7", "h6", "chat", "h7-h6"),
    ("e1", "g1", "drag", "O-O"), ("h6", "h5", "drag", "h6-h5"),
    ("b1", "a3", "chat", "Nb1-a3"), ("h5", "h4", "chat", "h5-h4"),
    ("a3", "c4", "drag", "Na3-c4"), ("h4", "h3", "drag", "h4-h3"),
    ("c4", "a5", "chat", "Nc4-a5"), ("g8", "f6", "chat", "Ng8-f6"),
    ("a5", "b7", "drag", "Na5:b7"), ("f6", "e4", "drag", "Nf6-e4"),
    ("e2", "a6", "chat", "Be2-a6"), ("f8", "g7", "chat", "Bf8-g7"),
    ("b7", "d6", "drag", "Nb7-d6++"), ("c8", "b8", "drag", "Kc8-b8"),
    ("d1", "e2", "chat", "Qd1-e2"), ("g7", "h6", "chat", "Bg7-h6"),
    ("e2", "b5", "drag", "Qe2-b5+"), ("b8", "a8", "drag", "Kb8-a8"),
    ("b5", "b7", "chat", "Qb5-b7#"),
]
GAME1_FEN = "k2r3N/pQpqp3/B1nNb2b/3p4/4n3/5N1p/PPPP1PPP/R1B2RK1"


def run(binary, root, shot_path, progs):
    t0 = time.monotonic()

    def start(label, args):
        p = Program(binary, label, root, args)
        progs.append(p)
        return p

    # ------------------------------------------------ pair 1
    port = free_port()
    server = start("server1", [str(port)])
    server.wait_main(r"^Korvax Chess , Listening\.\.\.$")
    client = start("client1", ["127.0.0.1", str(port)])
    client.wait_main(r"^Korvax Chess connected to ")
    expect_equal("client title", client.title(), "Korvax Chess connected to 127.0.0.1:%d" % port)
    server.wait_title(r"Korvax Chess connected to 127\.0\.0\.1:\d+")
    # the first game's dialog comes by itself: OK with the defaults
    server.answer(r"^Korvax Chess - New Game$", "Return")
    client.rotated = True
    server.find_board()
    client.find_board()
    client.wait_board({"e2": "w", "e7": "b", "a1": "w", "h8": "b"})

    server.chat("good luck from white")

    texts = []
    for i, (a, b, way, text) in enumerate(GAME1):
        mover, other = (server, client) if i % 2 == 0 else (client, server)
        if way == "chat":
            mover.chat("%s-%s" % (a, b))
        else:
            mover.drag(a, b)
        if text.endswith("h8K"):
            wid = mover.wait_window(r"^Korvax Chess - Pawn Promotion$")
            mover.keys(wid, "End", "Return")
            mover.wait_gone(wid)
        texts.append(text)
        expect = {b: "w" if mover is server else "b", a: None}
        other.wait_board(expect)
        mover.wait_board(expect)
        if i == 0:
            client.chat("thanks and good luck from black")
        if i == 7:
            # a refused draw offer from the server
            server.keys(server.main, "ctrl+d")
            server.answer("^Message$", "y")
            wid = client.box("Remote side offers draw. Accept ? ")
            client.keys(wid, "n")
            client.wait_gone(wid)
        if i == 12:
            # a wrong move by the client, taken back at its request
            client.drag("a7", "a6")
            server.wait_board({"a6": "b", "a7": None})
            client.menu(0, 4)
            client.answer("^Message$", "y")
            wid = server.box("Remote side wants to take back last move. Accept ? ")
            server.keys(wid, "y")
            server.wait_gone(wid)
            client.wait_board({"a7": "b", "a6": None})
            server.wait_board({"a7": "b", "a6": None})
    print("game 1 played in %.1f s" % (time.monotonic() - t0))

    # pixels: the queen that mates, the mated king, white's marker on the queen's from-square
    img = server.display.shot()
    expect_equal("server b7", server.piece_on(img, "b7"), "w")
    expect_equal("server a8", server.piece_on(img, "a8"), "b")
    expect_equal("server marker on b5", pixel(img, *server.centre("b5")), (255, 255, 255))
    img = client.display.shot()
    expect_equal("client b7", client.piece_on(img, "b7"), "w")
    expect_equal("client marker on b5", pixel(img, *client.centre("b5")), (255, 255, 255))
    if shot_path:
        server.display.save_shot(os.path.join(root, "left.png"))
        client.display.save_shot(os.path.join(root, "right.png"))
        subprocess.run(["convert", os.path.join(root, "left.png"), os.path.join(root, "right.png"),
                        "+append", "-resize", "50%", shot_path], check=True)

    game1 = {"board": board_from_fen(GAME1_FEN), "sideToMove": 1, "whiteMoveCount": 17,
             "blackMoveCount": 16, "whiteMinutes": 10, "blackMinutes": 10, "incrementSeconds": 2,
             "rows": rows_of(texts)}
    server.save(os.path.join(server.dir, "game1.chess"))
    check_game(os.path.join(server.dir, "game1.chess"), dict(game1, saverColour=0, kingMoved=0,
                                                             rookMovedCol0=0, rookMovedCol7=0))
    # castling leaves the flags alone; black's later king steps set its own
    client.save(os.path.join(client.dir, "game1.chess"))
    check_game(os.path.join(client.dir, "game1.chess"), dict(game1, saverColour=1, kingMoved=1,
                                                             rookMovedCol0=0, rookMovedCol7=0))

    # an accepted draw offer from the client ends the game
    client.keys(client.main, "ctrl+d")
    client.answer("^Message$", "y")
    wid = server.box("Remote side offers draw. Accept ? ")
    server.keys(wid, "y")
    server.wait_gone(wid)
    server.expect_log(["<white> good luck from white", "<black> thanks and good luck from black",
                       "***<Game>*** Draw offer rejected !", "***<Game>*** Mate!",
                       "***<Game>*** 1/2-1/2"])
    client.expect_log(["***<Game>*** Your server has set the options to these :",
                       "<white> good luck from white", "<black> thanks and good luck from black",
                       "***<Game>*** Mate!", "***<Game>*** Draw offer accepted !", "***<Game>*** 1/2-1/2"])

    # ------------------------------------------------ game 2: the server plays black; the client resigns
    server.keys(server.main, "ctrl+n")
    dialog_click(server, "^Korvax Chess - New Game$", [(11, 35, 60, 12)], "Return")
    server.rotated, client.rotated = True, False
    start_position = {"e2": "w", "e4": None, "g1": "w", "e7": "b", "b8": "b", "b5": None}
    server.wait_board(start_position)
    client.wait_board(start_position)
    game2 = [(client, "e2", "e4", "drag"), (server, "e7", "e5", "chat"),
             (client, "g1", "f3", "chat"), (server, "b8", "c6", "drag")]
    play_moves(client, server, game2)
    saved2 = os.path.join(server.dir, "game2.chess")
    server.save(saved2)
    check_game(saved2, {
        "board": board_from_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R"),
        "sideToMove": 0, "saverColour": 1, "whiteMoveCount": 2, "blackMoveCount": 2,
        "whiteMinutes": 10, "blackMinutes": 10, "incrementSeconds": 2,
        "kingMoved": 0, "rookMovedCol0": 0, "rookMovedCol7": 0,
        "rows": [("1", "e2-e4", "e7-e5"), ("2", "Ng1-f3", "Nb8-c6")]})
    client.keys(client.main, "ctrl+r")
    client.answer("^Message$", "y")
    client.expect_log(["***<Game>*** 1/2-1/2", "***<Game>*** 0-1"])
    server.expect_log(["***<Game>*** 1/2-1/2", "***<Game>*** Remote side resigned !", "***<Game>*** 1-0"])

    # ------------------------------------------------ game 3: blitz with no minutes; white's time runs out
    server.keys(server.main, "ctrl+n")
    dialog_click(server, "^Korvax Chess - New Game$", [(156, 48, 60, 12), (123, 25, 28, 12)],
                 "ctrl+a", "0", "Return")
    server.rotated, client.rotated = False, True
    for p in (server, client):
        wid = p.box("Black is winner : White Timeout !")
        p.keys(wid, "Return")
        p.wait_gone(wid)
    # the game is over on both PCs: a move typed now is a chat line
    server.chat("e2-e4")
    client.expect_log(["***<Game>*** 0-1", "<white> e2-e4"])
    client.chat("e7-e5")
    server.expect_log(["***<Game>*** 1-0", "<white> e2-e4", "<black> e7-e5"])
    for p in (server, client):
        p.stop()
    print("first pair done in %.1f s" % (time.monotonic() - t0))

    # ------------------------------------------------ pair 2: load the saved game and play on
    port = free_port()
    server = start("server2", [str(port)])
    server.wait_main(r"^Korvax Chess , Listening\.\.\.$")
    client = start("client2", ["127.0.0.1", str(port)])
    client.wait_main(r"^Korvax Chess connected to ")
    server.wait_title(r"Korvax Chess connected to 127\.0\.0\.1:\d+")
    server.answer(r"^Korvax Chess - New Game$", "Return")
    server.rotated, client.rotated = False, True
    server.find_board()
    client.find_board()
    server.choose_file(6, "^Open$", saved2)
    client.expect_log(["***<Game>*** Your server has loaded an existing game."])
    loaded = {"e4": "w", "e2": None, "f3": "w", "c6": "b", "e5": "b"}
    server.wait_board(loaded)
    client.wait_board(loaded)
    play_moves(client, server, [(client, "f1", "c4", "drag"), (server, "g8", "f6", "chat"),
                                (client, "d2", "d3", "chat")])
    saved3 = os.path.join(server.dir, "game3.chess")
    server.save(saved3)
    check_game(saved3, {
        "board": board_from_fen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R"),
        "sideToMove": 1, "saverColour": 1, "whiteMoveCount": 4, "blackMoveCount": 3,
        "rows": [("1", "e2-e4", "e7-e5"), ("2", "Ng1-f3", "Nb8-c6"), ("3", "Bf1-c4", "Ng8-f6"),
                 ("4", "d2-d3", "")]})
    print("second pair done in %.1f s" % (time.monotonic() - t0))


def play_moves(white, black, moves):
    """Plays (mover, from, to, 'drag' or 'chat') in turn; each move must show on both boards."""
    for mover, a, b, way in moves:
        mover.drag(a, b) if way == "drag" else mover.chat(a + "-" + b)
        expect = {b: "w" if mover is white else "b", a: None}
        white.wait_board(expect)
        black.wait_board(expect)


def dialog_click(prog, regex, controls, *keys):
    """Clicks controls of a template dialog, given in dialog units, then presses keys."""
    wid = prog.wait_window(regex)
    x, y, w, h = prog.display.geometry(wid)
    bx, by = w * 4 / 240.0, h * 8 / 134.0   # the new-game dialog is 240 x 134 units
    prog.display.xdo("windowfocus", "--sync", wid)
    for cx, cy, cw, chh in controls:
        px = x + int(cx * bx / 4 + 0.5) + 8
        py = y + int((cy + chh / 2) * by / 8 + 0.5)
        prog.display.xdo("mousemove", "--sync", px, py, "click", 1)
    if keys:
        prog.display.xdo("key", "--clearmodifiers", "--delay", 20, *keys)
    prog.wait_gone(wid)


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    binary = os.path.abspath(args[0])
    shot = None
    keep = "--keep" in args
    if "--shot" in args:
        shot = os.path.abspath(args[args.index("--shot") + 1])
    # a test runner's time-out ends us with SIGTERM: the programs and displays go too
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: terminated"))
    root = tempfile.mkdtemp(prefix="kchess-e2e-")
    progs = []
    start = time.monotonic()
    try:
        run(binary, root, shot, progs)
        print("PASS in %.1f s" % (time.monotonic() - start))
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        for p in progs:
            try:
                p.display.save_shot(os.path.join(root, p.label + "-fail.png"))
            except Exception:
                pass
        print("scratch folder kept: " + root)
        keep = True
        return 1
    finally:
        for p in progs:
            p.stop()
        if not keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
