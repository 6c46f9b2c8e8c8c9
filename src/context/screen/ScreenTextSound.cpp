#include "context/screen/ScreenTextCapture.h"

#include <canberra.h>

namespace ScreenTextSound {

void playComplete()
{
    static ca_context *context = [] {
        ca_context *made = nullptr;
        if (ca_context_create(&made) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        return made;
    }();
    if (!context)
        return;
    // Failure (no sound server, no theme) is of no concern to the user.
    (void)ca_context_play(context, 0, CA_PROP_EVENT_ID, "complete", CA_PROP_EVENT_DESCRIPTION, "Text copied", nullptr);
}

} // namespace ScreenTextSound
