"""Reads segvane-query's tables back as a script would and checks every cell against the value
the line output prints for the same path (its \\Xhh\\ escapes of control bytes undone).

usage: table_readback.py PROGRAM FILE PATH...   (the file in UTF-8; paths without occurrence,
       and for JSON of the form SEG-F.C on values without subcomponents)
Prints what differs and exits 1, or exits 0 when every cell agrees.
"""
import csv
import io
import json
import re
import subprocess
import sys

program, file, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
failures = []


def run(*arguments):
    return subprocess.run([program, *arguments], capture_output=True, check=False).stdout


def line_values(path):
    """The first value of the path per message number, as the line output gives it."""
    values = {}
    for line in run("-n", path, file).decode("utf-8").split("\n")[:-1]:
        number, _, value = line.split(":", 2)
        unescaped = re.sub(r"\\X([0-9A-F]{2})\\", lambda m: chr(int(m.group(1), 16)), value)
        values.setdefault(int(number), unescaped)
    return values


def compare(kind, rows):
    expected = {path: line_values(path) for path in paths}
    count = int(run("--count", file).decode().strip())
    if len(rows) != count:
        failures.append(f"{kind}: {len(rows)} rows for {count} messages")
    for number, row in enumerate(rows, start=1):
        for path, cell in zip(paths, row):
            want = expected[path].get(number, "")
            if cell != want:
                failures.append(f"{kind} message {number} {path}: {cell!r} != {want!r}")


def tsv_cell(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), text)


table = list(csv.reader(io.StringIO(run("--csv", *paths, file).decode("utf-8"), newline="")))
if table[0] != paths:
    failures.append(f"csv header {table[0]!r}")
compare("csv", table[1:])

lines = run("--tsv", *paths, file).decode("utf-8").split("\n")[:-1]
compare("tsv", [[tsv_cell(cell) for cell in line.split("\t")] for line in lines[1:]])


def json_value(message, path):
    match = re.fullmatch(r"([A-Z0-9]{3})-(\d+)\.(\d+)", path)
    if not match:
        return None
    for segment in message["segments"]:
        if segment["name"] == match.group(1):
            fields = segment["fields"]
            field, component = int(match.group(2)) - 1, int(match.group(3)) - 1
            if field >= len(fields) or component >= len(fields[field][0]):
                return ""
            return fields[field][0][component][0]
    return ""


messages = [json.loads(line) for line in run("--json", file).decode("utf-8").splitlines()]
json_paths = [path for path in paths if json_value({"segments": []}, path) is not None]
rows = [[json_value(message, path) for path in json_paths] for message in messages]
paths = json_paths
compare("json", rows)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
