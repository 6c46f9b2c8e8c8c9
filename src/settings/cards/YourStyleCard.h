// The "Your style" card: the learned answer style as the user sees and steers it. The taste store
// is reached through a port that speaks in the raw names of dimensions, values, evidence types
// and runners ("tone", "casual", "statement", "hosted"); while it is unset the card reads an
// empty state and nobody signed in.
#pragma once

#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class Settings;

/// @brief What the card reads of the taste store at one moment.
struct YourStyleState {
    struct Support {
        int conversations = 0;
        QString basis; ///< "statement", "feedback" or "observation"
        friend bool operator==(const Support &, const Support &) = default;
    };
    struct Change {
        QDate at;
        QString dimension;
        std::optional<QString> from;
        std::optional<QString> to;
        int conversations = 0;
        std::optional<QString> basis;
        friend bool operator==(const Change &, const Change &) = default;
    };
    int sampledConversations = 0;
    int messages = 0; ///< the user's messages kept across the samples
    QStringList extractionRunners; ///< "onDevice" or "hosted", one per extraction
    bool hasProfile = false;
    QMap<QString, QString> learnedDefaults; ///< dimension → value
    QMap<QString, Support> support; ///< dimension → what it was learned from
    QStringList fluentTopics;
    QStringList newTopics;
    QMap<QString, QString> pins; ///< dimension → value, or "noPreference"
    QList<Change> changes; ///< newest first
    /// The style text a message would receive now; empty: none.
    QString styleInstructions;
};

/// @brief The card's state over the taste port and the "intelligenceTasteEnabled" default. Main thread.
class YourStyleCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool showsDetails READ showsDetails NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    /// Maps "dimension", "title", "status", "label", "items" (each "title", "checked", "value").
    Q_PROPERTY(QVariantList mainRows READ mainRows NOTIFY changed)
    Q_PROPERTY(QVariantList formattingRows READ formattingRows NOTIFY changed)
    Q_PROPERTY(QString topicsText READ topicsText NOTIFY changed)
    /// Maps "summary", "detail", "help" of the five newest changes.
    Q_PROPERTY(QVariantList recentChanges READ recentChanges NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(bool showDisableConfirm READ showDisableConfirm WRITE setShowDisableConfirm NOTIFY changed)
    Q_PROPERTY(bool showResetConfirm READ showResetConfirm WRITE setShowResetConfirm NOTIFY changed)

public:
    /// The readiness thresholds of the learning.
    static constexpr int readyConversations = 5;
    static constexpr int readyMessages = 20;

    struct Port {
        std::function<YourStyleState()> state;
        /// Sets (a value or "noPreference") or removes (none) a dimension's pin, then saves.
        std::function<void(const QString &dimension, const std::optional<QString> &pin)> setPin;
        std::function<void(const YourStyleState::Change &)> undo;
        std::function<void()> resetLearned;
        std::function<void()> deleteAll;
        /// Binds the state to the signed-in account; true when someone is signed in (or, in a build
        /// without accounts, when the style belongs to this computer).
        std::function<bool()> syncAccount;
        /// Calls `changed` on `context`'s thread whenever the store publishes a new state, for as long
        /// as `context` lives.
        std::function<void(QObject *context, std::function<void()> changed)> observe;
    };

    [[nodiscard]] static QString dimensionTitle(const QString &dimension);
    [[nodiscard]] static QString valueLabel(const QString &value);
    [[nodiscard]] static QStringList offeredValues(const QString &dimension);
    [[nodiscard]] static QString supportText(const YourStyleState::Support &support);
    [[nodiscard]] static QString statusText(bool enabled, bool signedIn, const YourStyleState &state);
    [[nodiscard]] static QString rowStatus(const QString &dimension, const YourStyleState &state);
    [[nodiscard]] static QString topicsText(const YourStyleState &state);
    [[nodiscard]] static QString changeSummary(const YourStyleState::Change &change);
    [[nodiscard]] static QString changeDetail(const YourStyleState::Change &change);
    /// The effective value of a dimension: its pin over the learned default; none for "No preference".
    [[nodiscard]] static std::optional<QString> effectiveValue(const QString &dimension, const YourStyleState &state);

    YourStyleCard(Port port, Settings *settings = nullptr, QObject *parent = nullptr);

    [[nodiscard]] YourStyleState state() const;
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool signedIn() const { return m_signedIn; }
    [[nodiscard]] bool showsDetails() const { return enabled() && m_signedIn; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QVariantList mainRows() const;
    [[nodiscard]] QVariantList formattingRows() const;
    [[nodiscard]] QString topicsText() const;
    [[nodiscard]] QVariantList recentChanges() const;
    [[nodiscard]] QString previewText() const;
    [[nodiscard]] bool showDisableConfirm() const { return m_showDisableConfirm; }
    void setShowDisableConfirm(bool show);
    [[nodiscard]] bool showResetConfirm() const { return m_showResetConfirm; }
    void setShowResetConfirm(bool show);

    /// The card came on screen: binds the state to the account.
    Q_INVOKABLE void appear();
    /// On writes at once; off only asks for the confirmation.
    Q_INVOKABLE void setEnabledRequested(bool on);
    Q_INVOKABLE void confirmDisable();
    Q_INVOKABLE void confirmReset();
    /// A menu item: a value's raw name, "noPreference", or empty for "Learn automatically".
    Q_INVOKABLE void choose(const QString &dimension, const QString &pin);
    Q_INVOKABLE void undoChange(int index);
    /// The store published a new state.
    void stateChanged();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] QVariantList rows(const QStringList &dimensions) const;

    Port m_port;
    Settings *m_settings;
    bool m_signedIn = true;
    bool m_showDisableConfirm = false;
    bool m_showResetConfirm = false;
};
