#!/usr/bin/env python3
"""Plays a folder of SWF image tests with swf_snapshot and compares the
pictures with the expected ones; see swf_conformance.sh."""
import argparse
import os
import struct
import subprocess
import sys
import tomllib
import zlib

RMSE_LIMIT = 0.012  # where a test gives no tolerance


def read_png(path):
    """Returns (width, height, RGBA bytes): 8-bit or palette/grey of fewer
    bits, not interlaced."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, palette, trns = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    if interlace or not (depth == 8 or (depth < 8 and channels == 1)):
        raise ValueError(f"PNG depth {depth}, interlace {interlace} not read")
    raw = zlib.decompress(idat)
    stride = (w * channels * depth + 7) // 8
    bpp = max(1, channels * depth // 8)
    prev = bytearray(stride)
    out = []
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        samples = bytes(line) if depth == 8 else unpack_bits(line, depth, w, ctype == 0)
        out.append(to_rgba(samples, ctype, palette, trns))
    return w, h, b"".join(out)


def unpack_bits(line, depth, w, grey):
    """Samples of 1, 2 or 4 bits as bytes; grey levels stretched to 0..255."""
    mask, scale = (1 << depth) - 1, 255 // ((1 << depth) - 1)
    out = bytearray()
    for x in range(w):
        bit = x * depth
        v = (line[bit // 8] >> (8 - depth - bit % 8)) & mask
        out.append(v * scale if grey else v)
    return bytes(out)


def to_rgba(line, ctype, palette, trns):
    if ctype == 6:
        return line
    px = bytearray()
    if ctype == 2:
        for i in range(0, len(line), 3):
            px += line[i:i + 3] + b"\xff"
    elif ctype == 0:
        for g in line:
            px += bytes((g, g, g, 255))
    elif ctype == 4:
        for i in range(0, len(line), 2):
            px += bytes((line[i], line[i], line[i], line[i + 1]))
    else:
        for k in line:
            alpha = trns[k] if trns and k < len(trns) else 255
            px += palette[3 * k:3 * k + 3] + bytes((alpha,))
    return bytes(px)


def read_pam(path):
    data = open(path, "rb").read()
    head, _, body = data.partition(b"ENDHDR\n")
    fields = dict(l.split(b" ", 1) for l in head.splitlines()[1:] if b" " in l)
    return int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]), body


def write_png(path, w, h, rgba):
    rows = b"".join(b"\x00" + rgba[y * w * 4:(y + 1) * w * 4] for y in range(h))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def outliers(ours, ref, tolerance):
    diff = bytes(abs(x - y) for x, y in zip(ours, ref))
    n = 0
    for i in range(0, len(diff), 4):
        if max(diff[i:i + 4]) > tolerance:
            n += 1
    return n


def rmse(ours, ref):
    total = sum((x - y) ** 2 for x, y in zip(ours, ref))
    return (total / max(1, len(ref))) ** 0.5 / 255


def judge(ours, ref, spec):
    """(passed, detail) by the test's checks, or by RMSE without them."""
    checks = spec.get("checks") or ([spec] if "tolerance" in spec or "max_outliers" in spec else [])
    if not checks:
        r = rmse(ours, ref)
        return r <= RMSE_LIMIT, f"rmse {r * 100:.2f} % (limit {RMSE_LIMIT * 100:.1f} %)"
    worst = ""
    ok = True
    for c in checks:
        tol, most = c.get("tolerance", 0), c.get("max_outliers", 0)
        n = outliers(ours, ref, tol)
        if n > most:
            ok = False
        worst += f"{n}/{most} over {tol}; "
    return ok, "outliers " + worst.rstrip("; ") + f"; rmse {rmse(ours, ref) * 100:.2f} %"


def run_test(folder, root, snapshot, out_dir, tmp):
    toml = tomllib.load(open(os.path.join(folder, "test.toml"), "rb"))
    frames = int(toml.get("num_frames", toml.get("num_ticks", 1)))
    images = toml.get("image_comparisons") or {}
    names = sorted(images) or [p[:-len(".expected.png")] for p in sorted(os.listdir(folder))
                                if p.endswith(".expected.png")]
    results = []
    rel = os.path.relpath(folder, root)
    for name in names:
        spec = images.get(name, {})
        trigger = spec.get("trigger", frames)
        at = frames if not isinstance(trigger, int) or trigger <= 0 else trigger
        ref_path = os.path.join(folder, name + ".expected.png")
        label = f"{rel}/{name}"
        try:
            w, h, ref = read_png(ref_path)
        except (OSError, ValueError, KeyError, zlib.error) as e:
            results.append(("ERROR", label, at, f"reference: {e}"))
            continue
        pam = os.path.join(tmp, "ours.pam")
        run = subprocess.run([snapshot, "--background", os.path.join(folder, "test.swf"), pam,
                              f"{w}x{h}", "0", str(at)], capture_output=True, text=True, timeout=300)
        if run.returncode not in (0, 3):
            results.append(("ERROR", label, at, run.stderr.strip() or f"exit {run.returncode}"))
            continue
        _, _, ours = read_pam(pam)
        passed, detail = judge(ours, ref, spec)
        if run.returncode == 3:
            detail += "; " + run.stderr.strip()
        if out_dir:
            dest = os.path.join(out_dir, rel)
            os.makedirs(dest, exist_ok=True)
            write_png(os.path.join(dest, name + ".ours.png"), w, h, ours)
        results.append(("PASS" if passed else "FAIL", label, at, detail))
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--out")
    ap.add_argument("--snapshot", required=True)
    ap.add_argument("--tmp", required=True)
    a = ap.parse_args()
    folders = sorted(d for d, _, files in os.walk(a.dir) if "test.swf" in files and "test.toml" in files)
    counts = {"PASS": 0, "FAIL": 0, "ERROR": 0}
    for folder in folders:
        for verdict, label, at, detail in run_test(folder, a.dir, a.snapshot, a.out, a.tmp):
            counts[verdict] += 1
            print(f"{verdict:5} {label}  frame {at}  {detail}", flush=True)
    total = sum(counts.values())
    print(f"summary: {counts['PASS']} of {total} images pass, {counts['FAIL']} fail, "
          f"{counts['ERROR']} errors, in {len(folders)} movies")
    return 0 if counts["PASS"] == total else 1


if __name__ == "__main__":
    sys.exit(main())
