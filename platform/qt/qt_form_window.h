// The form on Qt: one frameless tool window (never in the task bar), shaped by a mask,
// holding the controls.
#pragma once
#include <memory>

#include "platform/form.h"

namespace platform::qt {

std::unique_ptr<Form> NewForm();

}  // namespace platform::qt
