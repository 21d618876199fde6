#!/usr/bin/env python3
"""Plants one fault at a time in the sources and sees whether the tests notice.

A developer's tool, not part of the test command: it shows where the tests pass over a slip of
one value (a comparison flipped or made strict, a constant, mask or loop bound off by one, two
operands swapped, a call or a condition dropped), which branch coverage cannot see since every
branch is still taken.

For each folder it samples mutation sites from the folder's sources, and for each mutant:
writes it into the tree, builds the test program that holds the folder's tests, runs the suites
of the folder's mirrored tests (tests/<same path>), and, when they all pass, the whole program.
The source is put back before the next mutant. Results go to a CSV file, one row a mutant, and a
table per folder to standard output.

Run it in a work tree of its own whose test build is configured and built (the sanitized build
of tools/test.sh): it edits the sources it mutates and leaves them as they were.

  python3 tools/mutation/mutate.py --build build/test --count 40 --out mutants.csv \\
      src/engine/game/routines/field src/engine/app/shell
"""

import argparse
import csv
import os
import random
import re
import subprocess
import sys
import time
from pathlib import Path

# A line is a mutation site when it is code: not a comment, a preprocessor line or a string-heavy
# message, and not a declaration of a constant table (a data table's typo is the table's tests').
SKIP_LINE = re.compile(r'^\s*(//|#|\*|/\*)|static_assert|TAMROK_(TEXT_KEY|ROUTINE)|^\s*\{?\s*"')

RELATIONAL = [  # (pattern, replacement, kind); the code is formatted with spaces around
    # comparisons and none inside template brackets, which tells the two apart
    (r' <= ', ' < ', 'strict'),
    (r' >= ', ' > ', 'strict'),
    (r' < ', ' <= ', 'unstrict'),
    (r' > ', ' >= ', 'unstrict'),
    (r' == ', ' != ', 'flip'),
    (r' != ', ' == ', 'flip'),
]
NUMBER = re.compile(r'(?<![\w.])(0x[0-9A-Fa-f]+|\d+)(?![\w.])')
CONDITION_PART = re.compile(r'\s*(&&|\|\|)\s*[^&|()]+?(?=\)|&&|\|\|)')
CALL_STATEMENT = re.compile(r'^(\s*)([A-Za-z_][\w:.>-]*\(.*\));\s*$')
TWO_ARGS = re.compile(r'\b([A-Za-z_]\w*)\(\s*([\w.>-]+)\s*,\s*([\w.>-]+)\s*\)')
SUBTRACTION = re.compile(r'\b([\w.]+)\s+-\s+([\w.]+)\b')


def strip_strings(line):
    """The line with string and character literals blanked, so operators inside them are not
    taken for code."""
    return re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', lambda m: '_' * len(m.group(0)), line)


def sites(line):
    """Every mutant of one line: (kind, mutated line)."""
    code = strip_strings(line)
    if SKIP_LINE.search(code) or 'template' in code or '#include' in code:
        return []
    # A trailing comment is not code.
    cut = code.find('//')
    if cut >= 0:
        code = code[:cut]
    out = []
    for pattern, replacement, kind in RELATIONAL:
        for m in re.finditer(pattern, code):
            out.append((kind, line[:m.start()] + replacement + line[m.end():]))
    for m in NUMBER.finditer(code):
        text = m.group(1)
        value = int(text, 0)
        for delta in (1, -1):
            if value + delta < 0:
                continue
            new = hex(value + delta) if text.lower().startswith('0x') else str(value + delta)
            if text.lower().startswith('0x'):
                new = '0x' + new[2:].upper()
            out.append(('constant', line[:m.start()] + new + line[m.end():]))
    for m in CONDITION_PART.finditer(code):
        out.append(('drop-condition', line[:m.start()] + line[m.end():]))
    for m in re.finditer(r'&&|\|\|', code):
        swap = '||' if m.group(0) == '&&' else '&&'
        out.append(('and-or', line[:m.start()] + swap + line[m.end():]))
    m = CALL_STATEMENT.match(code)
    if m and not re.match(r'\s*(return|if|while|for|switch|case)\b', code):
        out.append(('drop-call', m.group(1) + ';  // mutant: call dropped\n'))
    for m in TWO_ARGS.finditer(code):
        a, b = line[m.start(2):m.end(2)], line[m.start(3):m.end(3)]
        if a != b and m.group(1) not in ('if', 'while', 'for', 'switch'):
            out.append(('swap-args', line[:m.start(2)] + b + line[m.end(2):m.start(3)] + a +
                        line[m.end(3):]))
    for m in SUBTRACTION.finditer(code):
        a, b = line[m.start(1):m.end(1)], line[m.start(2):m.end(2)]
        if not a[0].isdigit() or not b[0].isdigit():
            out.append(('swap-operands', line[:m.start(1)] + b + line[m.end(1):m.start(2)] + a +
                        line[m.end(2):]))
    return out


def suites_of(test_folder):
    """The Google Test suites defined in the test sources of a folder and below it."""
    names = set()
    for path in Path(test_folder).rglob('*.cpp'):
        text = path.read_text(errors='replace')
        for m in re.finditer(r'^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*(\w+)\s*,', text, re.M):
            names.add(m.group(1))
        for m in re.finditer(r'INSTANTIATE_TEST_SUITE_P\(\s*(\w+)\s*,\s*(\w+)', text):
            names.add(f'{m.group(1)}/{m.group(2)}')
    return names


def program_for(build, suites):
    """The test program whose case list holds the most of the suites, as (target, path)."""
    best, best_count = None, 0
    for cases in Path(build).rglob('*.cases'):
        listed = {line[:-1] for line in cases.read_text(errors='replace').splitlines()
                  if line.endswith('.') and not line.startswith(' ')}
        listed |= {name.split('/')[-1] for name in listed}
        count = len(suites & listed)
        if count > best_count:
            best, best_count = cases, count
    if best is None:
        return None
    return best.stem, best.with_suffix('')


def mirrored_tests(tree, source_folder):
    """The test folder mirroring a source folder (src/engine/X -> tests/X), going up a level
    until one exists."""
    rel = Path(source_folder).resolve().relative_to((Path(tree) / 'src/engine').resolve())
    while True:
        candidate = Path(tree) / 'tests' / rel
        if candidate.is_dir() or rel == Path('.'):
            return candidate
        rel = rel.parent


def run(cmd, timeout, cwd):
    try:
        done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout, text=True, errors='replace')
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired:
        return 'timeout', ''


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('folders', nargs='+', help='source folders to mutate')
    parser.add_argument('--tree', default='.', help='the work tree (default: here)')
    parser.add_argument('--build', default='build/test', help='its configured test build')
    parser.add_argument('--count', type=int, default=40, help='compiled mutants per folder')
    parser.add_argument('--since', default='', help='only files changed since, e.g. "1 month ago"')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--jobs', type=int, default=2, help='build jobs')
    parser.add_argument('--timeout', type=int, default=600, help='seconds a test run may take')
    parser.add_argument('--out', default='mutants.csv')
    parser.add_argument('--tests', default='',
                        help='the test folder to run instead of the mirrored one (for a folder '
                             'whose tests live elsewhere)')
    parser.add_argument('--resume', action='store_true',
                        help='keep the rows the --out file already holds and go on after them')
    parser.add_argument('--list', action='store_true', help='only list the sampled mutants')
    args = parser.parse_args()
    tree = Path(args.tree).resolve()
    build = (tree / args.build).resolve()

    rows = []
    if args.resume and Path(args.out).exists():
        with open(args.out, newline='') as f:
            rows = list(csv.DictReader(f))
    done = {(r['folder'], r['file'], str(r['line']), r['mutant']) for r in rows}
    for folder in args.folders:
        folder_path = (tree / folder).resolve()
        files = sorted(p for p in folder_path.rglob('*.cpp'))
        if args.since:
            status, listed = run(['git', 'log', f'--since={args.since}', '--name-only',
                                  '--format=', '--', str(folder_path)], 120, tree)
            if status != 0:
                print(f'{folder}: git cannot list the changed files: {listed.strip()}',
                      file=sys.stderr)
                return 2
            changed = listed.split()
            changed = {(tree / c).resolve() for c in changed}
            files = [f for f in files if f in changed]
        candidates = []
        for path in files:
            for number, line in enumerate(path.read_text(errors='replace').splitlines(True), 1):
                for kind, mutated in sites(line):
                    candidates.append((path, number, kind, line, mutated))
        random.Random(f'{args.seed}:{folder}').shuffle(candidates)
        tests = (tree / args.tests) if args.tests else mirrored_tests(tree, folder_path)
        suites = suites_of(tests)
        program = program_for(build, suites)
        if program is None:
            print(f'{folder}: no test program holds the suites of {tests}', file=sys.stderr)
            continue
        target, exe = program
        gtest_filter = ':'.join(f'{s}.*' for s in sorted(suites)) or '*'
        print(f'{folder}: {len(candidates)} sites in {len(files)} files; '
              f'{len(suites)} suites of {tests.relative_to(tree)} in {target}', flush=True)
        compiled = sum(1 for r in rows if r['folder'] == folder and r['verdict'] != 'not compiled')
        for path, number, kind, original, mutated in candidates:
            if compiled >= args.count:
                break
            rel = path.relative_to(tree)
            if (folder, str(rel), str(number), mutated.strip()) in done:
                continue
            if args.list:
                print(f'  {rel}:{number} {kind}: {mutated.strip()}')
                compiled += 1
                continue
            text = path.read_text(errors='replace').splitlines(True)
            text[number - 1] = mutated
            path.write_text(''.join(text))
            started = time.time()
            try:
                status, output = run(['cmake', '--build', str(build), '-j', str(args.jobs),
                                      '--target', target], 1800, tree)
                if status != 0:
                    verdict = 'not compiled'
                else:
                    compiled += 1
                    # The first failure settles the verdict: the rest of a caught mutant's
                    # run would only cost time.
                    status, output = run([str(exe), f'--gtest_filter={gtest_filter}',
                                          '--gtest_fail_fast'], args.timeout, build)
                    verdict = 'caught by the folder\'s tests'
                    if status == 0:
                        status, output = run([str(exe), '--gtest_fail_fast'],
                                             args.timeout * 4, build)
                        verdict = 'caught by the program' if status != 0 else 'survived'
                    if status == 'timeout':
                        verdict = 'caught (timed out)'
            finally:
                text[number - 1] = original
                path.write_text(''.join(text))
            row = {'folder': folder, 'file': str(rel), 'line': number, 'kind': kind,
                   'mutant': mutated.strip(), 'original': original.strip(), 'verdict': verdict,
                   'seconds': round(time.time() - started)}
            rows.append(row)
            print(f'  {verdict:28} {rel}:{number} {kind}: {mutated.strip()}', flush=True)
            with open(args.out, 'w', newline='') as f:
                writer = csv.DictWriter(f, fieldnames=list(row))
                writer.writeheader()
                writer.writerows(rows)
    if args.list:
        return 0
    # Put the tree's build back in step with the restored sources.
    run(['cmake', '--build', str(build), '-j', str(args.jobs)], 3600, tree)
    print('\nfolder,compiled,caught,survived')
    for folder in args.folders:
        mine = [r for r in rows if r['folder'] == folder and r['verdict'] != 'not compiled']
        caught = sum(r['verdict'].startswith('caught') for r in mine)
        print(f'{folder},{len(mine)},{caught},{len(mine) - caught}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
