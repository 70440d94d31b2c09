"""What scripts/bench-linux.sh and scripts/bench-wine.sh share: one run
measured by tests/bench/measure.c, interleaved rounds of every variant, the
medians and the ratio lines that end both scripts' output."""
import statistics
import subprocess
import sys


def measured(measure, report, command, who, **popen):
    """Wall-clock seconds, processor seconds (user and system) and peak
    resident size in MiB of one whole command, started through measure; the
    script ends when the command fails."""
    subprocess.run([str(measure), str(report)] + command, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, **popen)
    wall, user, system, peak, status = (int(value) for value in report.read_text().split())
    if status != 0:
        sys.exit(f"{who}: {' '.join(command)} exited with {status}")
    return wall / 1e9, (user + system) / 1e6, peak / 1024


def media_tree(tree, files):
    """The benchmarks' tree below the folder tree: files empty files, 100 to
    a folder ("Track 17 \u00e9t\u00e9.mp3", UTF-8 names), ten album folders to an
    artist folder."""
    made = 0
    leaf = 0
    while made < files:
        folder = tree / f"Artist {leaf // 10:02d}" / f"Album {leaf % 10}"
        folder.mkdir(parents=True)
        for i in range(min(100, files - made)):
            (folder / f"Track {i:02d} \u00e9t\u00e9.mp3").touch()
            made += 1
        leaf += 1


def load():
    with open("/proc/loadavg") as averages:
        return averages.read().split()[:3]


def interleaved(names, runs, run, unit):
    """Runs every variant once a round, each round starting with another
    one, so that none always follows the same; prints each run. run(name)
    gives its three figures. unit: "s" or "ms". Returns the figures of each
    variant and the load average before and after."""
    scale = 1000 if unit == "ms" else 1
    figures = {name: [] for name in names}
    before = load()
    for round_ in range(runs):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            seconds, processor, peak = run(name)
            figures[name].append((seconds, processor, peak))
            print(f"  round {round_ + 1:2} {name:<16} {seconds * scale:9.3f} {unit}  "
                  f"cpu {processor * scale:8.3f} {unit} {peak:6.1f} MiB", flush=True)
    return figures, before, load()


# A figure that rounds to zero at the precision measured (a microsecond, a
# KiB) is said as such and never divided by.
def _part(label, a, b, unit, scale):
    shown_a, shown_b = round(a * scale), round(b * scale)
    if shown_a == 0 or shown_b == 0:
        return f"{label} {shown_a} {unit} against {shown_b} {unit}"
    return f"{label} {a / b:.2f}x"


def summary(names, runs, figures, loads, unit, pairs):
    """Prints the medians of every variant, the load average, and last one
    line for each (a, b) of pairs: 'a / b: wall X.XXx, cpu X.XXx, peak
    X.XXx'."""
    scale = 1000 if unit == "ms" else 1
    medians = {name: [statistics.median(run[k] for run in figures[name]) for k in range(3)]
               for name in names}
    print()
    print(f"{'medians of ' + str(runs):<16} {'wall':>12} {'min':>12} {'max':>12} {'cpu':>12} "
          f"{'peak RSS':>10}")
    for name in names:
        walls = [run[0] for run in figures[name]]
        wall, processor, peak = medians[name]
        print(f"{name:<16} {wall * scale:9.3f} {unit:<2} {min(walls) * scale:9.3f} {unit:<2} "
              f"{max(walls) * scale:9.3f} {unit:<2} {processor * scale:9.3f} {unit:<2} "
              f"{peak:6.1f} MiB")
    print()
    print(f"load average before {' '.join(loads[0])}, after {' '.join(loads[1])}")
    for a, b in pairs:
        (wall_a, cpu_a, peak_a), (wall_b, cpu_b, peak_b) = medians[a], medians[b]
        print(f"{a} / {b}: " + ", ".join((_part("wall", wall_a, wall_b, "us", 1e6),
                                          _part("cpu", cpu_a, cpu_b, "us", 1e6),
                                          _part("peak", peak_a, peak_b, "KiB", 1024))))
