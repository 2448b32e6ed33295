#!/usr/bin/env python3
"""Writes a ZIP of a folder that is the same byte for byte whenever the files are:
   zip-tree.py FOLDER ZIP
The entries are the folder itself and everything below it, directories before their contents,
in byte order of their paths, each with the time SOURCE_DATE_EPOCH (else 1980-01-01, the first
time a ZIP entry can hold), fixed permissions (programs and DLLs executable), no owner and no
extra fields. Only regular files and directories are taken; anything else stops the script."""
import os
import stat
import sys
import time
import zipfile


def entry_time():
    seconds = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # ZIP times are local times without a zone; they are written as UTC.
    return max(time.gmtime(seconds)[:6], (1980, 1, 1, 0, 0, 0))


def entries(folder):
    """The paths below folder's parent, for the folder and everything in it, sorted."""
    parent = os.path.dirname(os.path.abspath(folder))
    found = []
    for directory, subdirectories, files in os.walk(folder):
        for name in subdirectories + files:
            found.append(os.path.join(directory, name))
    found.append(folder)
    return parent, sorted(os.path.relpath(os.path.abspath(path), parent) for path in found)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: zip-tree.py FOLDER ZIP")
    folder, output = sys.argv[1:]
    parent, names = entries(folder)
    when = entry_time()
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in names:
            mode = os.lstat(os.path.join(parent, name)).st_mode
            if stat.S_ISDIR(mode):
                info = zipfile.ZipInfo(name.replace(os.sep, "/") + "/", when)
                info.create_system = 3  # Unix: the permissions are in external_attr
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                archive.writestr(info, b"")
            elif stat.S_ISREG(mode):
                info = zipfile.ZipInfo(name.replace(os.sep, "/"), when)
                executable = name.lower().endswith((".exe", ".dll"))
                info.create_system = 3
                info.external_attr = (stat.S_IFREG | (0o755 if executable else 0o644)) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(os.path.join(parent, name), "rb") as source:
                    archive.writestr(info, source.read(), compresslevel=9)
            else:
                sys.exit(f"zip-tree.py: {name} is neither a file nor a directory")
    os.replace(partial, output)


main()
