/* Section layout of sfxstub.exe, in two runs that fold_sections.py
   (cmake/generators) makes one section each after linking: in the file
   every section is padded to the 512-byte file alignment and the headers
   fit one such block only for few sections.

     read and execute: code, constants (the header record among them),
       import descriptors and address tables, resources (the icon and the
       manifest), base relocations, the import names, and last the import
       name table, which the folding step drops;
     read and write: variables, then zero-filled data (no file space).

   Within a run each section follows the one before it directly; each run
   starts on a page of its own, so that the two keep their protections.
   The linker writes base relocations only for sections before .reloc:
   an initialised variable that holds an address must therefore be const
   (a constant), never in .data. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.rdata)
    *(SORT(.rdata$*))
  }
  /* The import directory points at the start of this section: the import
     descriptors come first, with their terminating null entry; then the
     address tables, sorted by library so that every library's entries
     stay together. */
  .idata ALIGN(4) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
  }
  .rsrc ALIGN(4) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc ALIGN(4) :
  {
    *(.reloc)
  }
  /* Hint/name entries and DLL names, with the import libraries' other
     .idata$7 words among them; the folding step writes the names afresh,
     packed, in this section's place and drops the rest. */
  .inames :
  {
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
  }
  .ilt ALIGN(4) :
  {
    KEEP (SORT(*)(.idata$4))
  }
  /* Past the page boundary after the last byte before it (a page further
     when that byte ends a page), so that fold_sections.py never takes the
     variables for a continuation of the read-only run. */
  .data ALIGN(. + 1, __section_alignment__) :
  {
    *(.data)
    *(SORT(.data$*))
  }
  .bss ALIGN(4) :
  {
    *(.bss)
    *(COMMON)
  }
  /DISCARD/ :
  {
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.eh_frame*)
    *(.pdata*)
    *(.debug*)
    *(.zdebug*)
    *(.stab*)
    *(.comment)
  }
}
