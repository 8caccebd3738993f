// The buffer size into which the password dialog's template is copied and
// handed over (password_dialog.cpp).
#pragma once

#include <stdint.h>

#include "message_data.h"

constexpr uint32_t PASSWORD_TEMPLATE_BUFFER_SIZE = 600;

static_assert(PasswordTemplateSize <= PASSWORD_TEMPLATE_BUFFER_SIZE,
              "the password template must fit its buffer");
