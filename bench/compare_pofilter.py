#!/usr/bin/python3
"""Function 44 against pofilter (Debian's translate-toolkit) on real
translations: the machine's zh_CN catalogs (/usr/share/locale/zh_CN/
LC_MESSAGES/*.mo) made into one dictionary, with SPOILED entries (300)
spoiled, seeded, the ways that break games: a conversion dropped or changed,
a brace placeholder dropped, a tag dropped, a line break added or removed, a
final blank or line break dropped.

    bench/compare_pofilter.py PXDICT WORK_DIR [SPOILED] [SEED]

Prints how many of the spoiled entries each tool catches, and how many of
the untouched ones each flags, counting for function 44 only the checks that
pofilter's tests also make (placeholders, tags, line breaks, blanks at the
ends, escapes, control codes); and what function 44 flags that pofilter does
not, by check, with a few of each to read. Needs `pofilter` and its Python
modules (translate-toolkit); exits 77 when they or the catalogs are missing.
"""

import glob
import os
import random
import re
import struct
import subprocess
import sys
from collections import Counter

POFILTER_TESTS = ["printf", "pythonbraceformat", "xmltags", "newlines", "endwhitespace", "startwhitespace",
                  "escapes", "tabs"]
# The reasons of function 44 whose checks pofilter makes too.
COMPARABLE = {
    "占位符不一致": "printf", "花括号占位符不一致": "braces", "标签不一致": "tags", "换行数量不一致": "line breaks",
    "结尾换行不一致": "line breaks", "开头空白不一致": "blanks", "结尾空白不一致": "blanks", "转义不一致": "escapes",
    "控制字符不一致": "controls",
}
PRINTF = re.compile(r"%(?:\d+\$)?[-+#0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t|q)?[diouxXeEfgGcspn]")
BRACE = re.compile(r"\{[A-Za-z0-9_]*\}")
CLOSE_TAG = re.compile(r"</[A-Za-z][^<>]*>")


def read_mo(path):
    """The (msgid, msgstr) pairs of a .mo file: singular forms, no header."""
    data = open(path, "rb").read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, ids, strs = struct.unpack(order + "4I", data[4:20])
    pairs = []
    for k in range(count):
        id_len, id_at = struct.unpack(order + "2I", data[ids + 8 * k: ids + 8 * k + 8])
        str_len, str_at = struct.unpack(order + "2I", data[strs + 8 * k: strs + 8 * k + 8])
        msgid = data[id_at: id_at + id_len].split(b"\0")[0]
        msgstr = data[str_at: str_at + str_len].split(b"\0")[0]
        if b"\x04" in msgid:
            msgid = msgid.split(b"\x04", 1)[1]
        try:
            pairs.append((msgid.decode("utf-8"), msgstr.decode("utf-8")))
        except UnicodeDecodeError:
            pass
    return pairs


def load_catalogs():
    pairs = []
    for path in sorted(glob.glob("/usr/share/locale/zh_CN/LC_MESSAGES/*.mo")):
        for eng, chi in read_mo(path):
            if not eng or not chi or "kqmrt_res_" in eng + chi or "\r" in eng + chi:
                continue
            try:
                eng.encode("gbk")
                chi.encode("gbk")
            except UnicodeEncodeError:
                continue
            pairs.append((eng, chi))
    return pairs


def spoil_ways(eng, chi):
    """The ways to spoil a translation, each changing what ENG and CHI agree
    in: a spoiling that mended an old fault would not be one."""
    ways = []
    tokens = [m for m in PRINTF.finditer(chi) if not chi[: m.start()].endswith("%")]
    if tokens:
        t = random.choice(tokens)
        ways.append(("conversion dropped", chi[: t.start()] + chi[t.end():]))
        letter = t.group()[-1]
        ways.append(("conversion changed", chi[: t.end() - 1] + ("d" if letter == "s" else "s") + chi[t.end():]))
    braces = list(BRACE.finditer(chi))
    if braces:
        b = random.choice(braces)
        ways.append(("brace placeholder dropped", chi[: b.start()] + chi[b.end():]))
    closes = list(CLOSE_TAG.finditer(chi))
    if closes:
        c = random.choice(closes)
        ways.append(("tag dropped", chi[: c.start()] + chi[c.end():]))
    same_breaks = eng.count("\n") == chi.count("\n") and eng.endswith("\n") == chi.endswith("\n")
    if "\n" in chi and same_breaks:
        i = chi.index("\n")
        ways.append(("line break removed", chi[:i] + chi[i + 1:]))
    if len(chi) > 4 and same_breaks:
        i = random.randrange(1, len(chi) - 1)
        if chi[i - 1] != "%" and chi[i - 1] != "\\":
            ways.append(("line break added", chi[:i] + "\n" + chi[i:]))
    if chi.endswith(("\n", " ")) and eng[-1:] == chi[-1:]:
        ways.append(("final blank or line break dropped", chi[:-1]))
    return ways


def write_dictionary(pairs, path):
    with open(path, "wb") as out:
        out.write(b"catalogs\r\n")
        for number, (eng, chi) in enumerate(pairs):
            entry = (f"\r\nkqmrt_res_No.{number:08d}\r\nkqmrt_res_ENG_Start\r\n{eng}\r\nkqmrt_res_ENG_End\r\n"
                     f"kqmrt_res_CHI_Start\r\n{chi}\r\nkqmrt_res_CHI_End\r\n"
                     f"kqmrt_res_Remark00_Start\r\n\r\nkqmrt_res_Remark00_End\r\n")
            out.write(entry.replace("\n", "\r\n").replace("\r\r\n", "\r\n").encode("gbk"))
        out.write(b"\r\n\r\n\r\nkqmrt_res_All_End\r\n")


def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


def write_po(pairs, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for number, (eng, chi) in enumerate(pairs):
            out.write(f'msgctxt "{number}"\nmsgid {po_quote(eng)}\nmsgstr {po_quote(chi)}\n\n')


def flagged_by_pxdict(pxdict, dictionary, output):
    subprocess.run([pxdict, "run", "44", "--dict01", dictionary, "--output", output, "--yes", "--quiet"],
                   check=True, stdout=subprocess.DEVNULL)
    text = open(output, "rb").read().decode("gbk", errors="replace")
    flagged = {}
    for remark in re.findall(r"kqmrt_res_Remark00_Start\r\n(.*?)\r\nkqmrt_res_Remark00_End", text, re.S):
        number = int(re.search(r"原编号：(\d{8})", remark).group(1))
        checks = {COMPARABLE[line.split("：")[0]] for line in remark.split("\r\n")
                  if line.split("：")[0] in COMPARABLE}
        if checks:
            flagged[number] = (checks, remark)
    return flagged


def flagged_by_pofilter(po_path, output):
    subprocess.run(["pofilter", "--progress=none"] + [f"--test={t}" for t in POFILTER_TESTS] + [po_path, output],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return {int(n) for n in re.findall(r'^msgctxt "(\d+)"', open(output, encoding="utf-8").read(), re.M)}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pxdict, work = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    random.seed(int(sys.argv[4]) if len(sys.argv) > 4 else 44)
    if subprocess.run(["sh", "-c", "command -v pofilter"], stdout=subprocess.DEVNULL).returncode != 0:
        print("pofilter is missing (translate-toolkit); the comparison is left out")
        sys.exit(77)
    pairs = load_catalogs()
    if not pairs:
        print("no zh_CN catalogs on this machine; the comparison is left out")
        sys.exit(77)
    spoiled = {}
    candidates = list(range(len(pairs)))
    random.shuffle(candidates)
    for number in candidates:
        if len(spoiled) == count:
            break
        ways = spoil_ways(*pairs[number])
        if ways:
            kind, chi = random.choice(ways)
            pairs[number] = (pairs[number][0], chi)
            spoiled[number] = kind
    os.makedirs(work, exist_ok=True)
    dictionary, po = os.path.join(work, "catalogs.txt"), os.path.join(work, "catalogs.po")
    write_dictionary(pairs, dictionary)
    write_po(pairs, po)
    ours = flagged_by_pxdict(pxdict, dictionary, os.path.join(work, "flagged.txt"))
    theirs = flagged_by_pofilter(po, os.path.join(work, "flagged.po"))

    untouched = len(pairs) - len(spoiled)
    print(f"  catalogs: {len(pairs)} translations, {len(spoiled)} spoiled")
    by_kind = Counter(spoiled.values())
    for kind, n in sorted(by_kind.items()):
        caught = sum(1 for k, v in spoiled.items() if v == kind and k in ours)
        caught_po = sum(1 for k, v in spoiled.items() if v == kind and k in theirs)
        print(f"    {kind:36} {n:4}  function 44 {caught:4}  pofilter {caught_po:4}")
    caught = sum(1 for k in spoiled if k in ours)
    caught_po = sum(1 for k in spoiled if k in theirs)
    print(f"  spoiled caught: function 44 {caught}/{len(spoiled)}, pofilter {caught_po}/{len(spoiled)}")
    for k in sorted(k for k in spoiled if k not in ours):
        print(f"    missed by function 44: {spoiled[k]}: {pairs[k][0]!r} -> {pairs[k][1]!r}")
    ours_sound = [k for k in ours if k not in spoiled]
    theirs_sound = [k for k in theirs if k not in spoiled]
    ratio = len(ours_sound) / len(theirs_sound) if theirs_sound else float("inf")
    print(f"  untouched flagged: function 44 {len(ours_sound)}/{untouched}, pofilter {len(theirs_sound)}/{untouched}"
          f" (ratio {ratio:.2f}, goal at most 0.50)")
    by_check = Counter(c for k in ours_sound for c in ours[k][0])
    for check, n in by_check.most_common():
        print(f"    function 44 on untouched, {check}: {n}")
    with open(os.path.join(work, "left.txt"), "w", encoding="utf-8") as left:
        for k in sorted(ours_sound):
            left.write(f"{k}\t{pairs[k][0]!r}\t{pairs[k][1]!r}\t{ours[k][1]!r}\n")
    print(f"  the untouched entries that function 44 flags: {os.path.join(work, 'left.txt')}")
    sys.exit(0 if caught == len(spoiled) and ratio <= 0.5 else 1)


main()
