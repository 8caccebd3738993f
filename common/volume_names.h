// Disk-spanned sets: the names of the volume files (the self-extractor's
// name with one of these extensions, in capitals as the stub writes it) and
// the disk labels ("PKBACK#", a separator, the volume number). The stub
// looks for them (stream/volumes.cpp), the builder writes them.
#pragma once

constexpr char VOLUME_EXE_EXTENSION[] = ".EXE";
constexpr char VOLUME_ZIP_EXTENSION[] = ".ZIP";
constexpr char DISK_LABEL_PREFIX[] = "PKBACK#";
