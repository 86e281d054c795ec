#!/usr/bin/env python3
"""What a student would write in a notebook: the same coefficients and partial sums, vectorised
with NumPy in double precision (no 40-bit rounding after each addition), timed in-process.

Prints one JSON object: for each case the median time in milliseconds over the repeats.
Usage: numpy_peer.py [REPEATS]
"""
import json
import sys
import time

import numpy as np

PI = 3.1416  # the program's pi
H = np.float64(0.001)


def grid(l):
    m = int(round(2 * l / H))
    i = np.arange(1, m + 1, dtype=np.float64)
    return -l + i * H, m


def coefficients(l, n):
    x, _ = grid(l)
    f = np.where(x < 0, -1.0, 1.0)
    a0 = np.sum(f * (H * 0.5)) / l
    k = np.arange(1, n + 1, dtype=np.float64)[:, None]
    angle = (k * PI) * x[None, :] / l
    a = (np.cos(angle) @ (f * H)) / l
    b = (np.sin(angle) @ (f * H)) / l
    return a0, a, b


def partial_sums(l, a0, a, b):
    """Every order's partial sum at every grid point: the curves of the mode 1 picture."""
    x, m = grid(l)
    x = np.concatenate(([-l], x))
    n = len(a)
    j = np.arange(1, n + 1, dtype=np.float64)[:, None]
    angle = (j * PI) * x[None, :] / l
    terms = a[:, None] * np.cos(angle) + b[:, None] * np.sin(angle)
    return a0 + np.cumsum(terms, axis=0)


def picture(l, n):
    a0, a, b = coefficients(l, n)
    return partial_sums(l, a0, a, b)


def median_ms(work, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append((time.perf_counter() - start) * 1000)
    times.sort()
    return times[len(times) // 2]


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    cases = {
        "coefficients_l16_38_n100": lambda: coefficients(16.38, 100),
        "coefficients_and_picture_l1_n100": lambda: picture(1.0, 100),
        "coefficients_and_picture_l16_38_n100": lambda: picture(16.38, 100),
        "coefficients_l1000_n20": lambda: coefficients(1000.0, 20),
    }
    print(json.dumps({name: median_ms(work, repeats) for name, work in cases.items()}))


if __name__ == "__main__":
    main()
