#!/usr/bin/env python3
"""Builds the synthetic trees of the walk benchmark below a folder (all of them, or those named)
and writes, beside each, the totals it built ("bytes files directories", counted while building).

  make-trees.py BENCH_DIR [TREE ...]

  wide-tree  200,000 files in 10,000 directories, up to 6 deep
  one-dir    300,000 files in one directory
  chain      a chain of 200 nested directories with 5 files each
  million    1,000,000 entries: a directory of 400,000 files and 99,998 empty subdirectories,
             and 500 directories of 999 files each
  subdirs    100,000 empty subdirectories in one directory (the window started in it, entering it)
  links      1,000,000 files of two links each: 1,000 directories of 1,000 files, and a second
             copy of them made of hard links, as cp -al makes a backup snapshot (2,000,000 names)

Files get their sizes with ftruncate (sparse), so the trees cost inodes but next to no data
blocks; in the links tree one file in a hundred gets a few bytes written, so that its size on
disk is more than its directories'. A tree that is complete (its .totals file exists) is kept; a
half-built one is removed and built again. Deterministic (fixed seed).

Beside each tree, TREE.totals holds the version, then "bytes files directories" with each file of
several links counted once, then the bytes with each link counted.

The links tree needs 1,000,000 inodes. Where BENCH_DIR's file system has too few free, the script
makes an ext4 image beside the tree (links.img, as root) and mounts it on the tree's folder (again
after a reboot); else it says so and stops.
"""
import os
import random
import shutil
import subprocess
import sys

VERSION = "1"  # bump when the trees change, so that old ones are rebuilt

PREFIXES = ["", "IMG_", "report-", "a", "libfoo.so.", "Dokument ", "x" * 20, "data_"]
SUFFIXES = ["", ".txt", ".jpg", ".o", ".json", ".tar.gz", ".c", ".h"]


def file_size(rng):
    # Mostly small files, some large ones, an occasional empty one.
    kind = rng.random()
    if kind < 0.05:
        return 0
    if kind < 0.85:
        return rng.randint(1, 64 * 1024)
    return rng.randint(64 * 1024, 64 * 1024 * 1024)


def make_file(dir_fd, name, size):
    fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=dir_fd)
    try:
        if size:
            os.ftruncate(fd, size)
    finally:
        os.close(fd)


def build_wide_tree(root, rng):
    # Breadth first: 10 top directories, then 2 to 7 subdirectories each, until 10,000.
    dirs = [(root, 0)]
    queue = []
    for i in range(10):
        path = os.path.join(root, "top%02d" % i)
        os.mkdir(path)
        dirs.append((path, 1))
        queue.append((path, 1))
    head = 0
    while len(dirs) - 1 < 10000:
        parent, depth = queue[head]
        head += 1
        for i in range(rng.randint(2, 7)):
            if len(dirs) - 1 >= 10000:
                break
            path = os.path.join(parent, "%sdir%d" % (rng.choice(["", "src-", "Cache.", "d"]), i))
            os.mkdir(path)
            dirs.append((path, depth + 1))
            if depth + 1 < 6:
                queue.append((path, depth + 1))
    assert max(depth for _, depth in dirs) == 6
    total = 0
    counts = [0] * len(dirs)
    for _ in range(200000):
        counts[rng.randrange(len(dirs))] += 1
    serial = 0
    for (path, _), count in zip(dirs, counts):
        fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        for _ in range(count):
            size = file_size(rng)
            name = "%s%d%s" % (rng.choice(PREFIXES), serial, rng.choice(SUFFIXES))
            serial += 1
            make_file(fd, name, size)
            total += size
        os.close(fd)
    return total, 200000, 10000


def build_one_dir(root, rng):
    total = 0
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for i in range(300000):
        size = file_size(rng)
        make_file(fd, "file-%06d%s" % (i, rng.choice(SUFFIXES)), size)
        total += size
    os.close(fd)
    return total, 300000, 0


def build_chain(root, rng):
    total = 0
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(1, 201):
        for i in range(5):
            size = file_size(rng)
            make_file(fd, "file%d" % i, size)
            total += size
        name = "level-%03d" % level
        os.mkdir(name, dir_fd=fd)
        next_fd = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = next_fd
    os.close(fd)
    return total, 1000, 200


def build_million(root, rng):
    # The flat half: a huge directory whose subdirectory names a walk has to keep while it lists.
    total = 0
    flat = os.path.join(root, "flat")
    os.mkdir(flat)
    fd = os.open(flat, os.O_RDONLY | os.O_DIRECTORY)
    for i in range(400000):
        size = file_size(rng)
        make_file(fd, "entry-%06d%s" % (i, rng.choice(SUFFIXES)), size)
        total += size
    for i in range(99998):
        os.mkdir("subdirectory-%05d" % i, dir_fd=fd)
    os.close(fd)
    nested = os.path.join(root, "nested")
    os.mkdir(nested)
    for d in range(500):
        path = os.path.join(nested, "d%03d" % d)
        os.mkdir(path)
        fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        for i in range(999):
            size = file_size(rng)
            make_file(fd, "%s%d%s" % (rng.choice(PREFIXES), i, rng.choice(SUFFIXES)), size)
            total += size
        os.close(fd)
    return total, 400000 + 500 * 999, 2 + 99998 + 500


def build_subdirs(root, rng):
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for i in range(100000):
        os.mkdir("%s%06d" % (rng.choice(["", "Dokumenty ", "src-", "cache."]), i), dir_fd=fd)
    os.close(fd)
    return 0, 0, 100000


def build_links(root, rng):
    total = 0
    first = os.path.join(root, "a")
    second = os.path.join(root, "b")
    os.mkdir(first)
    os.mkdir(second)
    for d in range(1000):
        name = "d%03d" % d
        os.mkdir(os.path.join(first, name))
        os.mkdir(os.path.join(second, name))
        fd = os.open(os.path.join(first, name), os.O_RDONLY | os.O_DIRECTORY)
        copy = os.open(os.path.join(second, name), os.O_RDONLY | os.O_DIRECTORY)
        for i in range(1000):
            size = file_size(rng)
            file = "%s%d%s" % (rng.choice(PREFIXES), i, rng.choice(SUFFIXES))
            if i % 100 == 0:
                size = rng.randint(1, 5000)
                with open(os.open(file, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=fd),
                          "wb") as f:
                    f.write(b"x" * size)
            else:
                make_file(fd, file, size)
            os.link(file, file, src_dir_fd=fd, dst_dir_fd=copy)
            total += size
        os.close(fd)
        os.close(copy)
    return total, 2000000, 2002, 2 * total


TREES = [("wide-tree", build_wide_tree), ("one-dir", build_one_dir), ("chain", build_chain),
         ("million", build_million), ("subdirs", build_subdirs), ("links", build_links)]
# Inodes a tree needs, where it needs many.
INODES = {"links": 1000000 + 2002 + 1}


def mounted(path):
    with open("/proc/self/mountinfo") as f:
        return any(line.split()[4] == os.path.realpath(path) for line in f)


def image_for(root, inodes):
    """Gives the tree's folder on a file system with `inodes` free: BENCH_DIR's own, or an ext4
    image mounted there (made the first time, mounted again after a reboot)."""
    image = root + ".img"
    os.makedirs(root, exist_ok=True)
    if os.path.exists(image):
        if not mounted(root):
            subprocess.run(["mount", "-o", "loop", image, root], check=True)
        return True
    if os.statvfs(os.path.dirname(root)).f_favail >= inodes + 100000:
        return False
    if os.geteuid() != 0:
        sys.exit("make-trees.py: %s has fewer than %d free inodes for the %s tree: set BENCH_DIR"
                 " to a file system with more, or run as root to have an ext4 image made there"
                 % (os.path.dirname(root), inodes, os.path.basename(root)))
    print("making %s, an ext4 image of %d inodes ..." % (image, inodes), file=sys.stderr)
    with open(image, "wb") as f:
        f.truncate(8 << 30)  # sparse: blocks for the directories and the written files
    subprocess.run(["mkfs.ext4", "-q", "-F", "-N", str(inodes + 10000), image], check=True)
    subprocess.run(["mount", "-o", "loop", image, root], check=True)
    return True


def main():
    names = [name for name, _ in TREES]
    if len(sys.argv) < 2 or any(name not in names for name in sys.argv[2:]):
        sys.exit("usage: make-trees.py BENCH_DIR [%s ...]" % " | ".join(names))
    bench = sys.argv[1]
    wanted = sys.argv[2:] or names
    os.makedirs(bench, exist_ok=True)
    for name, build in TREES:
        if name not in wanted:
            continue
        root = os.path.join(bench, name)
        totals = root + ".totals"
        on_image = name in INODES and image_for(root, INODES[name])
        if os.path.exists(totals):
            with open(totals) as f:
                if f.readline().strip() == VERSION:
                    continue
        if os.path.lexists(totals):
            os.remove(totals)
        if on_image:
            # Its lost+found too: the tree is the image's whole content.
            for entry in os.listdir(root):
                path = os.path.join(root, entry)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
        else:
            if os.path.lexists(root):
                shutil.rmtree(root)
            os.mkdir(root)
        print("building %s ..." % root, file=sys.stderr, flush=True)
        built = build(root, random.Random(name))
        bytes_, files, dirs = built[:3]
        every_link = built[3] if len(built) > 3 else bytes_
        with open(totals + ".tmp", "w") as f:
            f.write("%s\n%d %d %d\n%d\n" % (VERSION, bytes_, files, dirs, every_link))
        os.rename(totals + ".tmp", totals)


if __name__ == "__main__":
    main()
