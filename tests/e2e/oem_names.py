"""ZIP archives whose member names are in the OEM code page (cp437, or
another one such as cp932), with general purpose bit 11 clear, as
DOS-era archivers wrote them, and the same with Python's zipfile as it
is, which writes a non-ASCII name as UTF-8 with bit 11 set; the ZipInfo
here stores the code page's bytes instead.
"""
import zipfile

OEM_CODE_PAGE = "cp437"
UTF8_NAME_FLAG = 0x800


class OemZipInfo(zipfile.ZipInfo):
    """A member whose name is written in cp437, with bit 11 clear."""
    code_page = OEM_CODE_PAGE

    def _encodeFilenameFlags(self):  # noqa: N802 - zipfile's own hook
        return self.filename.encode(self.code_page), self.flag_bits & ~UTF8_NAME_FLAG


def oem_info_class(code_page):
    """A ZipInfo class that writes names in code_page (a Python codec)."""
    return type(f"OemZipInfo_{code_page}", (OemZipInfo,), {"code_page": code_page})


def write_oem_zip(path, members, code_page=OEM_CODE_PAGE):
    """members: {name: bytes, or None for a folder ("NAME/")}; stored, in
    the order given, the names in code_page (a Python codec)."""
    return write_named_zip(path, members, oem_info_class(code_page))


def write_named_zip(path, members, info_class=zipfile.ZipInfo):
    """As write_oem_zip, the names written the way info_class writes them
    (zipfile's own: UTF-8 with bit 11 for names that are not ASCII)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for name, data in members.items():
            info = info_class(name, date_time=(2024, 3, 15, 14, 30, 46))
            if data is None:
                info.external_attr = 0o40755 << 16 | 0x10
                archive.writestr(info, b"")
            else:
                archive.writestr(info, data)
    return path


def raw_names(path):
    """The name bytes and flag bits of each central directory entry."""
    with zipfile.ZipFile(path) as archive:
        return [(info.orig_filename.encode(OEM_CODE_PAGE) if not info.flag_bits & UTF8_NAME_FLAG
                 else info.orig_filename.encode(), info.flag_bits & UTF8_NAME_FLAG)
                for info in archive.infolist()]
