// The build options that set the built file's version resource:
// --product-name, --description, --company, --copyright (texts) and
// --product-version (A.B.C.D). The texts are typed in UTF-8 and stored in
// UTF-16, so each must be well-formed UTF-8; a control character would
// show as a box or break the Properties dialog's line, so none is taken.
#pragma once

#include <string>

#include "tools/fardel-sfx/read/version_resource.h"

// Applies option name with value to fields when it is one of the five;
// false when name is another option. Refuses a text that is empty, not
// UTF-8 or holds a control character, and a version that is not four
// numbers 0..65535 joined by dots (EXIT_USAGE).
bool ApplyVersionOption(const std::string& name, const std::string& value, VersionFields* fields);
