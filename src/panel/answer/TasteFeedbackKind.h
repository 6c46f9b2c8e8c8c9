// The kinds of reaction the user can give to an answer's style; they belong to the taste store.
#pragma once

#include "knowledge/taste/TasteFeedbackKind.h"
