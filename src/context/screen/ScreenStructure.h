// The shape of the form in an application's focused window: its fillable controls and the buttons
// that would submit it, read over the accessibility tree. Reads store and show nothing.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>
#include <stop_token>

class Clock;

/// One form control, holding its live element.
struct ScreenField {
    enum class Kind { text, textArea, comboBox, popUpButton, checkBox, radioButton, fileAttach };

    AccessibleElementPtr element;
    Kind kind = Kind::text;
    /// Empty when no label was found.
    QString label;
    /// The identifier web content exposes, trimmed; absent when missing or blank.
    std::optional<QString> domIdentifier;
    /// As read, not trimmed; a check box or radio button reads "1" or "0".
    QString value;
    std::optional<QString> placeholder;
    bool isRequired = false;
    bool isEnabled = true;
    QRectF frame;

    /// The DOM identifier when there is one, else "kind:label".
    [[nodiscard]] QString id() const;

    /// The kind's name ("text", "textArea", …).
    [[nodiscard]] static QString kindName(Kind kind);
    /// The kind for exactly one of the seven names; absent for anything else.
    [[nodiscard]] static std::optional<Kind> kindFromName(const QString &name);
};

/// The result of one structure read.
struct ScreenStructure {
    QString appName;
    QList<ScreenField> fields;
    /// The trimmed titles of buttons that look like form actions, in walk order.
    QStringList actionButtons;
    /// A web area was met anywhere in the walk.
    bool hasWebContent = false;

    /// Enabled text fields, text areas and combo boxes.
    [[nodiscard]] QList<ScreenField> fillableFields() const;
    /// Fillable fields whose value is blank.
    [[nodiscard]] QList<ScreenField> emptyFillableFields() const;
    /// Required fields of any kind, enabled or not.
    [[nodiscard]] QList<ScreenField> requiredFields() const;
};

namespace ScreenStructureReader {

/// The most elements one walk takes off its stack.
constexpr int elementLimit = 12000;

/// The field kinds by accessibility role (six roles; file-attach buttons have none).
[[nodiscard]] const QHash<QString, ScreenField::Kind> &kindByRole();

/// One walk of the application's focused window (or its first window); no retry, no permission check.
[[nodiscard]] std::optional<ScreenStructure> readOnce(AccessibleElement &application, const QString &appName);

/// The read with retries: 10 walks 0.25 s apart when `waitForWebContent`, else one, accepting the
/// first structure (with web content when waiting for it). Walks run on a worker thread; a stopped
/// token drops the pauses but not the walks.
QCoro::Task<std::optional<ScreenStructure>> read(ScreenPlatform *platform, qint32 pid, QString appName,
    bool waitForWebContent, Clock *clock, std::stop_token token = {});

} // namespace ScreenStructureReader
