"""Folds the linked sfxstub.exe into as few sections as its page protections need.

Every section of a PE file is padded to the file alignment (512 bytes) and
has a 40-byte header, and the headers themselves take 512 bytes only while
they fit. The linker script (cmake/stub-sections.ld) therefore lays the
sections out in two runs, each starting on a page of its own and each
section of a run directly behind the previous one in memory:

  code, constants, import tables, resources, base relocations   read, execute
  variables, zero-filled data                                    read, write

This step, run on the linked image, makes each run one section. Nothing
moves in memory, so no address inside the image changes and the data
directories stay as the linker set them; only the headers and the file
layout are rewritten:

  - one section header per run, with the union of the run's kinds of
    content and the rights of its first section (read and execute for the
    code's run, read and write for the variables'); its file data ends at
    its last byte that is not zero (the loader zero-fills the rest, up to
    the run's memory size);
  - the import name tables (the loader finds the names through the import
    address tables alone when a descriptor's OriginalFirstThunk is 0) are
    checked against the address tables and their pointers zeroed; the
    linker script places them last in their run, as a section of their
    own, which is left out of the image;
  - the import names are written afresh, packed, where the section the
    linker script gathers them in starts, and the run ends behind them
    (see pack_import_names); this is the one step that moves anything, and
    only data nothing but the import tables points to;
  - the headers shrink to one file-alignment block when they fit, the file
    data of the runs follows back to back, and the sizes in the optional
    header and the checksum are computed afresh.

An image folded already (each run one section, no import names section
left) is left as it is, and the script says so.

Usage: fold_sections.py IMAGE (rewritten in place)
"""

import struct
import sys

import pe_image as pe

IMPORT_NAMES_SECTION = ".inames"
CONTENT_KINDS = pe.SCN_CODE | pe.SCN_INITIALIZED_DATA | pe.SCN_UNINITIALIZED_DATA


class Run:
    """Sections that follow each other in memory, to become one."""

    def __init__(self, first):
        self.sections = [first]

    @property
    def start(self):
        return self.sections[0].virtual_address

    @property
    def end(self):
        last = self.sections[-1]
        return last.virtual_address + last.virtual_size


def runs_of(image):
    """Groups the sections: one joins the run before it when it starts
    before the first page boundary past that run's end, i.e. when the
    linker placed it directly behind it instead of on a new page. A run
    that ends exactly on a page boundary is thus still joined by the
    section right behind it; the linker script starts each run past the
    boundary after the previous run's last byte, so a new run never starts
    right at that end."""
    alignment = image.optional("<I", pe.OPT_SECTION_ALIGNMENT)
    runs = []
    for section in sorted(image.sections, key=lambda s: s.virtual_address):
        if runs and section.virtual_address < pe.align(runs[-1].end + 1, alignment):
            if section.virtual_address < runs[-1].end:
                raise pe.ImageError(f"section {section.name} overlaps the one before it")
            runs[-1].sections.append(section)
        else:
            runs.append(Run(section))
    return runs


def memory_of(image, run):
    """The run's bytes as loaded: file data where a section has it, zeros
    elsewhere."""
    memory = bytearray(run.end - run.start)
    for section in run.sections:
        size = min(section.virtual_size, section.raw_size)
        at = section.virtual_address - run.start
        memory[at:at + size] = image.data[section.raw_offset:section.raw_offset + size]
    return memory


def locator(runs, memories):
    """A function from an RVA to the run memory holding it and the offset
    there."""
    def locate(rva):
        for run, memory in zip(runs, memories):
            if run.start <= rva < run.end:
                return memory, rva - run.start
        raise pe.ImageError(f"import table RVA {rva:#x} lies in no section")
    return locate


def import_descriptors(image, locate):
    """The run memory holding the import descriptors, and each descriptor
    before the null one as (offset there, fields)."""
    memory, at = locate(image.directory(pe.DIR_IMPORT)[0])
    found = []
    while True:
        fields = pe.IMPORT_DESCRIPTOR.unpack_from(memory, at)
        if fields[pe.DESCRIPTOR_DLL_NAME] == 0:
            return memory, found
        found.append((at, fields))
        at += pe.IMPORT_DESCRIPTOR.size


def drop_import_name_tables(image, runs, memories):
    """Zeroes each descriptor's OriginalFirstThunk, after checking that the
    name table it points to lists what the address table does, and takes
    the section of the name tables off the end of its run."""
    locate = locator(runs, memories)
    memory, descriptors = import_descriptors(image, locate)
    name_tables = set()
    for at, (names, _, _, dll, addresses) in descriptors:
        if names != 0:
            name_tables.add(image.section_at(names).name)
            name_memory, name_at = locate(names)
            address_memory, address_at = locate(addresses)
            while True:
                thunk = pe.IMPORT_THUNK.unpack_from(name_memory, name_at)[0]
                if thunk != pe.IMPORT_THUNK.unpack_from(address_memory, address_at)[0]:
                    raise pe.ImageError("the import name and address tables differ")
                name_at += pe.IMPORT_THUNK.size
                address_at += pe.IMPORT_THUNK.size
                if thunk == 0:
                    break
            pe.IMPORT_DESCRIPTOR.pack_into(memory, at, 0, 0, 0, dll, addresses)
    for run, memory in zip(runs, memories):
        last = run.sections[-1]
        if last.name in name_tables and len(run.sections) > 1:
            name_tables.discard(last.name)
            run.sections.pop()
            del memory[run.end - run.start:]
    if name_tables:
        raise pe.ImageError(f"the import name tables are not a run's last section: {name_tables}")


def text_in(memory, at):
    end = memory.index(b"\0", at)
    return bytes(memory[at:end + 1])


def pack_import_names(image, runs, memories):
    """Writes the DLL names, then the imported functions' names, back to
    back where the import names section starts, points the descriptors and
    the address tables at them, and ends the run behind the last one.

    The import libraries give every function a hint/name entry padded to an
    even length and a word of their own in .idata$7 that only ties the
    object to its library's descriptor at link time; nothing of that is
    needed once the image is linked. A hint/name entry is a 16-bit hint
    followed by the name: the loader looks at the export with the hint's
    number first and, when its name differs, searches the DLL's export
    names for the name. Each entry here therefore starts two bytes before
    its name, so that its hint is the end of the name before it; it is
    never the right export, and the search finds the name, as it does for
    a hint from another version of the DLL. Nothing in the run's code or
    data points into the section, so shortening it moves nothing else."""
    run, memory = next((run, memory) for run, memory in zip(runs, memories)
                       if run.sections[-1].name == IMPORT_NAMES_SECTION)
    section = run.sections[-1]
    locate = locator(runs, memories)
    table, libraries = import_descriptors(image, locate)

    packed = bytearray()
    start = section.virtual_address

    def place(name):
        rva = start + len(packed)
        packed.extend(name)
        return rva

    for at, fields in libraries:
        fields = list(fields)
        fields[pe.DESCRIPTOR_DLL_NAME] = place(text_in(*locate(fields[pe.DESCRIPTOR_DLL_NAME])))
        pe.IMPORT_DESCRIPTOR.pack_into(table, at, *fields)
    for _, fields in libraries:
        addresses = fields[pe.DESCRIPTOR_ADDRESS_TABLE]
        thunks, thunk_at = locate(addresses)
        while True:
            thunk = pe.IMPORT_THUNK.unpack_from(thunks, thunk_at)[0]
            if thunk == 0:
                break
            if thunk & pe.IMPORT_ORDINAL_FLAG:
                raise pe.ImageError(f"an import by ordinal at RVA {addresses:#x}")
            name = text_in(*locate(thunk + pe.IMPORT_HINT_SIZE))
            pe.IMPORT_THUNK.pack_into(thunks, thunk_at, place(name) - pe.IMPORT_HINT_SIZE)
            thunk_at += pe.IMPORT_THUNK.size
    if len(packed) > section.virtual_size:
        raise pe.ImageError("the packed import names are longer than the linker's")
    offset = start - run.start
    memory[offset:] = packed
    section.virtual_size = len(packed)


def run_characteristics(run, has_file_data):
    """The run's kinds of content, and its rights by its first section: a
    run that starts with code is read and execute (never write, whatever
    the linker made of the tables and the header record behind the code),
    any other read and write."""
    flags = 0
    for section in run.sections:
        flags |= section.characteristics & CONTENT_KINDS
    if not has_file_data:
        flags &= ~(pe.SCN_CODE | pe.SCN_INITIALIZED_DATA)
    if run.sections[0].characteristics & pe.SCN_EXECUTE:
        return flags | pe.SCN_READ | pe.SCN_EXECUTE
    return flags | pe.SCN_READ | pe.SCN_WRITE


def checksum(data, field):
    """The PE checksum: 16-bit one's-complement-style sum of the file with
    the checksum field as zero, plus the file's length."""
    total = 0
    words = struct.unpack_from(f"<{len(data) // 2}H", data)
    for index, word in enumerate(words):
        if index * 2 not in (field, field + 2):
            total += word
            total = (total & 0xFFFF) + (total >> 16)
    if len(data) % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    return (total & 0xFFFF) + len(data)


class AlreadyFolded(Exception):
    pass


def is_folded(image, runs):
    """True when folding has nothing left to do: every run is one section
    and the import names section is gone."""
    return (all(len(run.sections) == 1 for run in runs)
            and all(section.name != IMPORT_NAMES_SECTION for section in image.sections))


def fold(data):
    image = pe.read_image(data)
    runs = runs_of(image)
    if is_folded(image, runs):
        raise AlreadyFolded()
    memories = [memory_of(image, run) for run in runs]
    drop_import_name_tables(image, runs, memories)
    pack_import_names(image, runs, memories)

    file_alignment = image.optional("<I", pe.OPT_FILE_ALIGNMENT)
    section_alignment = image.optional("<I", pe.OPT_SECTION_ALIGNMENT)
    table = image.section_table
    headers_size = pe.align(table + pe.SECTION_HEADER.size * len(runs), file_alignment)
    if headers_size > runs[0].start:
        raise pe.ImageError("the headers do not fit before the first section")
    out = bytearray(image.data[:table])
    out += bytes(headers_size - len(out))
    sizes = {pe.OPT_SIZE_OF_CODE: 0, pe.OPT_SIZE_OF_INITIALIZED_DATA: 0,
             pe.OPT_SIZE_OF_UNINITIALIZED_DATA: 0}
    for index, (run, memory) in enumerate(zip(runs, memories)):
        used = len(memory.rstrip(b"\0"))
        raw_size = pe.align(used, file_alignment)
        raw_offset = len(out) if raw_size else 0
        out += memory[:used] + bytes(raw_size - used)
        flags = run_characteristics(run, raw_size > 0)
        name = run.sections[0].name.encode("ascii").ljust(8, b"\0")
        pe.SECTION_HEADER.pack_into(out, table + pe.SECTION_HEADER.size * index, name,
                                    run.end - run.start, run.start, raw_size, raw_offset,
                                    0, 0, 0, 0, flags)
        if flags & pe.SCN_CODE:
            sizes[pe.OPT_SIZE_OF_CODE] += raw_size
        elif flags & pe.SCN_INITIALIZED_DATA:
            sizes[pe.OPT_SIZE_OF_INITIALIZED_DATA] += raw_size
        if not raw_size:
            sizes[pe.OPT_SIZE_OF_UNINITIALIZED_DATA] += pe.align(run.end - run.start,
                                                                 file_alignment)

    optional = image.optional_offset
    struct.pack_into("<H", out, image.file_header_offset + pe.FILE_SECTION_COUNT, len(runs))
    for field, value in sizes.items():
        struct.pack_into("<I", out, optional + field, value)
    struct.pack_into("<I", out, optional + pe.OPT_SIZE_OF_IMAGE,
                     pe.align(runs[-1].end, section_alignment))
    struct.pack_into("<I", out, optional + pe.OPT_SIZE_OF_HEADERS, headers_size)
    struct.pack_into("<I", out, optional + pe.OPT_CHECKSUM, 0)
    struct.pack_into("<I", out, optional + pe.OPT_CHECKSUM,
                     checksum(out, optional + pe.OPT_CHECKSUM))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fold_sections.py IMAGE")
    path = sys.argv[1]
    with open(path, "rb") as file:
        data = file.read()
    try:
        folded = fold(data)
    except AlreadyFolded:
        print(f"fold_sections.py: {path}: already folded; left as it is")
        return
    except pe.ImageError as error:
        sys.exit(f"fold_sections.py: {path}: {error}")
    with open(path, "wb") as file:
        file.write(folded)


if __name__ == "__main__":
    main()
