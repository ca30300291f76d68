"""orca_client.py TMP HERE: a blind user's journey through the running wizard with the real
Orca, keyboard only, checked against what Orca says (the "SPEECH OUTPUT" lines of its debug
log). Starts Orca (orca_launch.py), signals TMP/orca-ready once Orca has spoken so the test
starts the wizard, gives the wizard's window the keyboard, then types as the user would
(xdotool) and waits for each expected utterance, never for a fixed time. TMP is the smoke
machine's folder: creating TMP/go-node and TMP/go-npx lets the fake node and npx go on.
Everything Orca said is written to TMP/said.txt.
"""

import os
import re
import subprocess
import sys
import time

TMP, HERE = sys.argv[1], sys.argv[2]
LOG = os.path.join(TMP, "orca.log")
said = []  # every utterance so far, in order
# "SPEECH OUTPUT: 'text'", then what Orca adds: its voice settings, a voice's name.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(\{[^}]*\})?\s*(voice=\S+)?\s*$")
pos = 0
orca = None


def say(*args):
    print(*args, flush=True)


def read():
    global pos
    try:
        with open(LOG, "rb") as f:
            f.seek(pos)
            data = f.read()
    except FileNotFoundError:
        return
    end = data.rfind(b"\n")
    if end < 0:
        return
    pos += end + 1
    for line in data[: end + 1].decode("utf-8", "replace").splitlines():
        m = SPOKEN.search(line)
        if m:
            said.append(m.group(1).strip())
            say("  orca:", m.group(1).strip())


def fail(why):
    read()
    say("FAIL:", why)
    say("Orca's last words:", said[-8:])
    sys.exit(1)


def wait_said(what, since, seconds=20):
    """Waits until Orca has said something containing what ("=text": exactly text) after
    utterance since; gives the index after it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        read()
        for i in range(since, len(said)):
            if said[i] == what[1:] if what.startswith("=") else what in said[i]:
                return i + 1
        if orca.poll() is not None:
            fail("Orca ended (status %s) before it said %r" % (orca.returncode, what))
        time.sleep(0.05)
    fail("Orca did not say %r within %d s" % (what, seconds))


def key(name, *expect):
    """Types a key and waits for each expected utterance in turn; gives where it stopped."""
    since = len(said)
    say("key:", name)
    subprocess.run(["xdotool", "key", name], check=True)
    for e in expect:
        since = wait_said(e, since)
    return since


def touch(name):
    open(os.path.join(TMP, name), "w").close()


home = os.path.join(TMP, "orca-home")
conf = os.path.join(home, "config", "speech-dispatcher")
os.makedirs(conf, exist_ok=True)
# Speech goes to a null device: speech-dispatcher's dummy voice, ALSA's null output.
with open(os.path.join(conf, "speechd.conf"), "w") as f:
    f.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "alsa"\n'
            "Timeout 2\n")
with open(os.path.join(home, ".asoundrc"), "w") as f:
    f.write("pcm.!default { type null }\nctl.!default { type null }\n")
env = dict(os.environ, HOME=home, GSETTINGS_BACKEND="memory",
           XDG_CONFIG_HOME=os.path.join(home, "config"),
           XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
           PATH="/usr/bin:/bin")
orca = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "orca_launch.py"), LOG], env=env,
                        stdout=open(os.path.join(TMP, "orca.out"), "w"), stderr=subprocess.STDOUT)
try:
    wait_said("Screen reader on", 0, 60)
    touch("orca-ready")
    found = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                            "--name", "^Quorvex Setup$"], capture_output=True, text=True)
    if not found.stdout.split():
        fail("the wizard's window did not appear")
    wid = found.stdout.split()[0]
    # What a window manager does when a window maps: it gets the keyboard.
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)

    say("-- launch")
    at = wait_said("Quorvex Setup frame", 0)
    at = wait_said("Cursor check box checked", at)

    say("-- a Tab walk")
    key("Tab", "ChatGPT check box checked")
    key("Tab", "Claude check box checked")
    key("Tab", "VS Code check box checked")
    key("Tab", "I accept the terms of the License Agreement check box not checked")

    say("-- where am I on the licence box")
    key("KP_Enter", "I accept the terms of the License Agreement check box not checked")
    # Had the key reached the wizard, the box would be ticked and Space would untick it
    # ("not checked"); the box ticks now, by the user's own key.
    key("space", "=checked")

    say("-- the licence dialog")
    key("Tab", "License Agreement link")
    key("Return", "License Agreement dialog", "Close dialog push button")
    key("Tab", "1. Who you are contracting with")
    key("Down", "2. What this installer is")
    key("End", "14. Changes and contact")
    key("Escape", "License Agreement link")

    say("-- the install")
    key("Tab", "Cancel push button")
    key("Tab", "Install MCP push button")
    key("Return", "Checking Node.js")
    touch("go-node")
    wait_said("Downloading MCP package", len(said) - 1, 30)
    touch("go-npx")
    at = wait_said("Installation complete", len(said) - 1, 30)
    wait_said("push button", at - 1)

    say("-- finish")
    for _ in range(12):
        since = key("Tab")
        got = wait_said("push button", since)
        if "Finish push button" in said[got - 1]:
            break
    else:
        fail("Tab never reached Finish")
    key("Return")
    say("PASS: the journey was spoken")
finally:
    read()
    with open(os.path.join(TMP, "said.txt"), "w") as f:
        f.write("\n".join(said) + "\n")
    orca.terminate()
    try:
        orca.wait(20)
    except subprocess.TimeoutExpired:
        orca.kill()
        orca.wait()
