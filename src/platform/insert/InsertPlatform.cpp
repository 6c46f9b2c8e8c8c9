/*
 * Defining the virtual destructors here anchors each interface's vtable in one object file.
 */
#include "platform/insert/InsertPlatform.h"

FieldElement::~FieldElement() = default;
InsertPlatform::~InsertPlatform() = default;
Pasteboard::~Pasteboard() = default;
