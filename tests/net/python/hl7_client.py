"""Sends small HL7 messages with python-hl7's MLLPClient, one at a time, each after the answer
to the one before.

Usage: hl7_client.py HOST PORT COUNT [--quiet]
Prints MSA-1 and MSA-2 of each answer, tab separated; with --quiet only the seconds the exchange
took (connecting included).
"""
import sys
import time

import hl7
from hl7.client import MLLPClient

MESSAGE = (
    "MSH|^~\\&|PYSEND|PYFAC|SEGVANE|TEST|20240101120000||ADT^A01|PY{0}|P|2.5\r"
    "PID|1||{0}^^^HOSP^MR||DOE^JANE||19700101|F\r"
)


def main():
    host, port, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    quiet = "--quiet" in sys.argv[4:]
    lines = []
    start = time.perf_counter()
    with MLLPClient(host, port) as client:
        for i in range(count):
            answer = client.send_message(MESSAGE.format(i))
            if not quiet:
                ack = hl7.parse(answer.strip(b"\x0b\x1c\r").decode("ascii"))
                lines.append(f"{ack.segment('MSA')(1)}\t{ack.segment('MSA')(2)}")
    elapsed = time.perf_counter() - start
    print(f"{elapsed:.6f}" if quiet else "\n".join(lines), flush=True)


main()
