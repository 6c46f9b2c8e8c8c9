#include "context/insert/FieldInserterAX.h"

#include "base/async/Clock.h"
#include "base/text/Graphemes.h"

#include <QtConcurrent/QtConcurrent>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace FieldInserterAX {

namespace {

// Pastes through the shortcut "Command alone" in the stored modifier numbering.
constexpr qint64 commandAlone = 0;

// One wait between two checks; a failed or cancelled wait is ignored.
QCoro::Task<void> pause(Clock *clock)
{
    try {
        co_await clock->sleep(checkInterval);
    } catch (...) {
    }
}

template <typename Fn> auto inBackground(Fn fn) -> QFuture<decltype(fn())>
{
    return QtConcurrent::run(std::move(fn));
}

} // namespace

const char *name(PasteResult result)
{
    switch (result) {
    case PasteResult::confirmed:
        return "confirmed";
    case PasteResult::unreadable:
        return "unreadable";
    case PasteResult::unchanged:
        return "unchanged";
    case PasteResult::couldNotFocus:
        return "couldNotFocus";
    }
    return "unknown";
}

bool isInsertable(FieldElement &element)
{
    if (element.string(u"AXSubrole"_s) == u"AXSecureTextField"_s)
        return false;
    static const QStringList textRoles { u"AXTextField"_s, u"AXTextArea"_s, u"AXComboBox"_s };
    if (const auto role = element.string(u"AXRole"_s); role && textRoles.contains(*role))
        return true;
    return element.isSettable(u"AXSelectedTextRange"_s).value_or(false);
}

std::optional<QString> cutLabel(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString kept = Graphemes::prefix(trimmed, 47);
    if (Graphemes::count(trimmed) < 49)
        return trimmed;
    return kept + u'…';
}

std::optional<QString> label(FieldElement &element)
{
    for (const QString &attribute : { u"AXDescription"_s, u"AXTitle"_s, u"AXPlaceholderValue"_s }) {
        if (const auto text = element.string(attribute)) {
            if (auto cut = cutLabel(*text))
                return cut;
        }
    }
    return std::nullopt;
}

std::vector<FieldElementPtr> children(FieldElement &element)
{
    return element.elements(u"AXChildren"_s);
}

bool pressPasteMenuItem(FieldElement &application)
{
    const FieldElementPtr menuBar = application.element(u"AXMenuBar"_s);
    if (!menuBar)
        return false;
    for (const FieldElementPtr &title : children(*menuBar)) {
        for (const FieldElementPtr &menu : children(*title)) {
            for (const FieldElementPtr &item : children(*menu)) {
                const auto key = item->string(u"AXMenuItemCmdChar"_s);
                if (!key || key->toLower() != u"v"_s)
                    continue;
                if (item->integer(u"AXMenuItemCmdModifiers"_s) != commandAlone)
                    continue;
                return item->perform(u"AXPress"_s);
            }
        }
    }
    return false;
}

QCoro::Task<PasteResult> paste(InsertPlatform *platform, FieldElementPtr field, qint32 pid, Clock *clock)
{
    auto makeApp = [platform, pid] { return platform->applicationElement(pid, messagingTimeoutMs); };
    const FieldElementPtr app = co_await inBackground(makeApp);

    // The application in front.
    auto frontmost = [app] { return app && app->boolean(u"AXFrontmost"_s) == true; };
    for (int check = 1;; ++check) {
        if (co_await inBackground(frontmost))
            break;
        if (check == focusChecks)
            co_return PasteResult::couldNotFocus;
        co_await pause(clock);
    }

    // The field focused again; the write's own result is left to the checks that follow.
    auto focus = [field] { (void)field->setBoolean(u"AXFocused"_s, true); };
    co_await inBackground(focus);
    auto focusedIsField = [app, field] {
        const FieldElementPtr focused = app ? app->element(u"AXFocusedUIElement"_s) : nullptr;
        return focused && focused->sameElement(*field);
    };
    for (int check = 1;; ++check) {
        if (co_await inBackground(focusedIsField))
            break;
        if (check == focusChecks)
            co_return PasteResult::couldNotFocus;
        co_await pause(clock);
    }

    // The paste: the application's own Paste item, else the shortcut. The shortcut goes to
    // whichever window holds the keyboard focus, so it is only sent while that is the target's.
    struct Sent {
        std::optional<QString> before;
        bool pasted = false;
    };
    auto send = [platform, app, field, pid] {
        Sent sent;
        sent.before = field->string(u"AXValue"_s);
        sent.pasted = (app && pressPasteMenuItem(*app)) || platform->postPasteKeystroke(pid);
        return sent;
    };
    const Sent sent = co_await inBackground(send);
    if (!sent.pasted)
        co_return PasteResult::couldNotFocus;
    if (!sent.before)
        co_return PasteResult::unreadable;

    auto readValue = [field] { return field->string(u"AXValue"_s); };
    for (int read = 1;; ++read) {
        const std::optional<QString> now = co_await inBackground(readValue);
        if (!now || *now != *sent.before)
            co_return PasteResult::confirmed;
        if (read == valueReads)
            co_return PasteResult::unchanged;
        co_await pause(clock);
    }
}

} // namespace FieldInserterAX
