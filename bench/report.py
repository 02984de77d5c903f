"""Reads the JSON results of the benchmark programs and prints the lines of comparisons.txt."""
import json
import re
import sys

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def main():
    comparisons, results = sys.argv[1], sys.argv[2:]
    times = {}
    runs = {}
    for path in results:
        with open(path) as f:
            text = f.read()
        if not text.strip():  # a program whose benchmarks were all filtered out
            continue
        data = json.loads(text)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            name = b["run_name"] if "run_name" in b else b["name"]
            # A benchmark run with options is also known by its name without them
            # ("BM_X/Arg/iterations:10/manual_time" as "BM_X/Arg").
            bare = re.sub(
                r"/(min_time:[0-9.]+s?|min_warmup_time:[0-9.]+|iterations:[0-9]+|repeats:[0-9]+"
                r"|threads:[0-9]+|manual_time|real_time|process_time)",
                "",
                name,
            )
            # Run options alone dropped, the kind of time kept ("BM_X/iterations:10/manual_time"
            # as "BM_X/manual_time"), as comparisons.txt may name it.
            timed = re.sub(
                r"/(min_time:[0-9.]+s?|min_warmup_time:[0-9.]+|iterations:[0-9]+|repeats:[0-9]+"
                r"|threads:[0-9]+)",
                "",
                name,
            )
            for key in {name, bare, timed}:
                times[key] = b["real_time"] * UNITS[b.get("time_unit", "ns")]
                runs[key] = b
    # A benchmark that stopped with an error has no figure to give: say why instead.
    errors = {
        key: run.get("error_message", "error")
        for key, run in runs.items()
        if run.get("error_occurred") or run.get("skipped")
    }
    failed = False
    with open(comparisons) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind, name = words[0], words[1]
            stopped = [w for w in words[2:4] if w in errors]
            if stopped:
                print(f"# {name}: {stopped[0]} failed: {errors[stopped[0]]}", file=sys.stderr)
                failed = True
                continue
            try:
                if kind == "ratio":
                    if times[words[3]] == 0:
                        raise ZeroDivisionError(words[3])
                    print(f"ratio {name} {times[words[2]] / times[words[3]]:.3f}")
                elif kind == "figure":
                    unit = words[3]
                    if unit in UNITS:
                        value = times[words[2]] / UNITS[unit]
                    else:
                        # Another unit is a counter of that name in lower case (MB: "mb").
                        value = runs[words[2]][unit.lower()]
                    print(f"figure {name} {value:.4g} {unit}")
            except KeyError as missing:
                print(f"# {name}: no result for {missing}", file=sys.stderr)
                failed = True
            except ZeroDivisionError as zero:
                print(f"# {name}: {zero} took no time", file=sys.stderr)
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
