// The display tests keep the OpenGL drivers mapped until they end, as the application does.
#pragma once

#include "platform/libraries/GlDriverLeaks.h"
