#include "context/screen/ScreenStructure.h"

#include "base/async/Clock.h"
#include "base/text/TextHelpers.h"
#include "context/screen/DocumentRead.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QSet>

#include <QCoroFuture>

#include <chrono>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int structureTimeoutMs = 2000;
constexpr int webAttempts = 10;

const QStringList fileChoiceWords { u"attach"_s, u"upload"_s, u"choose file"_s, u"browse"_s };
const QStringList formActionWords { u"submit"_s, u"apply"_s, u"send"_s, u"continue"_s, u"next"_s, u"save"_s,
    u"sign up"_s, u"register"_s };

bool readsTrue(const std::optional<QString> &text)
{
    return text && (*text == u"1"_s || text->toLower() == u"true"_s);
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    return text ? nonEmptyTrimmed(*text) : std::nullopt;
}

QString fieldLabel(AccessibleElement &control)
{
    if (auto description = trimmedOrNone(control.description()))
        return *description;
    if (auto title = trimmedOrNone(control.title()))
        return *title;
    if (const AccessibleElementPtr titleElement = control.titleElement()) {
        // A title element whose value is present but blank names nothing; its title is not asked.
        if (const auto value = titleElement->value()) {
            if (auto label = nonEmptyTrimmed(*value))
                return *label;
        } else if (auto title = trimmedOrNone(titleElement->title())) {
            return *title;
        }
    }
    return trimmedOrNone(control.formAttribute(u"AXPlaceholderValue"_s)).value_or(QString());
}

std::optional<ScreenField> buildField(const AccessibleElementPtr &control, ScreenField::Kind kind)
{
    ScreenField field;
    field.label = fieldLabel(*control);
    field.domIdentifier = trimmedOrNone(control->formAttribute(u"AXDOMIdentifier"_s));
    if (field.label.isEmpty() && !field.domIdentifier)
        return std::nullopt;
    field.element = control;
    field.kind = kind;
    field.value = control->value().value_or(QString());
    field.placeholder = trimmedOrNone(control->formAttribute(u"AXPlaceholderValue"_s));
    field.isRequired = readsTrue(control->formAttribute(u"AXRequired"_s));
    const auto enabled = control->formAttribute(u"AXEnabled"_s);
    field.isEnabled = !enabled || readsTrue(enabled);
    field.frame = control->frame();
    return field;
}

bool mentionsAnyWord(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &word) { return text.contains(word); });
}

struct StructureEntry {
    AccessibleElementPtr element;
    bool insideWeb = false;
};

} // namespace

QString ScreenField::id() const
{
    if (domIdentifier)
        return *domIdentifier;
    return kindName(kind) + u':' + label;
}

QString ScreenField::kindName(Kind kind)
{
    switch (kind) {
    case Kind::text:
        return u"text"_s;
    case Kind::textArea:
        return u"textArea"_s;
    case Kind::comboBox:
        return u"comboBox"_s;
    case Kind::popUpButton:
        return u"popUpButton"_s;
    case Kind::checkBox:
        return u"checkBox"_s;
    case Kind::radioButton:
        return u"radioButton"_s;
    case Kind::fileAttach:
        return u"fileAttach"_s;
    }
    return {};
}

std::optional<ScreenField::Kind> ScreenField::kindFromName(const QString &name)
{
    for (const Kind kind : { Kind::text, Kind::textArea, Kind::comboBox, Kind::popUpButton, Kind::checkBox,
             Kind::radioButton, Kind::fileAttach }) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

QList<ScreenField> ScreenStructure::fillableFields() const
{
    QList<ScreenField> result;
    for (const ScreenField &field : fields) {
        const bool fillable = field.kind == ScreenField::Kind::text || field.kind == ScreenField::Kind::textArea
            || field.kind == ScreenField::Kind::comboBox;
        if (field.isEnabled && fillable)
            result.append(field);
    }
    return result;
}

QList<ScreenField> ScreenStructure::emptyFillableFields() const
{
    QList<ScreenField> result;
    for (const ScreenField &field : fillableFields()) {
        if (field.value.trimmed().isEmpty())
            result.append(field);
    }
    return result;
}

QList<ScreenField> ScreenStructure::requiredFields() const
{
    QList<ScreenField> result;
    for (const ScreenField &field : fields) {
        if (field.isRequired)
            result.append(field);
    }
    return result;
}

namespace ScreenStructureReader {

const QHash<QString, ScreenField::Kind> &kindByRole()
{
    static const QHash<QString, ScreenField::Kind> table {
        { u"AXTextField"_s, ScreenField::Kind::text },
        { u"AXTextArea"_s, ScreenField::Kind::textArea },
        { u"AXComboBox"_s, ScreenField::Kind::comboBox },
        { u"AXPopUpButton"_s, ScreenField::Kind::popUpButton },
        { u"AXCheckBox"_s, ScreenField::Kind::checkBox },
        { u"AXRadioButton"_s, ScreenField::Kind::radioButton },
    };
    return table;
}

std::optional<ScreenStructure> readOnce(AccessibleElement &application, const QString &appName)
{
    AccessibleElementPtr window = application.focusedWindow();
    if (!window) {
        const auto windows = application.windows();
        if (!windows.empty())
            window = windows.front();
    }
    if (!window) {
        qCDebug(lcScreenContext, "Structure read for %s found no window.", qUtf8Printable(appName));
        return std::nullopt;
    }

    std::vector<StructureEntry> stack { { window, false } };
    QSet<quint64> visited;
    int taken = 0;
    bool webAreaSeen = false;
    QList<std::pair<ScreenField, bool>> controls;
    QList<std::pair<QString, bool>> actions;
    while (!stack.empty()) {
        StructureEntry entry = std::move(stack.back());
        stack.pop_back();
        if (taken >= elementLimit)
            break;
        ++taken;
        AccessibleElement &element = *entry.element;
        const quint64 identity = element.identity();
        if (visited.contains(identity))
            continue;
        visited.insert(identity);

        const QString role = element.role().value_or(QString());
        const bool isWebArea = role == u"AXWebArea"_s;
        webAreaSeen = webAreaSeen || isWebArea;
        const bool insideWeb = entry.insideWeb || isWebArea;

        if (const auto kind = kindByRole().find(role); kind != kindByRole().end()) {
            // A password field is never read: not its value, not as a field.
            if (element.subrole() != u"AXSecureTextField"_s) {
                if (auto field = buildField(entry.element, *kind))
                    controls.append({ std::move(*field), insideWeb });
            }
        } else if (role == u"AXButton"_s) {
            const auto title = element.title();
            if (const auto name = trimmedOrNone(title ? title : element.description())) {
                const QString lowered = name->toLower();
                if (mentionsAnyWord(lowered, fileChoiceWords)) {
                    if (auto field = buildField(entry.element, ScreenField::Kind::fileAttach))
                        controls.append({ std::move(*field), insideWeb });
                } else if (mentionsAnyWord(lowered, formActionWords)) {
                    actions.append({ *name, insideWeb });
                }
            }
        }

        auto children = element.children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back({ std::move(*child), insideWeb });
    }

    ScreenStructure structure;
    structure.appName = appName;
    structure.hasWebContent = webAreaSeen;
    // In a browser only the page counts: its own address field and buttons are dropped.
    for (auto &[field, insideWeb] : controls) {
        if (!webAreaSeen || insideWeb)
            structure.fields.append(std::move(field));
    }
    for (const auto &[title, insideWeb] : actions) {
        if (!webAreaSeen || insideWeb)
            structure.actionButtons.append(title);
    }
    if (structure.fields.isEmpty())
        return std::nullopt;
    qCDebug(lcScreenContext, "Structure read captured %lld controls (%lld fillable) across %d nodes from %s.",
        static_cast<long long>(structure.fields.size()), static_cast<long long>(structure.fillableFields().size()),
        taken, qUtf8Printable(appName));
    return structure;
}

QCoro::Task<std::optional<ScreenStructure>> read(
    ScreenPlatform *platform, qint32 pid, QString appName, bool waitForWebContent, Clock *clock, std::stop_token token)
{
    if (!platform->accessibilityTrusted()) {
        qCDebug(lcScreenContext, "Structure read skipped for %s: the accessibility bus (AT-SPI) is off.",
            qUtf8Printable(appName));
        co_return std::nullopt;
    }
    const int attempts = waitForWebContent ? webAttempts : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) {
            try {
                co_await clock->sleep(250ms, token);
            } catch (...) {
                // A cancelled read drops its pauses and walks on.
            }
        }
        auto future = QtConcurrent::run([platform, pid, appName]() -> std::optional<ScreenStructure> {
            const AccessibleElementPtr application = platform->applicationElement(pid, structureTimeoutMs);
            if (!application)
                return std::nullopt;
            return readOnce(*application, appName);
        });
        std::optional<ScreenStructure> structure = co_await future;
        if (structure && (!waitForWebContent || structure->hasWebContent)) {
            if (attempt > 1)
                qCDebug(lcScreenContext, "Structure read for %s landed on attempt %d.", qUtf8Printable(appName),
                    attempt);
            co_return structure;
        }
    }
    qCInfo(lcScreenContext, "Structure read for %s found no web content after %d attempts.", qUtf8Printable(appName),
        attempts);
    co_return std::nullopt;
}

} // namespace ScreenStructureReader
