// The panel's alerts: a failed document read, a conversation that was not saved, a failed
// insertion and a dictation error, each
// shown while its source holds a message and closed by clearing that source.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

/// The alerts, in the order they take the screen.
enum class PanelAlertKind { documentError, conversationSave, insert, dictation };

/// How many kinds there are.
inline constexpr std::size_t panelAlertKindCount = 4;

/// @brief Which of the panel's alerts is up, its texts, and what dismissing it clears (main thread).
///
/// A source is a message that is present or not (a view model's, an inserter's, a recorder's),
/// with the way to clear it. The alert already up stays until its source is cleared; then the
/// first present source in order takes the screen. A kind without a source never shows.
class PanelAlerts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view state owns the panel's alerts")
    /// An alert is up.
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    /// The alert up: "documentError", "conversationSave", "insert", "dictation", or "" for none.
    Q_PROPERTY(QString kind READ kindName NOTIFY changed)
    /// The alert's title; empty without one.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The source's message; empty without an alert.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    /// The one button's title; it has the cancel role.
    Q_PROPERTY(QString buttonTitle READ buttonTitle CONSTANT)

public:
    /// @brief One alert's source.
    struct Source {
        /// The message; none while there is nothing to say.
        std::function<std::optional<QString>()> text;
        /// Sets the source to none.
        std::function<void()> clear;
    };

    explicit PanelAlerts(QObject *parent = nullptr);
    ~PanelAlerts() override;

    /// Makes `source` the source of `kind`, read again whenever `sender` emits `changed`; the
    /// source goes when `sender` is destroyed. Replaces an earlier source of that kind.
    template <typename Sender, typename Signal>
    void setSource(PanelAlertKind kind, Sender *sender, Signal changed, Source source)
    {
        install(kind, sender, std::move(source), connect(sender, changed, this, &PanelAlerts::refresh));
    }
    /// The kind has no source any more (its alert closes).
    void removeSource(PanelAlertKind kind);

    [[nodiscard]] std::optional<PanelAlertKind> shown() const { return m_shown; }
    [[nodiscard]] bool isShown() const { return m_shown.has_value(); }
    [[nodiscard]] QString kindName() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] static QString buttonTitle();
    [[nodiscard]] static QString title(PanelAlertKind kind);

    /// The alert that is up given the one up before and which sources hold a message: the one
    /// up while its source is present, else the first present in order.
    [[nodiscard]] static std::optional<PanelAlertKind> next(
        std::optional<PanelAlertKind> current, const std::array<bool, panelAlertKindCount> &present);

    /// "OK", Escape or any other dismissal: the shown alert's source is set to none.
    Q_INVOKABLE void dismiss();
    /// Reads the sources again.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    struct Slot {
        Source source;
        QMetaObject::Connection changed;
        QMetaObject::Connection destroyed;
    };
    void install(PanelAlertKind kind, QObject *sender, Source source, QMetaObject::Connection changed);
    /// Forgets the kind's source without reading the others; false when it had none.
    bool drop(PanelAlertKind kind);
    [[nodiscard]] std::optional<QString> text(PanelAlertKind kind) const;

    std::array<std::optional<Slot>, panelAlertKindCount> m_slots;
    std::optional<PanelAlertKind> m_shown;
    QString m_message;
};
