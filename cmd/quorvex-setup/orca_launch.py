"""orca_launch.py LOG: runs Debian's Orca with its debug log in LOG, written line by line.

Orca opens its debug file block-buffered, so a test waiting for a spoken line would see it
only much later; and it refuses to start while any other process of the user is named orca
(another test's, a developer's own). Both are Orca's launcher's choices, not the reader's: the
launcher is loaded as a module and those two of its helpers are replaced; the rest is Orca's.
"""

import builtins
import importlib.machinery
import importlib.util
import sys

log = sys.argv[1]
loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
spec = importlib.util.spec_from_loader("orca_launcher", loader)
launcher = importlib.util.module_from_spec(spec)
loader.exec_module(launcher)
launcher.otherOrcas = lambda: []
launcher.setProcessName = lambda name: True
real_open = builtins.open


def line_buffered_log(path, mode="r", *args, **kwargs):
    if path == log:
        return real_open(path, mode, buffering=1, encoding="utf-8", errors="replace")
    return real_open(path, mode, *args, **kwargs)


launcher.open = line_buffered_log
sys.argv = ["orca", "--debug-file=" + log]
sys.exit(launcher.main())
