#!/usr/bin/env python3
"""The delay imports of a linked Windows program, read from its file.

    delay_imports.py PROGRAM.exe DLL...

checks that the program delay-imports each DLL named exactly once and that
every slot of their import address tables holds the address of code in the
program (the stub that loads the DLL at the first call); a slot that holds
anything else is a call into nowhere, and the first call of that function
crashes the program. Prints one line per DLL and exits 1 when a check fails.
The build runs it on Vantorel.exe; the end-to-end tests import
read_delay_imports.

The linker fills no data directory entry for delay imports, so their
descriptors are found by their form: attributes 1 (addresses relative to the
image), the RVA of the DLL's name, its module handle, its address and name
tables.
"""

import re
import struct
import sys
from pathlib import Path

IMAGE_SCN_MEM_EXECUTE = 0x20000000


class Image:
    """The sections of a PE file and reads of its contents by RVA."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic == 0x10B:
            self.pointer = 4
            self.base = struct.unpack_from("<I", data, optional + 28)[0]
        elif magic == 0x20B:
            self.pointer = 8
            self.base = struct.unpack_from("<Q", data, optional + 24)[0]
        else:
            raise ValueError(f"unknown optional header magic {magic:#x}")
        # (rva, size in memory, size in the file, file offset, flags)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, rva, raw_size, raw_offset, flags = struct.unpack_from(
                "<8xIIII12xI", data, table + 40 * i)
            self.sections.append((rva, max(virtual_size, raw_size), raw_size, raw_offset, flags))

    def offset(self, rva):
        """The file offset of an RVA inside a section's file data, or None."""
        for start, _, raw_size, raw_offset, _ in self.sections:
            if start <= rva < start + raw_size:
                return raw_offset + rva - start
        return None

    def executable(self, rva):
        return any(start <= rva < start + size and flags & IMAGE_SCN_MEM_EXECUTE
                   for start, size, _, _, flags in self.sections)

    def text(self, rva):
        at = self.offset(rva)
        end = self.data.find(b"\0", at) if at is not None else -1
        return self.data[at:end].decode("latin-1") if end >= 0 else None

    def pointer_at(self, rva):
        at = self.offset(rva)
        if at is None or at + self.pointer > len(self.data):
            return None
        return int.from_bytes(self.data[at:at + self.pointer], "little")


def read_delay_imports(path):
    """[(dll in lower case, [(function name or "#ordinal", slot points at
    code)])], one entry per delay-import descriptor."""
    image = Image(Path(path).read_bytes())
    found = []
    for _, _, raw_size, raw_offset, _ in image.sections:
        for at in range(raw_offset, raw_offset + raw_size - 32 + 1, 4):
            attributes, name, handle, iat, names = struct.unpack_from("<5I", image.data, at)
            if attributes != 1 or not name or not handle or not iat or not names:
                continue
            dll = image.text(name)
            if not dll or not re.fullmatch(r"[\w.-]+\.dll", dll, re.I) or image.offset(names) is None:
                continue
            functions = []
            for i in range(1 << 16):
                thunk = image.pointer_at(names + i * image.pointer)
                if not thunk:
                    break
                ordinal = thunk >> (image.pointer * 8 - 1)
                function = f"#{thunk & 0xFFFF}" if ordinal else image.text(thunk + 2)
                slot = image.pointer_at(iat + i * image.pointer)
                functions.append((function, slot is not None and image.executable(slot - image.base)))
            found.append((dll.lower(), functions))
    return found


def main(argv):
    if len(argv) < 3:
        print("usage: delay_imports.py PROGRAM.exe DLL...", file=sys.stderr)
        return 2
    found = read_delay_imports(argv[1])
    failures = []
    for dll in sorted({d.lower() for d in argv[2:]}):
        copies = [functions for name, functions in found if name == dll]
        if len(copies) != 1:
            failures.append(f"{dll}: {len(copies)} delay-import descriptors, want 1")
            continue
        functions = copies[0]
        bad = [name for name, good in functions if not good]
        if not functions:
            failures.append(f"{dll}: no function")
        elif bad:
            failures.append(f"{dll}: {len(bad)} of {len(functions)} slots do not point at the "
                            f"program's code ({', '.join(bad[:5])}{', ...' if len(bad) > 5 else ''})")
        else:
            print(f"delay_imports: {dll}: {len(functions)} functions, each slot at its stub")
    for failure in failures:
        print(f"delay_imports: {argv[1]}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
