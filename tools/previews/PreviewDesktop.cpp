#include "PreviewDesktop.h"

using namespace Qt::StringLiterals;

namespace {
constexpr qint32 mailPid = 4242;
}

struct PreviewDesktop::Field : FieldElement {
    std::optional<QString> string(const QString &attribute) override
    {
        return attribute == u"AXRole" ? std::optional(u"AXTextArea"_s) : std::nullopt;
    }
    std::optional<bool> boolean(const QString &) override { return std::nullopt; }
    std::optional<qint64> integer(const QString &) override { return std::nullopt; }
    FieldElementPtr element(const QString &attribute) override
    {
        return attribute == u"AXFocusedUIElement" ? focused.lock() : nullptr;
    }
    std::vector<FieldElementPtr> elements(const QString &) override { return {}; }
    std::optional<bool> isSettable(const QString &) override { return std::nullopt; }
    bool setBoolean(const QString &, bool) override { return true; }
    bool perform(const QString &) override { return false; }
    bool sameElement(FieldElement &other) override { return &other == this; }

    std::weak_ptr<FieldElement> focused;
};

struct PreviewDesktop::Platform : InsertPlatform {
    qint32 ownPid() const override { return 1; }
    bool accessibilityTrusted() override { return true; }
    std::optional<RunningApplication> runningApplication(qint32) override { return std::nullopt; }
    FieldElementPtr applicationElement(qint32 pid, int) override { return pid == mailPid ? app : nullptr; }
    void activate(qint32) override { }
    bool postPasteKeystroke(qint32) override { return false; }

    FieldElementPtr app;
};

struct PreviewDesktop::Clipboard : Pasteboard {
    QList<PasteboardItem> snapshot() override { return items; }
    void writeText(const QString &text, bool) override
    {
        items = { { { u"text/plain"_s, text.toUtf8() } } };
        ++count;
    }
    void restore(const QList<PasteboardItem> &saved) override
    {
        items = saved;
        ++count;
    }
    qint64 changeCount() override { return count; }

    QList<PasteboardItem> items;
    qint64 count = 0;
};

PreviewDesktop::PreviewDesktop()
    : m_field(std::make_shared<Field>())
    , m_platform(std::make_unique<Platform>())
    , m_clipboard(std::make_unique<Clipboard>())
{
    // The application element answers the focused field with the text area itself.
    auto app = std::make_shared<Field>();
    app->focused = m_field;
    m_platform->app = app;
}

PreviewDesktop::~PreviewDesktop() = default;

Pasteboard &PreviewDesktop::pasteboard()
{
    return *m_clipboard;
}

FieldInserter &PreviewDesktop::inserter()
{
    if (!m_inserter) {
        m_inserter = std::make_unique<FieldInserter>(*m_platform, *m_clipboard, clock);
        m_inserter->captureTarget(RunningApplication { mailPid, u"Mail"_s, {}, true });
        QCoro::waitFor(m_inserter->idle());
    }
    return *m_inserter;
}
