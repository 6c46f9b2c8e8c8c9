// A still desktop for the previews: one application ("Mail") whose focused field is a text area,
// and a clipboard in memory, so the answer buttons can be shown with a remembered field.
#pragma once

#include "base/async/ManualClock.h"
#include "context/insert/FieldInserter.h"
#include "platform/insert/InsertPlatform.h"

#include <QCoroTask>

#include <memory>

class PreviewDesktop {
public:
    PreviewDesktop();
    ~PreviewDesktop();

    ManualClock clock;
    Pasteboard &pasteboard();
    /// An inserter that remembers Mail's field once made.
    FieldInserter &inserter();

private:
    struct Field;
    struct Platform;
    struct Clipboard;
    std::shared_ptr<Field> m_field;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<FieldInserter> m_inserter;
};
