#!/usr/bin/env python3
"""The benchmark's one table: every figure beside its peer, the ratio, the
spread over the runs and whether its goal is met, from the results that
bench.sh's scripts leave in one folder:

  settings.txt       "KEY VALUE" lines: runs, wine_runs, large_mb, small_files, count_mb
  samples.txt        "GROUP PROGRAM ROUND SECONDS KILOBYTES" per timed run
                     (bench/unpack_native.sh, bench/unpack_wine.sh,
                     bench/build_native.sh); groups large, tree, random,
                     again-tree, test-random, test-members, test-deep,
                     test-tiny, test-members-named, test-deep-named,
                     wine-NAME, build-NAME
  inflate-N.txt      the output of one run of bench/inflate_bench
  calls-P-I.txt      Win32 calls of program P's own code on input I (bench/wine_calls.py)
  syscalls-P-I.txt   strace -c -f of the same run (bench/wine_calls.sh)
  sizes.txt          "NAME BYTES" lines (bench/stub_size.sh, bench/built_size.sh,
                     bench/build_native.sh)

Ratios: for times and speeds, the peer's time over ours (above 1: ours is
faster); for memory, sizes and call counts, ours over the peer's (below
1: ours is smaller). The spread is the lowest and highest ratio of single
rounds (timed runs) or single benchmark runs (the inflater), around the
ratio of the medians.

Usage: table.py RESULTS_DIR
"""
import collections
import glob
import os
import re
import statistics
import sys

STUB_BUDGET = 20480
# Peak memory a build may take: a base and a share per thread, in KB.
BUILD_MEMORY_BASE_KB = 64 * 1024
BUILD_MEMORY_PER_THREAD_KB = 16 * 1024
NATIVE_PEERS = ('bsdtar', '7zz', 'unzip')
DEEP_TREE = '10,000 files 12 folders deep'
NONE = '-'


def median(values):
    return statistics.median(values)


def spread(ratios):
    return '%.2f-%.2f' % (min(ratios), max(ratios))


def verdict(ratio, goal):
    if goal is None:
        return NONE
    sign, limit = goal
    met = ratio >= limit if sign == '>=' else ratio <= limit
    return 'yes' if met else 'NO'


def goal_text(goal):
    return NONE if goal is None else '%s %.2f' % goal


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, ours, peer, ratio, spread_text, goal):
        ratio_text = NONE if ratio is None else '%.2fx' % ratio
        self.rows.append((figure, ours, peer, ratio_text, spread_text, goal_text(goal),
                          NONE if ratio is None else verdict(ratio, goal)))

    def section(self, title):
        self.rows.append((title,))

    def print(self):
        header = ('figure', 'ours', 'peer', 'ratio', 'spread', 'goal', 'met')
        full = [r for r in self.rows if len(r) == len(header)] + [header]
        widths = [max(len(r[i]) for r in full) for i in range(len(header))]
        line = '  '.join('-' * w for w in widths)

        def show(row):
            print('  '.join(cell.ljust(w) if i < 3 else cell.rjust(w)
                            for i, (cell, w) in enumerate(zip(row, widths))).rstrip())

        show(header)
        print(line)
        for row in self.rows:
            if len(row) == 1:
                print(row[0])
            else:
                show(row)
        print(line)
        print('ratio: times and speeds as the peer\'s time over ours (above 1: ours is faster); memory, sizes and\n'
              'counts as ours over the peer\'s (below 1: ours is smaller). spread: the lowest and highest ratio of\n'
              'single rounds or runs.')


# ---- Timed runs -----------------------------------------------------------

def read_samples(folder):
    """{group: {program: {round: (seconds, kilobytes)}}}"""
    samples = collections.defaultdict(lambda: collections.defaultdict(dict))
    path = os.path.join(folder, 'samples.txt')
    if not os.path.exists(path):
        return samples
    for line in open(path):
        group, program, run, seconds, kilobytes = line.split()
        samples[group][program][int(run)] = (float(seconds), int(kilobytes))
    return samples


def paired(runs, ours, peer, index):
    """Per-round values of one field for two programs, rounds both have."""
    rounds = sorted(set(runs[ours]) & set(runs[peer]))
    return [runs[ours][r][index] for r in rounds], [runs[peer][r][index] for r in rounds]


def time_row(table, figure, runs, ours, peer, peer_name, goal):
    mine, theirs = paired(runs, ours, peer, 0)
    ratio = median(theirs) / median(mine)
    table.add(figure, '%.3f s' % median(mine), '%s %.3f s' % (peer_name, median(theirs)), ratio,
              spread([t / m for m, t in zip(mine, theirs)]), goal)


def memory_row(table, figure, runs, goal):
    mine, theirs = paired(runs, 'ours', 'unzip', 1)
    ratio = median(mine) / median(theirs)
    table.add(figure, '%d KB' % median(mine), 'unzip %d KB' % median(theirs), ratio,
              spread([m / t for m, t in zip(mine, theirs)]), goal)


def native_rows(table, samples, settings):
    if not any(samples.get(group) for group in ('large', 'tree', 'random')):
        return
    table.section('extract natively: fardel-sfx extract against the fastest of %s (median of %s alternating runs)'
                  % (', '.join(NATIVE_PEERS), settings['runs']))
    inputs = (('large', 'one %s MB file' % settings['large_mb'], ('>=', 1.30)),
              ('tree', '{:,}-file tree'.format(int(settings['small_files'])), ('>=', 1.20)),
              ('random', 'one %s MB file of random bytes (stored)' % settings['large_mb'], ('>=', 1.30)))
    for group, what, goal in inputs:
        runs = samples.get(group)
        if not runs:
            continue
        fastest = min(NATIVE_PEERS, key=lambda p: median([s for s, _ in runs[p].values()]))
        time_row(table, 'extract, %s' % what, runs, 'ours', fastest, fastest, goal)
    for group, what, _ in inputs[:2]:
        if samples.get(group):
            memory_row(table, 'peak memory, extract, %s' % what, samples[group], ('<=', 0.60))


def again_and_test_rows(table, samples, settings):
    """Re-extraction over an earlier run's files, and tests, against the
    peer each goal names."""
    rows = (('again-tree', 'extract --overwrite again, {:,}-file tree'.format(int(settings['small_files'])),
             'unzip', 'unzip -o', ('>=', 1.20)),
            ('test-random', 'test, one %s MB file of random bytes' % settings['large_mb'], '7zz', '7zz t',
             ('>=', 1.00)),
            ('test-members', 'test -q, 65,534 tiny members', 'unzip', 'unzip -tq', ('>=', 1.20)),
            ('test-members-named', 'test -v, 65,534 tiny members', 'unzip', 'unzip -t', ('>=', 1.20)),
            ('test-deep', 'test -q, %s' % DEEP_TREE, 'unzip', 'unzip -tq', ('>=', 1.20)),
            ('test-deep-named', 'test -v, %s' % DEEP_TREE, 'unzip', 'unzip -t', ('>=', 1.20)))
    if not any(samples.get(group) for group, *_ in rows):
        return
    table.section('re-extracting over the files of an earlier run, and testing (median of %s alternating runs)'
                  % settings['runs'])
    for group, what, peer, peer_name, goal in rows:
        runs = samples.get(group)
        if runs and peer in runs:
            time_row(table, what, runs, 'ours', peer, peer_name, goal)
    one = samples.get('test-tiny')
    for group, what in (('test-members', '65,534 members'), ('test-deep', DEEP_TREE)):
        many = samples.get(group)
        if not (many and one):
            continue
        mine = [k for _, k in many['ours'].values()]
        theirs = [k for _, k in one['ours'].values()]
        table.add('peak memory, test, %s' % what, '%d KB' % median(mine), 'one member %d KB' % median(theirs),
                  median(mine) / median(theirs), NONE, ('<=', 1.50))


def wine_rows(table, samples, settings):
    if not samples.get('wine-large'):
        return
    table.section('under Wine, one prefix: the stub (/AUTO) against an NSIS installer (zlib, /S) of the same files,\n'
                  'and against its build without the message check after each write (median of %s alternating runs)'
                  % settings['wine_runs'])
    # The trees carry a goal: the stub at least half as fast as the
    # installer, where each member's folder levels cost probes.
    inputs = (('wine-large', 'one %s MB file' % settings['large_mb'], None),
              ('wine-tree', '{:,}-file tree'.format(int(settings['small_files'])), ('>=', 0.50)),
              ('wine-deep', DEEP_TREE, ('>=', 0.50)),
              ('wine-tiny', 'one tiny member', None),
              ('wine-random', 'one %s MB file of random bytes' % settings['large_mb'], None))
    for group, what, goal in inputs:
        if samples.get(group):
            time_row(table, 'stub vs NSIS, %s' % what, samples[group], 'stub', 'nsis', 'NSIS', goal)
    for group, what, _ in (inputs[0], inputs[1], inputs[4]):
        if samples.get(group):
            time_row(table, 'stub vs its build without the write check, %s' % what,
                     samples[group], 'stub', 'nocheck', 'no check', None)


# ---- Building -------------------------------------------------------------

def build_rows(table, samples, folder, settings):
    """fardel-sfx build against zip -9 on every input: time, size (zip's
    archive plus the stub) and, on the huge file, peak memory against the
    bound for the threads it ran on."""
    path = os.path.join(folder, 'sizes.txt')
    sizes = dict((n, int(v)) for n, v in (l.split() for l in open(path))) if os.path.exists(path) else {}
    inputs = (('large', 'one %s MB file' % settings['large_mb'], True),
              ('tree', '{:,}-file tree'.format(int(settings['small_files'])), True),
              ('deep', DEEP_TREE, True),
              ('huge', 'one %s MB file' % settings.get('huge_mb', '?'), True),
              ('random', 'one %s MB file of random bytes' % settings['large_mb'], False),
              ('members', '65,534 tiny members', False),
              ('tiny', 'one tiny member', False))
    present = [i for i in inputs if 'zip9' in samples.get('build-' + i[0], {})]
    if not present:
        return
    table.section('building: fardel-sfx build (level 12, %s threads) against zip -9 -X (median of %s alternating '
                  'runs); sizes against zip\'s file plus the stub' % (settings.get('threads', '?'), settings['runs']))
    for group, what, goals in present:
        time_row(table, 'build time, %s' % what, samples['build-' + group], 'ours', 'zip9', 'zip -9',
                 ('>=', 2.00) if goals else None)
    for group, what, goals in present:
        ours, theirs = sizes.get('build-%s-ours' % group), sizes.get('build-%s-zip9' % group)
        if ours and theirs:
            table.add('built size, %s' % what, '{:,} bytes'.format(ours), 'zip -9 {:,}'.format(theirs),
                      ours / theirs, NONE, ('<=', 0.97) if goals else None)
    huge = samples.get('build-huge')
    if huge and 'threads' in settings:
        limit = BUILD_MEMORY_BASE_KB + BUILD_MEMORY_PER_THREAD_KB * int(settings['threads'])
        mine = [k for _, k in huge['ours'].values()]
        table.add('peak memory, build, %s' % inputs[3][1], '%d KB' % median(mine),
                  'bound %d KB' % limit, median(mine) / limit, NONE, ('<=', 1.00))


# ---- The inflater -----------------------------------------------------------

# Lines of bench/inflate_bench's output: the decoder's label, then MB/s.
INFLATE_LABELS = {
    'ours-file': 'fardel inflater (file to file',
    'zlib-file': 'zlib inflate (streaming)',
    'libdeflate-file': 'libdeflate (whole buffer)',
    'ours-memory': 'fardel inflater (in-memory mode)',
    'zlib-memory': 'zlib inflate (one call)',
    'libdeflate-memory': 'libdeflate (one call)',
}
SPEED = re.compile(r'^\s*(.*?)\s+([0-9.]+) MB/s')


def read_inflate_run(path):
    speeds = {}
    for line in open(path):
        found = SPEED.match(line)
        if not found:
            continue
        for key, label in INFLATE_LABELS.items():
            if found.group(1).startswith(label):
                speeds[key] = float(found.group(2))
    missing = [INFLATE_LABELS[k] for k in INFLATE_LABELS if k not in speeds]
    if missing:
        sys.exit('table: %s does not name %s' % (path, ', '.join(missing)))
    return speeds


def inflate_rows(table, folder):
    runs = [read_inflate_run(p) for p in sorted(glob.glob(os.path.join(folder, 'inflate-*.txt')))]
    if not runs:
        return
    table.section('the inflater, bench/inflate_bench (best of its passes; median of %d runs)' % len(runs))
    cases = (('file to file', 'file', {'zlib': ('>=', 1.20), 'libdeflate': None}),
             ('decoding alone', 'memory', {'zlib': ('>=', 1.50), 'libdeflate': None}))
    for what, kind, peers in cases:
        for peer, goal in peers.items():
            mine = [r['ours-' + kind] for r in runs]
            theirs = [r['%s-%s' % (peer, kind)] for r in runs]
            table.add('inflater, %s' % what, '%.1f MB/s' % median(mine),
                      '%s %.1f MB/s' % (peer, median(theirs)), median(mine) / median(theirs),
                      spread([m / t for m, t in zip(mine, theirs)]), goal)


# ---- Calls under Wine -------------------------------------------------------

def call_kind(function):
    module, name = function.lower().split('.', 1)
    if name in ('_lwrite', '_hwrite', 'writefile'):
        return 'file writes'
    if name in ('_lread', '_hread', 'readfile'):
        return 'file reads'
    if name.startswith(('peekmessage', 'getmessage', 'dispatchmessage', 'translatemessage')):
        return 'message queue'
    if name.startswith(('localalloc', 'localfree', 'globalalloc', 'globalfree', 'globallock',
                        'globalunlock', 'globalhandle', 'heapalloc', 'heapfree', 'virtualalloc',
                        'virtualfree')):
        return 'memory blocks'
    if module in ('user32', 'gdi32'):
        return 'windows and painting'
    return 'other'


def read_calls(path, kind_of):
    counts = collections.Counter()
    for line in open(path):
        name, count = line.split()
        counts[kind_of(name)] += int(count)
    return counts


def read_syscalls(path, kind_of):
    """strace -c tables (one per architecture) summed by system call."""
    counts = collections.Counter()
    for line in open(path):
        fields = line.split()
        if len(fields) < 5 or fields[-1] == 'total' or not re.match(r'^[0-9.]+$', fields[0]):
            continue
        counts[kind_of(fields[-1])] += int(fields[3])
    return counts


def per_megabyte(folder, pattern, program, reader, kind_of, megabytes):
    """Counts of the COUNT run less those of the tiny run, per megabyte; a
    kind that the tiny run happened to use more of counts as none."""
    runs = [os.path.join(folder, pattern % (program, name)) for name in ('count', 'tiny')]
    if not all(os.path.exists(p) for p in runs):
        return None
    work, startup = (reader(p, kind_of) for p in runs)
    return {kind: max(0, work[kind] - startup[kind]) / megabytes for kind in set(work) | set(startup)}


def count_rows(table, title, stub, nsis, kinds):
    table.section(title)
    total = ('all', sum(stub.values()), sum(nsis.values()))
    rows = [total] + [('  ' + k, stub.get(k, 0), nsis.get(k, 0)) for k in kinds]
    for label, mine, theirs in rows:
        ratio = mine / theirs if theirs > 0 else None
        table.add(label, '%.0f' % mine, 'NSIS %.0f' % theirs, ratio, NONE, None)


def wine_call_rows(table, folder, settings):
    megabytes = float(settings['count_mb'])
    args = (folder, 'calls-%s-%s.txt')
    stub = per_megabyte(*args, 'stub', read_calls, call_kind, megabytes)
    nsis = per_megabyte(*args, 'nsis', read_calls, call_kind, megabytes)
    if stub is not None and nsis is not None:
        kinds = ('file writes', 'file reads', 'message queue', 'memory blocks', 'windows and painting', 'other')
        count_rows(table, 'Win32 calls of the program\'s own code per MB unpacked (relay channel, %s MB file '
                   'less the tiny run)' % settings['count_mb'], stub, nsis, kinds)
    syscall = lambda name: name
    stub = per_megabyte(folder, 'syscalls-%s-%s.txt', 'stub', read_syscalls, syscall, megabytes)
    nsis = per_megabyte(folder, 'syscalls-%s-%s.txt', 'nsis', read_syscalls, syscall, megabytes)
    if stub is not None and nsis is not None:
        top = sorted(stub, key=lambda k: -stub[k])[:6]
        grouped = lambda counts: dict({k: counts.get(k, 0) for k in top},
                                      other=sum(v for k, v in counts.items() if k not in top))
        count_rows(table, 'Linux system calls of the program\'s process per MB unpacked (strace -c -f, same '
                   'runs)', grouped(stub), grouped(nsis), top + ['other'])


# ---- Sizes ------------------------------------------------------------------

def size_rows(table, folder, settings):
    path = os.path.join(folder, 'sizes.txt')
    if not os.path.exists(path):
        return
    sizes = dict((name, int(value)) for name, value in (line.split() for line in open(path)))
    if 'stub' not in sizes and 'built-ours' not in sizes:
        return
    table.section('sizes')
    if 'stub' in sizes:
        table.add('stub sfxstub.exe', '{:,} bytes'.format(sizes['stub']), 'budget {:,}'.format(STUB_BUDGET),
                  sizes['stub'] / STUB_BUDGET, NONE, ('<=', 1.00))
    if 'built-ours' in sizes:
        what = 'built file, {:,}-file tree'.format(int(settings['small_files']))
        table.add(what, '{:,} bytes'.format(sizes['built-ours']),
                  'zip -9 {:,}'.format(sizes['built-zip9']), sizes['built-ours'] / sizes['built-zip9'],
                  NONE, ('<=', 0.97))
        table.add(what, '{:,} bytes'.format(sizes['built-ours']),
                  '7zz -mx9 {:,}'.format(sizes['built-7zz']), sizes['built-ours'] / sizes['built-7zz'],
                  NONE, None)


def main():
    folder = sys.argv[1]
    settings = dict(line.split() for line in open(os.path.join(folder, 'settings.txt')))
    samples = read_samples(folder)
    table = Table()
    native_rows(table, samples, settings)
    again_and_test_rows(table, samples, settings)
    inflate_rows(table, folder)
    wine_rows(table, samples, settings)
    wine_call_rows(table, folder, settings)
    size_rows(table, folder, settings)
    build_rows(table, samples, folder, settings)
    table.print()


if __name__ == '__main__':
    main()
