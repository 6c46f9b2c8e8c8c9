// An accessibility tree held in memory, for the page-read tests.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

struct TreeElement final : AccessibleElement {
    std::optional<QString> roleValue;
    std::optional<QString> subroleValue;
    std::optional<QString> valueText;
    std::optional<QString> titleText;
    std::optional<QString> descriptionText;
    std::optional<QString> address;
    std::vector<std::shared_ptr<TreeElement>> kids;
    std::shared_ptr<TreeElement> focused;
    quint64 id = reinterpret_cast<quintptr>(this);
    int reads = 0;
    bool showing = true;
    QHash<QString, QString> attributes;
    QRectF frameRect;
    std::shared_ptr<TreeElement> label;

    std::optional<QString> role() override { return ++reads, roleValue; }
    std::optional<QString> subrole() override { return subroleValue; }
    std::optional<QString> value() override { return valueText; }
    std::optional<QString> title() override { return titleText; }
    std::optional<QString> description() override { return descriptionText; }
    std::optional<QString> url() override { return address; }
    std::vector<AccessibleElementPtr> children() override { return { kids.begin(), kids.end() }; }
    AccessibleElementPtr focusedWindow() override { return focused; }
    std::vector<AccessibleElementPtr> windows() override
    {
        return focused ? std::vector<AccessibleElementPtr> { focused } : std::vector<AccessibleElementPtr> {};
    }
    quint64 identity() override { return id; }
    bool isShowing() override { return showing; }
    std::optional<QString> formAttribute(const QString &name) override
    {
        if (!attributes.contains(name))
            return std::nullopt;
        return attributes.value(name);
    }
    QRectF frame() override { return frameRect; }
    AccessibleElementPtr titleElement() override { return label; }
};

using TreePtr = std::shared_ptr<TreeElement>;

inline TreePtr node(const char *role, std::vector<TreePtr> children = {})
{
    auto element = std::make_shared<TreeElement>();
    if (role)
        element->roleValue = QString::fromLatin1(role);
    element->kids = std::move(children);
    return element;
}

inline TreePtr textNode(const QString &text, const char *role = "AXStaticText")
{
    auto element = node(role);
    element->valueText = text;
    return element;
}

inline TreePtr withSubrole(TreePtr element, const char *subrole)
{
    element->subroleValue = QString::fromLatin1(subrole);
    return element;
}

/// An application whose focused window holds `content`.
inline TreePtr application(std::vector<TreePtr> content)
{
    auto app = node("AXApplication");
    app->focused = node("AXWindow", std::move(content));
    return app;
}
