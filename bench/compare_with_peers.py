#!/usr/bin/env python3
"""Pelta's CPU cost beside LSP's stereo compressor, through the same host.

Makes a 60 s stereo file of music-like material with dynamics (and a silent
one), renders each through pelta-render with Pelta at 1x, 2x, 4x and 8x in the
"Stereo" mode and with LSP's stereo compressor (Debian package lsp-plugins-vst),
both with their thresholds low enough to compress throughout, at the same block
size, several runs each. Prints each one's CPU time per stereo frame and
Pelta's ratio to LSP.

CPU time is the user + system time of the pelta-render process (wait4); the
cases run in turns and each one's fastest run counts, so that other load on the
machine disturbs them alike and as little as possible. From it the script
subtracts the time of the same render through a plug-in that
only delays the signal (tests/render/fake_vst_delay.so from the build), so the
figures are the plug-ins' own processing: file decoding and encoding, loading
and the host's loop are the same in every case and cancel out.

With --compare DIR, Pelta from another build (say, of an earlier commit) runs
in the same turns through the same host, so that the two builds' figures come
from one run side by side.

Usage: bench/compare_with_peers.py [--build DIR] [--compare DIR] [--runs N] [--block N]
"""
import argparse
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
SECONDS = 60
# The bar: Pelta's cost at most this many times LSP's, by factor.
BAR = {"1x": 0.8, "4x": 2.0, "8x": 3.5}
LSP_CANDIDATES = [
    "/usr/lib/vst/lsp-plugins/compressor-stereo.so",
    "/usr/lib/lxvst/lsp-plugins/compressor-stereo.so",
]


def music(frames):
    """Drums, bass and chords with verse/chorus dynamics and a quiet break, as
    interleaved 24-bit stereo samples."""
    rng = random.Random(6)
    out = bytearray()
    two_pi = 2 * math.pi
    chords = [(220.0, 277.18, 329.63), (196.0, 246.94, 293.66), (174.61, 220.0, 261.63), (164.81, 207.65, 246.94)]
    for n in range(frames):
        t = n / RATE
        bar = int(t / 2)
        section = (bar // 4) % 4  # quiet verse, loud chorus, break, loud chorus
        level = (0.35, 1.0, 0.08, 0.9)[section]
        beat = t % 0.5
        kick = math.exp(-beat * 30) * math.sin(two_pi * 55 * beat * (1 + 2 * math.exp(-beat * 40)))
        off = (t + 0.25) % 0.5
        snare = math.exp(-off * 40) * (rng.random() * 2 - 1) if section != 2 else 0.0
        hat = math.exp(-(t % 0.125) * 120) * (rng.random() * 2 - 1) * 0.3
        c = chords[bar % 4]
        pad = sum(math.sin(two_pi * f * t) for f in c) / 3
        bass = math.sin(two_pi * c[0] / 4 * t) * (0.6 + 0.4 * math.exp(-beat * 8))
        left = level * (0.5 * kick + 0.3 * snare + 0.1 * hat + 0.25 * pad + 0.3 * bass)
        right = level * (0.5 * kick + 0.25 * snare + 0.15 * hat + 0.2 * pad * math.cos(two_pi * 0.2 * t) + 0.3 * bass)
        for v in (left, right):
            s = max(-8388607, min(8388607, int(round(v * 0.7 * 8388607))))
            out += struct.pack("<i", s)[:3]
    return bytes(out)


def write_wav(path, frames, silent):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(bytes(6 * frames) if silent else music(frames))


def cpu_seconds(command):
    """User + system CPU time of one run, and its standard output."""
    with tempfile.TemporaryFile() as log:
        proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        log.seek(0)
        text = log.read().decode(errors="replace")
    if proc.returncode != 0:
        sys.exit("render failed: " + " ".join(command) + "\n" + text)
    return usage.ru_utime + usage.ru_stime, text


def rms_change(text):
    """Output RMS minus input RMS (dB, left channel) from pelta-render's summary."""
    def rms(kind):
        m = re.search(r"^\s*%s\s+left\s+(\S+)\s+(\S+)" % kind, text, re.M)
        return float(m.group(2)) if m else float("nan")
    return rms("output") - rms("input")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"), help="build directory (default: build)")
    parser.add_argument("--runs", type=int, default=5, help="runs per case; the fastest counts (default 5)")
    parser.add_argument("--block", type=int, default=512, help="frames per block (default 512)")
    parser.add_argument("--lsp", help="LSP's stereo compressor VST2 library (default: searched)")
    parser.add_argument("--compare", help="another build directory whose Pelta runs beside this one's")
    args = parser.parse_args()

    render = os.path.join(args.build, "render", "pelta-render")
    pelta = os.path.join(args.build, "vst2", "Pelta.so")
    baseline = os.path.join(args.build, "tests", "render", "fake_vst_delay.so")
    lsp = args.lsp or next((p for p in LSP_CANDIDATES if os.path.exists(p)), None)
    for path, what in ((render, "pelta-render"), (pelta, "the Pelta plug-in"), (baseline, "fake_vst_delay.so")):
        if not os.path.exists(path):
            sys.exit("%s not found at %s: build the project first (--build DIR)" % (what, path))
    if not lsp:
        sys.exit("LSP's compressor-stereo.so not found: apt-get install lsp-plugins-vst, or pass --lsp PATH")

    frames = RATE * SECONDS
    work = tempfile.mkdtemp(prefix="pelta-peers-")
    files = {"music": os.path.join(work, "music.wav"), "silence": os.path.join(work, "silence.wav")}
    print("Making %d s test files in %s ..." % (SECONDS, work), flush=True)
    write_wav(files["music"], frames, silent=False)
    write_wav(files["silence"], frames, silent=True)
    output = os.path.join(work, "out.wav")

    common = ["--block", str(args.block), "--precision", "32"]
    other = os.path.join(args.compare, "vst2", "Pelta.so") if args.compare else None
    if other and not os.path.exists(other):
        sys.exit("the Pelta plug-in not found at %s" % other)
    pelta_cases = [("", pelta)] + ([(" (compared)", other)] if other else [])
    cases = [("delay only (baseline)", baseline, [])]
    for factor in ("1x", "2x", "4x", "8x"):
        for label, plugin in pelta_cases:
            cases.append(("Pelta " + factor + label, plugin,
                          ["--set", "St.mode=Stereo", "--set", "Oversmpl=" + factor, "--set", "Thresh.=-30"]))
    cases.append(("LSP compressor stereo", lsp, ["--set", "al=-30"]))

    print("block %d frames, %d runs per case taken in turns, the fastest counts; CPU time per stereo frame,"
          % (args.block, args.runs))
    print("net = minus the delay-only baseline")
    for kind in ("music", "silence"):
        times = {name: [] for name, _, _ in cases}
        texts = {}
        for _ in range(args.runs):
            for name, plugin, settings in cases:
                seconds, texts[name] = cpu_seconds([render, "--plugin", plugin] + common + settings + [files[kind], output])
                times[name].append(seconds)
        print("\n%s:" % kind)
        print("  %-24s %12s %12s %11s" % ("", "CPU ns/frame", "net ns/frame", "RMS change"))
        base = min(times[cases[0][0]]) / frames * 1e9
        net = {}
        for name, plugin, _ in cases:
            per_frame = min(times[name]) / frames * 1e9
            net[name] = max(per_frame - base, 0.0)
            change = rms_change(texts[name])
            net_text = "%12.1f" % net[name] if plugin != baseline else "%12s" % "-"
            change_text = "%8.1f dB" % change if math.isfinite(change) else "%11s" % "-"
            print("  %-24s %12.1f %s %s" % (name, per_frame, net_text, change_text), flush=True)
        lsp_cost = net["LSP compressor stereo"]
        for label, _ in pelta_cases:
            print("  Pelta%s / LSP:" % label, end="")
            for factor in ("1x", "2x", "4x", "8x"):
                ratio = net["Pelta " + factor + label] / lsp_cost if lsp_cost > 0 else float("inf")
                bar = BAR.get(factor)
                verdict = "" if kind == "silence" or bar is None else (" (bar %.1f: %s)" % (bar, "met" if ratio <= bar else "NOT met"))
                print("  %s %.2f%s" % (factor, ratio, verdict), end="")
            print()
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)


if __name__ == "__main__":
    main()
