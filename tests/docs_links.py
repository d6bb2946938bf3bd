#!/usr/bin/env python3
"""docs_links.py — every relative link in the README and the manual (docs/) names a file
that exists, and a link to a heading (page.md#sounds) names a heading of that page, as
GitHub makes their anchors. Links to other sites are not followed. Text in code (fenced
blocks, indented blocks, `spans`) holds no links.

    tests/docs_links.py SOURCE_DIR      (ctest runs it as docs_links)

Prints FILE:LINE: what is wrong for each broken link; exit status 0 when every link
works, 1 otherwise, 2 for a wrong command line.
"""
import os
import re
import sys

LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)')
HEADING = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
FENCE = re.compile(r'^ {0,3}(```|~~~)')


def pages(root):
    """The Markdown files of the repository: the README and every page under docs/."""
    found = [os.path.join(root, 'README.md')]
    for folder, _, files in os.walk(os.path.join(root, 'docs')):
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith('.md')]
    return [f for f in found if os.path.isfile(f)]


def prose_lines(text):
    """(line number, line, line with its code spans blanked) of every line outside code."""
    fenced = False
    previous_blank = True
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        indented_code = line.startswith('    ') and previous_blank and not line.lstrip().startswith(('-', '|'))
        previous_blank = line.strip() == '' or (indented_code and previous_blank)
        if fenced or indented_code:
            continue
        yield number, line, re.sub(r'`[^`]*`', '``', line)


def anchor(heading):
    """GitHub's anchor of a heading: lower case, code marks and punctuation dropped,
    spaces made hyphens."""
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)  # a link's text stays
    text = text.lower().replace('`', '')
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


def anchors(path, cache={}):
    if path not in cache:
        seen = {}
        names = set()
        with open(path, encoding='utf-8') as f:
            for _, line, _ in prose_lines(f.read()):
                m = HEADING.match(line)
                if not m:
                    continue
                base = anchor(m.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                names.add(base if count == 0 else f'{base}-{count}')
        cache[path] = names
    return cache[path]


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print('usage: docs_links.py SOURCE_DIR', file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    problems = 0
    checked = 0
    for page in pages(root):
        shown = os.path.relpath(page, root)
        with open(page, encoding='utf-8') as f:
            text = f.read()
        for number, _, line in prose_lines(text):
            for m in LINK.finditer(line):
                target = m.group(1)
                if re.match(r'^[a-z][a-z0-9+.-]*:', target, re.I):  # https:, mailto:, ...
                    continue
                checked += 1
                name, _, heading = target.partition('#')
                file = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
                if not os.path.exists(file):
                    print(f'{shown}:{number}: the link {target} names no file ({os.path.relpath(file, root)})')
                    problems += 1
                elif heading and file.endswith('.md') and heading not in anchors(file):
                    print(f'{shown}:{number}: the link {target} names no heading of {os.path.relpath(file, root)}')
                    problems += 1
    print(f'docs_links: {checked} links checked, {problems} broken')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
