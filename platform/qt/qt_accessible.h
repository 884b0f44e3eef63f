// The controls as a screen reader sees them on Qt (AT-SPI through Qt's bridge): a picture box
// answers with the kind, name, state and press action the program told it.
#pragma once
#include "platform/form.h"

class QObject;

namespace platform::qt {

// A control whose screen-reader side is ours rather than Qt's.
class AccessibleSide {
  public:
    virtual ~AccessibleSide() = default;
    virtual const Accessible& Told() const = 0;
    // What pressing it through the screen reader does.
    virtual void Press() = 0;
};

// Makes Qt ask us for the interface of every AccessibleSide; once, before the first window.
void InstallAccessibleControls();

// Tells a screen reader listening that a control's checked or available state changed.
void AnnounceStateChange(QObject* control, const Accessible& before, const Accessible& now);

}  // namespace platform::qt
