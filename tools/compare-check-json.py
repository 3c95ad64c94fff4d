"""What tools/compare-check-json compares: two runs' JSON lines, file by file.

    compare-check-json.py OLD.jsonl NEW.jsonl          the files that differ, one a line
    compare-check-json.py --summary OLD.jsonl NEW.jsonl
    compare-check-json.py --again OLD NEW OLD-AGAIN NEW-AGAIN

A line is compared whole but for timing: the end's seconds, and the numbers
and words of the reasons that are measured in time after Play (an end, a
frame held, the moment a picture was read wrong). The rest must be the same:
the verdict, every code, every other parameter and word, the figures of
length and coverage (to the thousandth, the older build's precision).
"""
import json
import sys

# the reasons whose parameters hold seconds after Play
TIMED = {404, 420, 421, 422, 423, 501, 503, 504}


def normal(obj):
    o = dict(obj)
    o.pop("end_s", None)
    for figure in ("length_s", "coverage"):
        if isinstance(o.get(figure), (int, float)):
            o[figure] = round(o[figure], 3)
    for words, codes, params in (("reasons", "codes", "params"), ("warnings", "warning_codes", "warning_params")):
        if codes not in o:
            continue
        w, p = list(o.get(words, [])), list(o.get(params, []))
        for i, code in enumerate(o[codes]):
            if code in TIMED:
                if i < len(w):
                    w[i] = "<timed>"
                if i < len(p):
                    p[i] = "<timed>"
            elif i < len(p):
                p[i] = dict(p[i], numbers=[round(n, 6) if isinstance(n, float) else n for n in p[i]["numbers"]])
        o[words], o[params] = w, p
    return o


def lines(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            try:
                o = json.loads(line)
            except ValueError:
                out.setdefault("<unreadable>", []).append(line[:80])
                continue
            out[o.get("file", "<platform>")] = o
    return out


def differing(old, new):
    files = []
    for key in sorted(set(old) | set(new)):
        a, b = old.get(key), new.get(key)
        if a is None or b is None or normal(a) != normal(b):
            files.append(key)
    return files


def describe(key, a, b):
    if a is None or b is None:
        return "%s: only in the %s run" % (key, "new" if a is None else "old")
    na, nb = normal(a), normal(b)
    keys = [k for k in sorted(set(na) | set(nb)) if na.get(k) != nb.get(k)]
    return "%s: %s" % (key, "; ".join("%s %s -> %s" % (k, json.dumps(na.get(k)), json.dumps(nb.get(k))) for k in keys))


def main(argv):
    if argv[0] == "--summary":
        old, new = lines(argv[1]), lines(argv[2])
        files = [k for k in old if k != "<platform>"]
        same_codes = sum(1 for k in files if k in new and old[k].get("codes") == new[k].get("codes")
                         and old[k].get("verdict") == new[k].get("verdict"))
        print("compare-check-json: %d files: the same verdicts and codes %d, the same JSON lines but for timing %d; "
              "the platform's line the same: %s"
              % (len(files), same_codes, len(files) - len(differing(old, new)),
                 normal(old.get("<platform>", {})) == normal(new.get("<platform>", {}))))
        return 0
    if argv[0] == "--again":
        first_old, first_new, again_old, again_new = (lines(p) for p in argv[1:5])
        changed = 0
        for key in sorted(again_old):
            a, b = again_old.get(key), again_new.get(key)
            if a is not None and b is not None and normal(a) == normal(b):
                print("  the same when checked again: %s (first: %s)"
                      % (key, describe(key, first_old.get(key), first_new.get(key))))
            else:
                changed += 1
                print("  DIFFERS again: %s" % describe(key, a, b))
        total = len([k for k in first_old if k != "<platform>"])
        print("compare-check-json: %d files, %d differ in both runs" % (total, changed))
        return 1 if changed else 0
    for key in differing(lines(argv[0]), lines(argv[1])):
        print(key)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
