"""Reads what the tests check in a Windows program file (PE32+): its
subsystem, the DLLs it imports, its resource types and its version
resource."""

import struct

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("%s is not a PE file" % path)
        self.machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        if self.magic != 0x20B:
            raise ValueError("%s is not a 64-bit program" % path)
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        self.directories = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(16)]
        self.sections = [struct.unpack_from("<8sIIII", data, opt + opt_size + 40 * i) for i in range(sections)]

    def offset(self, rva):
        for _name, vsize, vaddr, raw_size, raw_ptr in self.sections:
            if vaddr <= rva < vaddr + max(vsize, raw_size):
                return raw_ptr + rva - vaddr
        raise ValueError("RVA %#x lies in no section" % rva)

    def _text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """Names of the imported DLLs, in lower case."""
        rva, _ = self.directories[1]
        names, at = [], self.offset(rva)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if not any(entry):
                return names
            names.append(self._text(entry[3]).lower())
            at += 20

    def resources(self):
        """{type id: [data bytes, ...]} of the resources with numbered types."""
        rva, _ = self.directories[2]
        base = self.offset(rva)
        found = {}

        def entries(at):
            named, numbered = struct.unpack_from("<HH", self.data, base + at + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)

        def leaves(at):
            for _ident, target in entries(at):
                if target & 0x80000000:
                    yield from leaves(target & 0x7FFFFFFF)
                else:
                    data_rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(data_rva)
                    yield self.data[start:start + size]

        for ident, target in entries(0):
            if not ident & 0x80000000 and target & 0x80000000:
                found[ident] = list(leaves(target & 0x7FFFFFFF))
        return found

    def version(self):
        """(file version as "a.b.c.d", {string name: value}) of the version resource."""
        block = self.resources()[RT_VERSION][0]
        fixed = block.index(struct.pack("<I", 0xFEEF04BD))
        ms, ls = struct.unpack_from("<II", block, fixed + 8)
        number = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        strings = {}
        for name in ("FileVersion", "ProductVersion", "ProductName", "CompanyName", "FileDescription"):
            key = (name + "\0").encode("utf-16-le")
            at = block.find(key)
            if at < 0:
                continue
            at += len(key)
            at += (4 - at % 4) % 4
            end = at
            while block[end:end + 2] != b"\0\0":
                end += 2
            strings[name] = block[at:end].decode("utf-16-le")
        return number, strings
