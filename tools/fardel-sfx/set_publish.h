// Moving a finished spanned set from the build's temporary folder into
// place (see volume_set.h).
//
// When DIR did not exist, the temporary folder becomes DIR by one rename:
// the set appears whole or not at all. When DIR exists, each disk folder
// that is not there yet is moved in whole, and in each one that is (an
// earlier set's), the new files are renamed over the same-named ones;
// other files there, and disk folders beyond the new set's last, stay as
// they are. What could stand in the way (a disk folder that is not a
// folder, a folder where a file goes) is checked before the first rename,
// and SIGINT, SIGTERM and SIGHUP are held back until the last one.
#pragma once

#include "tools/fardel-sfx/volume_set.h"

void PublishVolumeSet(const VolumeSet& set);
