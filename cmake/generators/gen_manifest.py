"""Builds the stub's application manifest and the resource script that carries it.

Windows reads a program's manifest from its resource 1 of type RT_MANIFEST
(24) before the program starts. The stub's manifest says two things:

  - it runs with the rights of the user who starts it (asInvoker; UI
    access is left at its default, none), so that Windows never guesses
    from a file name such as setup.exe or install.exe that it is an
    installer and asks to run it as administrator; a self-extractor must
    unpack where its user can write, with that user's rights;
  - the Windows versions it was written for (7 to 11), so that newer
    systems give it their current behaviour rather than an older one's;
    Vista reads no compatibility section, and a later system takes the
    newest identifier it knows, so Vista's own identifier would change
    nothing anywhere and is left out;
  - it is aware of the screen's DPI (system-wide), so that at 125 to 200 %
    Windows draws its dialogs sharp at their own size instead of
    stretching a 96 DPI picture of them; the dialogs are laid out in
    dialog units and the meter's font follows the device's pixels per
    inch, so they scale by themselves;
  - it uses version 6 of the common controls, so that its buttons, check
    box and edit boxes take the system's current look.

The text is written without comments or blanks between elements: it
travels inside every self-extracting file. The trust element carries one
namespace declaration of its own only; older manifest readers are known to
fail on an element that declares the same namespace twice.
"""

from resource_script import write_resource

MANIFEST_RESOURCE_ID = 1
RT_MANIFEST = 24

# Identifiers of the compatibility section, oldest system first.
SUPPORTED_OS = (
    ("Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
    ("Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
    ("Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
    ("Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
)


def manifest_text():
    systems = "".join(f'<supportedOS Id="{guid}"/>' for _, guid in SUPPORTED_OS)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">'
            '<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges>'
            '<requestedExecutionLevel level="asInvoker"/>'
            '</requestedPrivileges></security></trustInfo>'
            '<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>'
            f'{systems}</application></compatibility>'
            '<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>'
            '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'
            '</windowsSettings></application>'
            '<dependency><dependentAssembly><assemblyIdentity type="win32" '
            'name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="*" '
            'publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency>'
            '</assembly>')


def main():
    write_resource(__file__, "manifest", manifest_text().encode("ascii"),
                   f"{MANIFEST_RESOURCE_ID} {RT_MANIFEST}")


if __name__ == "__main__":
    main()
